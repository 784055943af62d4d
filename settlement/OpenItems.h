#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

class Connection;
class Dataset;

// The open items every settlement bill lists and settles: the audited documents of a partner
// whose open amount WJS is not 0, the audited opening items of the settling kinds and the
// audited advance receipts and payments (BJ = "T"). A receipt and a payment differ only in the
// data of their SettlementSide; the rules below are written once for both.
namespace OpenItems {

// One kind of source a settlement line names by its DJLX.
struct SourceKind {
    QString code;        // DJLX: "XSD", "QCWLD-YS"
    QString table;       // header table; empty for an opening item
    QString openingKind; // KXLX of an opening item
    QString summary;     // the listed summary of an opening item
    bool advance = false;
    bool advanceOnly = false;  // only the advance bills of the table (BJ = "T")
    bool dueFromTotal = false; // the line's YJS is the source's ZJE
    bool isOpening() const { return table.isEmpty(); }
};

// What makes a receipt a receipt and a payment a payment.
struct SettlementSide {
    QString kind;                            // "SKD", "FKD"
    QString title;                           // "收款单"
    QList<SourceKind> sources;               // in listing order
    QString dueBalance;                      // the balance due lines lower (YINSYE)
    QString advanceBalance;                  // the balance advance lines lower (YUFYE)
    QString ownAdvanceBalance;               // the balance an advance bill raises (YUSYE)
    QString dueColumn, dueCaption;           // YSE "应收额"
    QString advanceColumn, advanceCaption;   // YFE "预付额"
    QString amountCaption;                   // "实收金额"
    QString totalCaption;                    // "收款合计"
    QString lineCaption;                     // "本次收款"
    QString advanceBox, onBehalfBox;         // "本款是预收款", "本款是代收款"
    QString onBehalfSection, onBehalfKey;    // Default.ini [SKD] DSK
    QString summaryAdvance, summaryNormal;   // "预收：", "收款："
    QString switchedAdvance, switchedNormal; // "预收货款", "收货款"
    QString partnerChooser;                  // "KH"
    int amountHotKey = 0;                    // 331
    bool negativeOnly = false;               // lists only negative open amounts

    const SourceKind* source(const QString& code) const;
    // Every line whose DJLX is not an advance kind of this side (also an empty one) is due.
    bool isAdvanceLine(const QString& code) const;
    // The two opening kinds this side settles.
    QStringList openingKinds() const;
    // "当前行的[本次收款]大于[未结算金额]！"
    QString overOpenText() const;

    static const SettlementSide& receipt();
    static const SettlementSide& payment();
    static const SettlementSide& of(const QString& kind);
    // The open items a write-off of kind (LX 0..4) lists on side pos (1 upper, 2 lower); pos 0
    // is both sides' sources together, the set an audit locks.
    static const SettlementSide& writeOff(int kind, int pos);
};

// 1 January of the bill date's year when an audited opening bill is dated in that year, else
// 1 January 1899.
QDate startDate(Connection& conn, const QDate& billDate);

struct Item {
    QString code;   // DJLX
    QString number; // DJID
    QVariant date;  // DJRQ
    QString summary;
    double due = 0, settled = 0, open = 0;   // YJS, EJS, WJS
    QString handler, maker, auditor, remark; // JBRMC, ZDR, SHR, BZ
};

// The partner's open items from start, in the side's order of kinds, each bill kind by date
// and number. dept limits them to one department unless empty (collection on behalf).
QList<Item> list(Connection& conn, const SettlementSide& side, const QString& partner,
                 const QString& dept, const QDate& start);

// Appends a line of a settling bill for item, numbered after the others; left in edit for the
// caller's own columns and post.
void appendLine(Dataset& lines, const QString& billNo, const Item& item);

// The one amount rule of a settlement line: 0, or of the open amount's sign and not larger.
bool amountFits(double amount, double open);

// Automatic allocation of amount over the lines' open amounts in list order. Returns the new
// amount per line (a line after the one that took the rest keeps what it held) and, in rest,
// what is left (with amount 0: the sum of every open amount).
QList<double> allocate(double amount, const QList<double>& open, const QList<double>& held,
                       double* rest);

// Settles (audit) or un-settles one line of a settling bill of partner on its source, inside
// the caller's transaction: the source row is locked and read again. Refuses with DbError when
// the source is gone, no longer audited, or (audit) when amount breaks the amount rule against
// its current open amount. settlingKind names the settling bill's table ("SKD").
void settle(Connection& conn, const SettlementSide& side, const QString& code,
            const QString& number, const QString& partner, double amount, bool audit);

// Locks the sources of the lines (DJLX, DJID) in one fixed order, so settling bills that share
// sources wait at the first shared one instead of deadlocking.
void lockSources(Connection& conn, const SettlementSide& side,
                 const QList<QPair<QString, QString>>& sources, const QString& partner);

// "当前行的单据(" + number + ")已不存在！"
QString goneText(const QString& number);

} // namespace OpenItems
