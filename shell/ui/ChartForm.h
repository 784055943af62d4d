#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <memory>

class Dataset;
class FilterScope;
class QChart;
class QChartView;
class QComboBox;
class QPushButton;

// "分析图": one numeric column of a report's in-memory result as a bar, pie or line chart, the
// labels from LabelField. The caller shows it modally and frees it.
class TFormChart : public QDialog {
    Q_OBJECT
public:
    // Filter, when given, limits the dataset's rows while the window is open (the callers leave
    // out their total row this way).
    TFormChart(QWidget* owner, const QString& title, const QString& labelField,
               const QString& valueField, const QString& filter, Dataset* dataSet);
    ~TFormChart() override;

    void FormShow();
    void FormClose();
    // Choosing a chart kind or a data column redraws.
    void cbChartTypeChange();
    void cbDataTypeChange();
    void tbExitClick();

    // The field the data choice stands for ('' when none).
    QString valueField() const;
    QStringList valueFields() const { return valueFields_; }

    QComboBox* cbDataType = nullptr;
    QComboBox* cbChartType = nullptr;
    QChartView* chartView = nullptr;
    QPushButton* tbExit = nullptr;
    QChart* chart() const;

public Q_SLOTS:
    void reject() override;

private:
    void drawChart();

    QString title_;
    QString labelField_;
    Dataset* dataSet_ = nullptr;
    // The caller's dataset shows the chart's filter while the window is open.
    std::unique_ptr<FilterScope> filterScope_;
    QStringList valueFields_;
};
