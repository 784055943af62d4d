#pragma once

#include <QDialog>
#include <QVector>

class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;

// "操作向导(操作流程)": the ten steps a new user takes to put the program to work, each with its
// help page. Modal; shown by its menu item and after the login (see [Public] ShowOperationGuide).
class TFormOperationGuide : public QDialog {
    Q_OBJECT
public:
    explicit TFormOperationGuide(QWidget* parent = nullptr);
    ~TFormOperationGuide() override;

    // Shows step 1 and ticks the check box from [Public] ShowOperationGuide.
    void FormCreate();
    // Writes the tick back.
    void FormClose();
    // A step button (1..10): shows that step's page.
    void StepClick(int step);

    struct Step {
        const char* button;
        const char* page;
        const char* where;
    };
    static const QVector<Step>& steps();

    QVector<QPushButton*> stepButtons;
    QStackedWidget* PageControl1 = nullptr;
    QLabel* lbCaption = nullptr;
    QCheckBox* cbNoShow = nullptr;
    QPushButton* btClose = nullptr;

public Q_SLOTS:
    void done(int result) override;

private:
    bool closed_ = false;
};
