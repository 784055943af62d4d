#pragma once

#include "ledger/generation/PostingRules.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class Connection;
class VoucherSerial;
struct LoginOptions;

// A kind row of the generation list: its code (GG_PZ ShortName) and name (FullName).
struct GenerationKind {
    QString code;
    QString fullName;
};

// The current accounting period of enabled books, which bounds the make date; no limits when
// the books are not enabled.
struct GenerationPeriod {
    bool limited = false;
    int year = 0;
    int month = 0;
    QDate start;
    QDate end;

    static GenerationPeriod of(const LoginOptions& options);
    bool contains(const QDate& date) const;
    QDate clamp(const QDate& date) const;
    // "当前会计期间是…[what]应该介于…之间。"
    QString message(const QString& what) const;
};

// Books audited, not yet booked documents into audited vouchers dated the make date, one
// transaction per kind, and takes a make date's vouchers back. No widgets: the window hands it
// the ticked kinds and shows the tip it reports; the failure messages go through the prompt.
class VoucherGeneration {
public:
    struct Settings {
        QDate makeDate;
        QString userCode;
        QString operatorName;
        // Role name -> account code (ResolveRoles).
        QHash<QString, QString> roles;
    };
    VoucherGeneration(Connection& conn, Settings settings);

    // The nineteen role accounts by TFormDM::FindAccountCode, in their order.
    static QHash<QString, QString> ResolveRoles();
    // The newest date of a generated voucher (not manual, month-end or payroll); null when none.
    static QDate LastMakeDate(Connection& conn);

    // Called with the tip text before each kind ("正在编制…", "正在反编制…").
    std::function<void(const QString&)> onTip;

    struct Report {
        int booked = 0;
        QStringList failures;   // the messages shown, one per failed kind
        QStringList unbalanced; // kind name and document number of each document left unbooked
    };
    // Books the kinds in the order given; a kind without generator books nothing. Every
    // document of the run takes the next serial of one series-9 read. A failed kind is rolled
    // back and reported; the others run.
    Report run(const QList<GenerationKind>& kinds);
    // For each kind with a generator: frees its documents booked on date and deletes that date's
    // vouchers of the kind, in one transaction per kind.
    Report undo(const QList<GenerationKind>& kinds, const QDate& date);

    // One kind in its own transaction on the serial given; throws DbError (nothing written).
    // Returns the documents booked; unbalanced gets the documents left out.
    int generateKind(const GenerationKind& kind, VoucherSerial& serial, QStringList* unbalanced);
    void undoKind(const QString& code, const QDate& date);

    // The reason a kind's roles refuse it ("" when they serve it).
    QString roleRefusal(const PostingRules::KindRule& rule);

private:
    struct Account {
        QString id;
        QString parent;
    };
    void loadChart();

    Connection& conn_;
    Settings s_;
    bool chartLoaded_ = false;
    QHash<QString, Account> chart_; // BM -> ID, FL of the role accounts
};
