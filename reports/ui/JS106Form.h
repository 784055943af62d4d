#pragma once

#include "platform/db/Dataset.h"
#include "platform/print/ReportLayout.h"
#include "shell/ui/MdiChildForm.h"

#include <optional>

class DBGrid;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

// "应收应付账款分析表": how one partner's (or every partner's) four balances came about,
// document by document, with the running balances.
class TFormJS106 : public MdiChildForm {
    Q_OBJECT
public:
    explicit TFormJS106(QWidget* owner = nullptr);
    ~TFormJS106() override;

    void FormCreate() override;
    void FormClose() override;

    void tbHZClick();
    void tbDCClick();
    void tbPrintClick();
    void tbPrintFormatClick();
    void tbExitClick() { close(); }
    void ComboBox_sdChange();
    void Edit_WLDWChange();
    // fromUser: the operator left the box (the short code is searched too).
    void Edit_WLDWExit(bool fromUser = true);
    void btWLDWClick();
    void DBGridEh1DblClick();
    std::optional<QString> reportValue(const QString& name) const;
    double netBalance() const { return net_; }

    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QComboBox* ComboBox_sd = nullptr;
    QLineEdit* Edit_WLDW = nullptr;
    QPushButton* btWLDW = nullptr;
    QLineEdit* stWLDW = nullptr;
    DBGrid* DBGridEh1 = nullptr;
    Dataset ClientDataSet1;
    QString reportFile;
    bool reportPreview = true;
    ReportLayout report;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void resolveFormat();
    void emptyResult();
    void applyLayout();

    QString start_, end_;
    double net_ = 0;
};
