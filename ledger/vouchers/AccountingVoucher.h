#pragma once

#include "ledger/vouchers/AccountPath.h"
#include "trade/document/BusinessDocument.h"

#include <QDate>
#include <QList>
#include <QString>

// The accounting voucher: header JZPZ_ZB, lines JZPZ_MX (XH 1..n), keyed by the voucher number
// ID. Every ledger, balance table and statement is summed from its lines, and only a voucher
// with SH = "T" reaches the books.
//
// Origins (DJLX) and how each maker writes its vouchers:
//   "SG"            the entry window, SH "F", a bill number of kind "JZPZ", audited there;
//                   also the fixed-asset change (series 4) and depreciation (series 5)
//                   vouchers, written unaudited with SHR = the maker.
//   "JZ"            month-end carry-forward, SH "T", series 8, SSNY the period closed.
//   "JTGZ", "ZFGZ"  payroll accrual and payment, SH "T", series 3.
//   a kind code     generation from that kind's documents (GG_PZ ShortName), SH "T", series 9,
//                   DJMC/DJID the source; a sales-type document books ID = number + "-1" and
//                   "-2" with PZH = the bare number.
// Made vouchers keep PZH = their number; manual ones leave it empty. Only "SG" vouchers are
// audited and un-audited in the entry window; the others change only by their maker's undo.
//
// A saved manual voucher keeps: at least one line; every line an account, a summary and exactly
// one non-zero amount side; debit and credit totals equal to the cent; RQ a bare date. With the
// books enabled it is never saved, audited or un-audited before the current period.
class AccountingVoucher : public BusinessDocument {
public:
    explicit AccountingVoucher(Connection& conn);

    // The first refusal of the lines, with the position (from 1) of the line it stops on (0 for
    // the voucher as a whole). Lines without account and without amounts are dropped, the
    // others numbered 1..n under the voucher's number as far as the walk got.
    struct Check {
        QString message;
        int line = 0;
        explicit operator bool() const { return !message.isEmpty(); }
    };
    Check checkLines();

    // Debit and credit totals of the lines.
    double debitTotal() const;
    double creditTotal() const;
    // Balances the voucher: the difference, in money's two places, goes into the first line
    // without amounts (a new line with summary when there is none), on the side that evens it.
    // Returns the line's position, 0 when the voucher balances already.
    int balance(const QString& summary);

    // Checks the lines (refusing with VoucherRefusal) and saves as every bill saves.
    void save() override;

    // "当前会计期间是yyyy年m月，[凭证日期]不能早于yyyy-mm-dd！" for a date before the current
    // period of enabled books, else "".
    static QString closedPeriodRefusal(const QDate& date, const LoginOptions& options);

protected:
    void newBillDefaults(Dataset& header) override;
    bool isBooked(const Dataset& header) const override;
    QString kindUnauditRefusal(const Dataset& header) override;
    void applyEffects(PostContext& ctx) override;
    void writeBeforeBill(Connection& conn) override;
};

// A check of the voucher's lines refused the save: the text and the line's position.
class VoucherRefusal : public LineRefusal {
public:
    using LineRefusal::LineRefusal;
};

// A voucher a maker books in one go (generation, month-end, payroll, fixed assets).
struct VoucherLine {
    QString summary;
    AccountPath account;
    double debit = 0;
    double credit = 0;
};
struct MadeVoucher {
    QString id;
    QString pzh;
    QDate date;
    QString word = QStringLiteral("记帐");
    QString origin;
    QString sourceName;
    QString sourceId;
    QString maker;
    bool audited = true;
    QString period; // SSNY of month-end vouchers
    QList<VoucherLine> lines;
};
// Writes header and lines in one transaction (joining the caller's). A number stored already
// fails on the key: nothing of the voucher is written. Throws DbError.
void WriteMadeVoucher(Connection& conn, const MadeVoucher& voucher);
