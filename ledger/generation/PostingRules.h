#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The posting rules of the document kinds that voucher generation books, as data: for each kind
// the header columns it reads, the condition its documents meet beside the common one, the
// voucher word and the vouchers with their lines in the order they are written.
namespace PostingRules {

enum class Side {
    Debit,
    Credit,
    // The stock count: the side by the amount's sign, the amount turned positive when it is not
    // above 0.
    DebitWhenPositive,
    CreditWhenPositive,
};

enum class Pattern {
    Partner,    // role code + the document's DWBM, DWBM on the line
    Department, // "库存商品" code + the department's code
    OneLevel,   // the role's code, KMQC the role name
    TwoLevel,   // role / role2, KMQC the literal fullName
    Vat,        // "应交税金" / "增值税" / optional third level role
    Copied,     // KM1BM..KMQC of the source row, or of the header under accountPrefix
};

// What one rule line stands for: one line, or one per row read for the document.
enum class Rows { One, Settlement, Detail, DepartmentSums };

enum class When { NonZero, FlagT, FlagNotT, TypeIs };

// A condition on the document header: column (minus minus) ≠ 0, a flag "T" or not, or the
// numeric column equal to value.
struct Condition {
    When when = When::NonZero;
    QString column;
    QString minus;
    int value = 0;
};

struct LineRule {
    Side side = Side::Debit;
    Pattern pattern = Pattern::Copied;
    QString role;  // Partner, OneLevel, TwoLevel (first level), Vat (third level)
    QString role2; // TwoLevel second level
    QString fullName;
    // The amount: a header column less another, or the row's column for Rows lines.
    QString amount;
    QString minus;
    Rows rows = Rows::One;
    QList<Condition> when; // all must hold
    QString accountPrefix; // Copied from the header: "ZR_", "ZC_", "" (TXD's own account)
    bool copiedFromHeader = false;
    // The department of a Department line and the BMBM of the line (header columns).
    QString deptCode = QStringLiteral("BMBM");
    QString deptName = QStringLiteral("BMMC");
    QString lineDept = QStringLiteral("BMBM");
};

struct VoucherRule {
    QString suffix; // "" for the kind's one voucher, "-1" / "-2" for the sales type
    QList<Condition> when;
    QList<LineRule> lines;
};

struct KindRule {
    QString code;
    QString word;
    // Header columns read beside ID, RQ and ZY.
    QStringList columns;
    // A condition beside the date bound and "not booked, audited" (plain SQL of code).
    QString extra;
    // Settlement rows (<code>_JS, JSJE<>0) and the detail rows' amount column (<code>_MX).
    bool settlement = false;
    QString detailAmount;
    bool departmentSums = false;
    QList<VoucherRule> vouchers;
    // A numeric condition column < below (the write-off's kinds), "" none.
    QString belowColumn;
    int below = 0;
};

// The 26 kinds, in no particular order.
const QList<KindRule>& all();
// The rule of a kind code, nullptr for a code without generator.
const KindRule* find(const QString& code);

// A role a kind's lines need, and the role its account must be a child of ("" none).
struct RoleUse {
    QString role;
    QString parent;
    bool optional = false;
};
QList<RoleUse> rolesOf(const KindRule& rule);

// The nineteen role names in the order they are resolved.
const QStringList& roleNames();

} // namespace PostingRules
