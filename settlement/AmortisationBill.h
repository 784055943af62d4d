#pragma once

#include "settlement/LedgerAccounts.h"
#include "trade/document/BusinessDocument.h"

#include <QDateTime>

// The amortisation bill "待摊费用摊销单" (TXD): copies of the open lines of a department's
// audited deferred expense bills, each with the amount XTX charged this time to the bill's
// expense account (KM1BM..KMQC of the header). Audit moves XTX from WTX to ETX on each deferred
// line, read again under its bill's lock, and refuses when the line no longer holds it;
// un-audit moves it back. A line names its deferred line by DJID and the three level codes,
// matched exactly (empty matches empty).
class AmortisationBill : public BusinessDocument {
public:
    explicit AmortisationBill(Connection& conn);

    QStringList editableAfterAudit() const override { return {QStringLiteral("BZ")}; }
    // The accounts under the roles "营业费用", "管理费用", "财务费用".
    QList<LedgerAccount> accountList() {
        return LedgerAccounts::ofRoles(
            connection(),
            {QStringLiteral("营业费用"), QStringLiteral("管理费用"), QStringLiteral("财务费用")});
    }
    // The amortisation account into the header.
    void chooseAccount(const LedgerAccount& account);

    // Replaces the lines by the open lines (WTX > 0) of the department's audited deferred
    // expense bills; none without a department.
    void loadOpenLines(const QString& dept);
    // ZJE := the rounded XTX sum on an unaudited bill; returns the sum.
    double calcTotal();

    // Amortisation account, department and handler, in that order.
    BillRefusal checkHeader() const;
    // Drops lines amortising nothing; a negative XTX or one above the listed WTX refuses naming
    // its row (from 1) in row; the others are numbered, the first's account gives ZY.
    BillRefusal checkLines(int* row);

    // One audited amortisation of a deferred line, for its history "摊销历程".
    struct HistoryRow {
        QString number;    // ID
        QDateTime date;    // RQ
        double amount = 0; // XTX
        QString handler, remark;
    };
    static QList<HistoryRow> history(Connection& conn, const QString& deferredBill,
                                     const QStringList& levels);
    // The same rows as a dataset (ID, RQ, XTX, JBRMC, BZ), for the history window's grid.
    static void openHistory(Dataset& rows, const QString& deferredBill, const QStringList& levels);
    static QList<HistoryRow> historyRows(const Dataset& rows);

    static QString overOpenText();
    static QString negativeText();

protected:
    void applyEffects(PostContext& ctx) override;
};
