#pragma once

#include "platform/db/Dataset.h"

#include <QString>
#include <QStringList>

// The opening-balance document of the accounts (bill kind "QCKMD"): header QCKMD_ZB, one line
// per account in QCKMD_MX ordered by KMID, class lines included. Per line the balance at the
// start of the year (NC_JF, NC_DF) and the movements of the year before the books went live
// (LJ_JF, LJ_DF); the opening balance YE_JF / YE_DF follows by the line's direction. A parent
// line holds the sums of the lines whose FL names it. Only audited documents feed the ledgers
// (TFormDM::LoadOpeningBalances). Save, audit, un-audit and delete are one transaction each.
class OpeningAccountBalances {
public:
    explicit OpeningAccountBalances(Connection& conn);

    static const QString kKind;
    // The four entered columns and their captions in the roll-up's range message.
    static const QStringList& amountColumns();
    static QString columnCaption(const QString& column);

    Dataset SQL_ZB;
    Dataset SQL_MX;

    // Reads the document; false (datasets closed) when there is none.
    bool load(const QString& no);
    // A new document under no: one line per enabled account of the chart, empty amounts.
    void startNew(const QString& no, const QString& maker);
    void close();

    bool isOpen() const { return SQL_ZB.isOpen() && !SQL_ZB.isEmpty(); }
    bool isNew() const { return isNew_; }
    bool isAudited() const;
    QString billNo() const;

    // True when the chart has accounts under the line's account path.
    bool hasChildAccounts(const QString& kmid);
    // The row (from 1) of the line with the path, 0 when none.
    int rowOf(const QString& kmid) const;

    // Puts value (0 for none) into column of the current line and rolls it up. A parent line
    // refuses with "非末级科目，不能直接填写数字！" (returned, nothing changed). When rounding
    // refuses an amount or a sum, its range message is shown and the line and its ancestors
    // keep their values; returns "" then too, with refused set.
    QString enterAmount(const QString& column, double value, bool* refused = nullptr);

    // A line of the chart account appended when the document lacks it; the lines sorted by KMID.
    // Returns its row (existing or appended), 0 when the chart has no such account.
    int appendAccount(const QString& accountId);

    // Every document number, oldest first.
    static QStringList billNumbers(Connection& conn);
    // The accounts right under a path of the chart (the tree's children): BM, MC and ID.
    struct ChartAccount {
        QString code, name, id;
    };
    static QList<ChartAccount> childAccounts(Connection& conn, const QString& parentId);

    // The balance test over the class lines 1, 2 and 3.
    struct Balance {
        double assets = 0, liabilities = 0, equity = 0, difference = 0;
        bool balanced() const;
    };
    Balance balanceTest() const;

    // The pull for a top-level line named "库存商品" (opening stock documents) or one of the
    // four partner accounts (opening partner documents); "" for other names.
    static QString pullCaption(const QString& lineName);
    // Pulls into the role account's sub-account lines (appended only when the account keeps
    // the department or partner accounting), recomputes each touched line and rolls up.
    // Returns the row of the role account's line (0 when the role has no account).
    int pull(const QString& lineName, bool* refused = nullptr);

    // Removes the current line after zeroing its amounts (parents rolled up).
    void removeLine();

    // Writes header and lines; a new document takes its number (SaveBillNo). Throws DbError.
    void save();
    void audit(const QString& operatorName);
    void unaudit(const QString& operatorName);
    void remove();

private:
    struct Journal;
    void openFor(const QString& no);
    bool setAmount(int row, const QString& column, double value, Journal& journal);
    bool rollUp(int row, const QString& column, Journal& journal);
    int appendFromChart(const QString& accountId, Journal* journal);
    void undo(const Journal& journal);
    void sortLines(const QString& currentKmid);
    void setAudit(bool audit, const QString& operatorName);

    Connection& conn_;
    bool isNew_ = false;
};
