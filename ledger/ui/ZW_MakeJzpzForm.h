#pragma once

#include "ledger/generation/VoucherGeneration.h"
#include "platform/db/Dataset.h"
#include "shell/ui/SessionDialog.h"

#include <QHash>

class DBGrid;
class QDateEdit;
class QLabel;
class QPushButton;

// "编制记帐凭证": books the ticked kinds' audited documents up to the make date into vouchers, and
// takes the vouchers of the last make date back. Modal; thin over VoucherGeneration. The ticks
// live only while the window is open.
class TFormZW_MakeJzpz : public SessionDialog {
    Q_OBJECT
public:
    explicit TFormZW_MakeJzpz(QWidget* parent = nullptr);
    ~TFormZW_MakeJzpz() override;

    void FormCreate();
    void ShowLastMakeDate();
    void btJGClick();
    void btFJGClick();
    void BitBtn1Click() { SetAllKinds(true); }
    void BitBtn2Click() { SetAllKinds(false); }
    void SetAllKinds(bool make);

    // The ticked kinds, in list order.
    QList<GenerationKind> tickedKinds() const;
    const GenerationPeriod& period() const { return period_; }

    Dataset SQL_PZ;
    DBGrid* DBGridEh1 = nullptr;
    QDateEdit* DateTimePicker_rq1 = nullptr;
    QDateEdit* DateTimePicker_rq2 = nullptr;
    QLabel* lbTS = nullptr;
    QPushButton* btJG = nullptr;
    QPushButton* btFJG = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* btExit = nullptr;

private:
    VoucherGeneration engine(const QDate& date) const;
    void showTip(const QString& text);

    QHash<QString, QString> roles_;
    GenerationPeriod period_;
    bool running_ = false;
};
