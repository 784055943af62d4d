#pragma once

#include "platform/db/Dataset.h"
#include "platform/print/ReportLayout.h"
#include "shell/ui/MdiChildForm.h"

class DBGrid;
class QComboBox;
class QDateEdit;
class QPushButton;
class QRadioButton;

// The voucher list "凭证查询": voucher headers of a date range, optionally of one voucher word
// and audit state; the voucher opens in the entry window, a made voucher's source document by a
// double click; the list exports and its vouchers print one after another from the current row.
class TFormZW_JzpzQuery : public MdiChildForm {
    Q_OBJECT
public:
    explicit TFormZW_JzpzQuery(QWidget* owner = nullptr);
    ~TFormZW_JzpzQuery() override;

    void FormCreate() override;
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Handlers.
    void tbHZClick();
    void tbDCClick();
    void tbPrintClick();
    void tbFormatClick();
    // The number column's "...": the voucher in the entry window.
    void OpenVoucher();
    // The source document of a made voucher.
    void DBGridEh1DblClick();

    QDateEdit* dtFrom = nullptr;
    QDateEdit* dtTo = nullptr;
    QComboBox* ComboBox_Period = nullptr;
    QComboBox* ComboBox_PZZ = nullptr;
    QRadioButton* rbAll = nullptr;
    QRadioButton* rbAudited = nullptr;
    QRadioButton* rbUnaudited = nullptr;
    DBGrid* DBGridEh1 = nullptr;
    Dataset SQL_ZB;

    bool printFormatLoaded = false;
    bool previewFormat = false;

private:
    void loadPrintFormat();
    void guarded(const std::function<void()>& fn);
    // Prints the voucher of the list's current row; false when the print did not start.
    bool printCurrent();

    ReportLayout printLayout_;
};
