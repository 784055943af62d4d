/*
 * Describes, as data built once on first use, how each document kind turns into voucher lines, and
 * answers lookups on that table. Small builders make conditions and single lines, larger ones make
 * whole vouchers and kinds, and makeRules strings them together. Voucher generation looks a kind
 * up by its code, asks which accounts its lines need and then evaluates the conditions and amounts
 * against a document's header and rows. Nothing here touches the database: rules hold column names
 * as text, so a column used by a line has to be in the kind's column list as well.
 */
#include "ledger/generation/PostingRules.h"

namespace PostingRules {
namespace {

using enum Side;

// Without minus the test is on the column alone, because an empty column name reads as 0. The
// difference is rounded to four places before the test, so 0.00004 counts as zero.
Condition nonZero(const QString& column, const QString& minus = {}) {
    return {When::NonZero, column, minus, 0};
}
Condition flagT(const QString& column) {
    return {When::FlagT, column, {}, 0};
}
// The exact complement of flagT: a null or any text other than "T" meets this condition.
Condition flagNotT(const QString& column) {
    return {When::FlagNotT, column, {}, 0};
}
// The column is compared as a whole number after trimming; a null or a text that is no number
// reads as 0 and so matches value 0.
Condition typeIs(const QString& column, int value) {
    return {When::TypeIs, column, {}, value};
}

// A line is written even when its amount is 0, so a caller who wants zero lines left out has to
// pass a matching nonZero condition.
LineRule partner(Side side, const QString& role, const QString& amount, const QString& minus = {},
                 QList<Condition> when = {}) {
    LineRule l;
    l.side = side;
    l.pattern = Pattern::Partner;
    l.role = role;
    l.amount = amount;
    l.minus = minus;
    l.when = std::move(when);
    return l;
}
// The receivable or payable part left open: amount less XJS, only when not 0.
LineRule openPart(Side side, const QString& role, const QString& amount) {
    // With YJS 1000 and XJS 300 the partner line carries 700, and the settlement rows are expected
    // to bring the other 300. With XJS 1000 the difference is 0 and the line drops out. The
    // condition has to name the same two columns as the amount.
    return partner(side, role, amount, QStringLiteral("XJS"),
                   {nonZero(amount, QStringLiteral("XJS"))});
}
// An advance part of a receipt or payment: when the document is no advance and the part is not 0.
LineRule allocated(Side side, const QString& role, const QString& amount) {
    // The BJ test makes these lines the alternative to the one advance line that the same kinds
    // carry under flagT, so a document gets one set or the other.
    return partner(side, role, amount, {}, {flagNotT(QStringLiteral("BJ")), nonZero(amount)});
}
// An empty prefix keeps the defaults of LineRule, BMBM and BMMC. With prefix "DR" the line reads
// DRBMBM and DRBMMC and is booked under DRBMBM.
LineRule department(Side side, const QString& amount, QList<Condition> when = {},
                    const QString& prefix = {}) {
    LineRule l;
    l.side = side;
    l.pattern = Pattern::Department;
    // Named so that rolesOf demands the stock account for each kind with such a line.
    l.role = QStringLiteral("库存商品");
    l.amount = amount;
    l.when = std::move(when);
    if (!prefix.isEmpty()) {
        l.deptCode = prefix + QStringLiteral("BMBM");
        l.deptName = prefix + QStringLiteral("BMMC");
        l.lineDept = l.deptCode;
    }
    return l;
}
// Carries no condition of its own: the line is written for any amount, unless the voucher around
// it is skipped.
LineRule oneLevel(Side side, const QString& role, const QString& amount) {
    LineRule l;
    l.side = side;
    l.pattern = Pattern::OneLevel;
    l.role = role;
    l.amount = amount;
    return l;
}
// The account of role2 must be a child of the account of role, which is checked before a kind is
// generated. fullName goes to KMQC as given and is not joined from the two roles: the ASS kind
// spells it with a full-width dash and no spaces.
LineRule twoLevel(Side side, const QString& role, const QString& role2, const QString& fullName,
                  const QString& amount, QList<Condition> when = {}) {
    LineRule l;
    l.side = side;
    l.pattern = Pattern::TwoLevel;
    l.role = role;
    l.role2 = role2;
    l.fullName = fullName;
    l.amount = amount;
    l.when = std::move(when);
    return l;
}
// The amount column is also the condition, so a document without discount gets no such line.
LineRule discount(Side side, const QString& amount = QStringLiteral("TJE")) {
    return twoLevel(side, QStringLiteral("财务费用"), QStringLiteral("现金折扣"),
                    QStringLiteral("财务费用 - 现金折扣"), amount, {nonZero(amount)});
}
// The amount is fixed to ZJE but the condition is the caller's: the kinds that pass none write the
// line for a ZJE of 0 too.
LineRule revenue(Side side, QList<Condition> when = {}) {
    return twoLevel(side, QStringLiteral("主营业务收入"), QStringLiteral("商品销售收入"),
                    QStringLiteral("主营业务收入 - 商品销售收入"), QStringLiteral("ZJE"),
                    std::move(when));
}
// Stands opposite a department line with the same ZJE, so the voucher balances without any
// condition.
LineRule pending(Side side) {
    return twoLevel(side, QStringLiteral("待处理财产损溢"), QStringLiteral("待处理流动资产损溢"),
                    QStringLiteral("待处理财产损溢 - 待处理流动资产损溢"), QStringLiteral("ZJE"));
}
// Only the third level varies; the two levels above are filled in when the line is built. If the
// third level has no account, the line is booked on 增值税 itself.
LineRule vat(Side side, const QString& third) {
    LineRule l;
    l.side = side;
    l.pattern = Pattern::Vat;
    l.role = third;
    l.amount = QStringLiteral("ZSE");
    l.when = {nonZero(QStringLiteral("ZSE"))};
    return l;
}
// One rule line yields as many voucher lines as the document has rows, and none without rows. Here
// amount names a column of the row, while the conditions still look at the header.
LineRule rows(Side side, Rows kind, const QString& amount, QList<Condition> when = {}) {
    LineRule l;
    l.side = side;
    l.pattern = Pattern::Copied;
    l.rows = kind;
    l.amount = amount;
    l.when = std::move(when);
    return l;
}
// The rows are read only for kinds whose settlement field is true; with false this line would
// yield nothing.
LineRule settlement(Side side, QList<Condition> when = {}) {
    return rows(side, Rows::Settlement, QStringLiteral("JSJE"), std::move(when));
}
// The header decides: with XJS 0 the settlement rows are left out even if the document has some.
// It pairs with openPart, which subtracts the same XJS.
LineRule settledPart(Side side) {
    return settlement(side, {nonZero(QStringLiteral("XJS"))});
}
// The prefix is put before the five account column names, so the kind has to list those columns,
// usually through accountColumns with the same prefix.
LineRule headerAccount(Side side, const QString& prefix, const QString& amount) {
    LineRule l;
    l.side = side;
    l.pattern = Pattern::Copied;
    l.copiedFromHeader = true;
    l.accountPrefix = prefix;
    l.amount = amount;
    return l;
}

// "ZR_" gives ZR_KM1BM to ZR_KMQC, the names a Copied line later asks for. An empty prefix gives
// the plain names.
QStringList accountColumns(const QString& prefix) {
    QStringList c;
    for (const char* k : {"KM1BM", "KM2BM", "KM3BM", "KMBM", "KMQC"})
        c << prefix + QLatin1String(k);
    return c;
}

// Covers both vouchers of a sale, with ZCB for the cost voucher. A column that a rule names but
// the list lacks reads as null, hence as amount 0, and its nonZero line would vanish without an
// error.
const QStringList kSaleColumns = {"BMBM", "BMMC", "DWBM", "DWMC", "YJS",
                                  "XJS",  "TJE",  "ZJE",  "ZSE",  "ZCB"};
const QStringList kPurchaseColumns = {"BMBM", "BMMC", "DWBM", "DWMC", "YJS",
                                      "XJS",  "TJE",  "ZJE",  "ZSE"};
const QStringList kPartnerDue = {"BMBM", "DWBM", "DWMC", "ZJE", "XJS"};

// The second voucher of a sale or a sales return, left out whole when ZCB is 0. Both lines carry
// ZCB, so it balances by itself. A return swaps sides and order, which keeps the debit line first
// in both cases.
VoucherRule costVoucher(bool sale) {
    const LineRule cost =
        oneLevel(sale ? Debit : Credit, QStringLiteral("主营业务成本"), QStringLiteral("ZCB"));
    const LineRule stock = department(sale ? Credit : Debit, QStringLiteral("ZCB"));
    return {QStringLiteral("-2"),
            {nonZero(QStringLiteral("ZCB"))},
            sale ? QList<LineRule>{cost, stock} : QList<LineRule>{stock, cost}};
}

// The first voucher balances when YJS + TJE = ZJE + ZSE and the settlement rows add up to XJS.
// Take ZJE 1000, ZSE 130, TJE 30, YJS 1100 and XJS 500: the debits are 600 open, 500 settled and
// 30 discount, the credits 1000 and 130, so 1130 on both sides.
KindRule saleKind(const QString& code, bool withTax) {
    QList<LineRule> lines = {openPart(Debit, QStringLiteral("应收账款"), QStringLiteral("YJS")),
                             settledPart(Debit), discount(Debit),
                             revenue(Credit, {nonZero(QStringLiteral("ZJE"))})};
    if (withTax)
        lines << vat(Credit, QStringLiteral("销项税额"));
    // A copy, so that dropping ZSE for the kind without tax leaves the list shared with XTD whole.
    QStringList columns = kSaleColumns;
    if (!withTax)
        columns.removeAll(QStringLiteral("ZSE"));
    return {code,    QStringLiteral("记帐"),
            columns, {},
            true,    {},
            false,   {{QStringLiteral("-1"), {}, lines}, costVoucher(true)}};
}

// One voucher without suffix and without settlement rows. A caller whose lines use another column
// than ZJE must pass it as amount too, as only that column is read.
KindRule stockKind(const QString& code, QList<LineRule> lines,
                   const QString& amount = QStringLiteral("ZJE")) {
    return {code,  QStringLiteral("记帐"),      {"BMBM", "BMMC", amount}, {}, false, {},
            false, {{{}, {}, std::move(lines)}}};
}

// The KindRule values are positional: code, word, columns, extra, settlement, detailAmount,
// departmentSums, vouchers, then belowColumn and below. A field inserted in the middle of the
// struct shifts the entries here.
QList<KindRule> makeRules() {
    QList<KindRule> r;
    r << saleKind(QStringLiteral("XSD"), true);
    r << saleKind(QStringLiteral("WXD"), false);
    // The sale turned round: revenue and tax on the debit side, while the open part goes to 应付账款
    // instead of 应收账款.
    r << KindRule{
        QStringLiteral("XTD"),
        QStringLiteral("记帐"),
        kSaleColumns,
        {},
        true,
        {},
        false,
        {{QStringLiteral("-1"),
          {},
          {revenue(Debit, {nonZero(QStringLiteral("ZJE"))}), vat(Debit, QStringLiteral("销项税额")),
           openPart(Credit, QStringLiteral("应付账款"), QStringLiteral("YJS")), settledPart(Credit),
           discount(Credit)}},
         costVoucher(false)}};
    // Balances when ZJE + ZSE equals YJS + TJE and the settlement rows add up to XJS. The one
    // voucher has no suffix, so its ID is the document's number itself.
    r << KindRule{QStringLiteral("RKD"),
                  QStringLiteral("记帐"),
                  kPurchaseColumns,
                  {},
                  true,
                  {},
                  false,
                  {{{},
                    {},
                    {department(Debit, QStringLiteral("ZJE"), {nonZero(QStringLiteral("ZJE"))}),
                     vat(Debit, QStringLiteral("进项税额")),
                     openPart(Credit, QStringLiteral("应付账款"), QStringLiteral("YJS")),
                     settledPart(Credit), discount(Credit)}}}};
    // Mirrors RKD with the open part on 应收账款; the tax keeps the role 进项税额 but moves to the credit
    // side.
    r << KindRule{QStringLiteral("THD"),
                  QStringLiteral("记帐"),
                  kPurchaseColumns,
                  {},
                  true,
                  {},
                  false,
                  {{{},
                    {},
                    {openPart(Debit, QStringLiteral("应收账款"), QStringLiteral("YJS")),
                     settledPart(Debit), discount(Debit),
                     department(Credit, QStringLiteral("ZJE"), {nonZero(QStringLiteral("ZJE"))}),
                     vat(Credit, QStringLiteral("进项税额"))}}}};
    // YJS is not reduced by XJS here: the full amount stands against the settlement rows, which
    // have to add up to it or the document is reported as unbalanced.
    r << KindRule{QStringLiteral("DHD"),
                  QStringLiteral("收"),
                  {"BMBM", "DWBM", "DWMC", "YJS"},
                  {},
                  true,
                  {},
                  false,
                  {{{},
                    {},
                    {partner(Debit, QStringLiteral("预付账款"), QStringLiteral("YJS")),
                     settlement(Credit)}}}};
    r << KindRule{QStringLiteral("XDD"),
                  QStringLiteral("收"),
                  {"BMBM", "DWBM", "DWMC", "YJS"},
                  {},
                  true,
                  {},
                  false,
                  {{{},
                    {},
                    {settlement(Debit),
                     partner(Credit, QStringLiteral("预收账款"), QStringLiteral("YJS"))}}}};

    // The DR department is debited with ZJE, the DC department credited with ZCB, and ZCE takes
    // the rest: 120 = 100 + 20. ZCE keeps its sign, so a negative one becomes a negative credit.
    r << KindRule{QStringLiteral("DBD"),
                  QStringLiteral("记帐"),
                  {"DRBMBM", "DRBMMC", "DCBMBM", "DCBMMC", "ZJE", "ZCB", "ZCE"},
                  QStringLiteral("QR='T'"),
                  false,
                  {},
                  false,
                  {{{}, {}, [] {
                        LineRule transfer = twoLevel(
                            Credit, QStringLiteral("主营业务收入"), QStringLiteral("商品调拨收入"),
                            QStringLiteral("主营业务收入 - 商品调拨收入"), QStringLiteral("ZCE"),
                            {nonZero(QStringLiteral("ZCE"))});
                        // This kind has no BMBM column, so the default lineDept would read null
                        // and leave the line without a department.
                        transfer.lineDept = QStringLiteral("DCBMBM");
                        return QList<LineRule>{
                            department(Debit, QStringLiteral("ZJE"),
                                       {nonZero(QStringLiteral("ZJE"))}, QStringLiteral("DR")),
                            department(Credit, QStringLiteral("ZCB"),
                                       {nonZero(QStringLiteral("ZCB"))}, QStringLiteral("DC")),
                            transfer};
                    }()}}};
    r << stockKind(QStringLiteral("BSD"),
                   {pending(Debit), department(Credit, QStringLiteral("ZJE"))});
    r << stockKind(QStringLiteral("BYD"),
                   {department(Debit, QStringLiteral("ZJE")), pending(Credit)});
    r << stockKind(QStringLiteral("TZD"),
                   {oneLevel(Debit, QStringLiteral("主营业务成本"), QStringLiteral("ZJE")),
                    department(Credit, QStringLiteral("ZJE"))});
    // FY replaces ZJE in the column list and in both lines; naming it in one place alone would
    // leave an amount of 0.
    r << stockKind(QStringLiteral("ASS"),
                   {department(Debit, QStringLiteral("FY")),
                    twoLevel(Credit, QStringLiteral("其它应付款"), QStringLiteral("组装费用"),
                             QStringLiteral("其它应付款－组装费用"), QStringLiteral("FY"))},
                   QStringLiteral("FY"));
    // The sides follow the sign of ZJE. With 50 the department is debited and the pending account
    // credited with 50; with -50 the department is credited and the pending account debited, again
    // with 50.
    r << stockKind(QStringLiteral("PDD"), {department(DebitWhenPositive, QStringLiteral("ZJE")),
                                           pending(CreditWhenPositive)});

    // With BJ = "T" the whole ZJE is an advance; otherwise YSE and YFE split it. Settlement of 950
    // and TJE 50 then balance YSE 800 and YFE 200.
    r << KindRule{QStringLiteral("SKD"),
                  QStringLiteral("收"),
                  {"BMBM", "DWBM", "DWMC", "BJ", "ZJE", "TJE", "YSE", "YFE"},
                  {},
                  true,
                  {},
                  false,
                  {{{},
                    {},
                    {settlement(Debit), discount(Debit),
                     partner(Credit, QStringLiteral("预收账款"), QStringLiteral("ZJE"), {},
                             {flagT(QStringLiteral("BJ"))}),
                     allocated(Credit, QStringLiteral("应收账款"), QStringLiteral("YSE")),
                     allocated(Credit, QStringLiteral("预付账款"), QStringLiteral("YFE"))}}}};
    // The two split columns change accounts against SKD: YFE goes to 应付账款 and YSE to 预收账款, where
    // SKD books them on 预付账款 and 应收账款.
    r << KindRule{QStringLiteral("FKD"),
                  QStringLiteral("付"),
                  {"BMBM", "DWBM", "DWMC", "BJ", "ZJE", "TJE", "YSE", "YFE"},
                  {},
                  true,
                  {},
                  false,
                  {{{},
                    {},
                    {partner(Debit, QStringLiteral("预付账款"), QStringLiteral("ZJE"), {},
                             {flagT(QStringLiteral("BJ"))}),
                     allocated(Debit, QStringLiteral("应付账款"), QStringLiteral("YFE")),
                     allocated(Debit, QStringLiteral("预收账款"), QStringLiteral("YSE")),
                     settlement(Credit), discount(Credit)}}}};
    {
        // The six lines share one voucher, but a given LX lets just one pair through. LX 1 with
        // ZJE 500 gives 500 credit on 预付账款 and 500 debit on 应付账款, so the voucher balances for each
        // of the three values.
        auto off = [](Side side, const char* role, int lx) {
            return partner(side, QString::fromUtf8(role), QStringLiteral("ZJE"), {},
                           {typeIs(QStringLiteral("LX"), lx)});
        };
        // Kinds 3 and 4 (two partners of one side) are never booked: the condition keeps them
        // out, numerically on both engines.
        r << KindRule{
            QStringLiteral("HXD"),
            QStringLiteral("转"),
            {"BMBM", "DWBM", "DWMC", "LX", "ZJE"},
            {},
            false,
            {},
            false,
            {{{},
              {},
              {off(Debit, "预收账款", 0), off(Credit, "应收账款", 0), off(Credit, "预付账款", 1),
               off(Debit, "应付账款", 1), off(Credit, "应收账款", 2), off(Debit, "应付账款", 2)}}},
            QStringLiteral("LX"),
            3};
    }
    // The discount comes from ZS, and the settlement rows plus ZS have to make HJ: 900 + 100 =
    // 1000.
    r << KindRule{QStringLiteral("CZD"),
                  QStringLiteral("收"),
                  {"BMBM", "DWBM", "DWMC", "ZS", "HJ"},
                  {},
                  true,
                  {},
                  false,
                  {{{},
                    {},
                    {settlement(Debit), discount(Debit, QStringLiteral("ZS")),
                     partner(Credit, QStringLiteral("预收账款"), QStringLiteral("HJ"))}}}};
    // The credit side is one line per detail row on the row's own account, so the JE values have
    // to add up to ZJE.
    r << KindRule{QStringLiteral("SRD"),
                  QStringLiteral("收"),
                  kPartnerDue,
                  {},
                  true,
                  QStringLiteral("JE"),
                  false,
                  {{{},
                    {},
                    {openPart(Debit, QStringLiteral("应收账款"), QStringLiteral("ZJE")),
                     settledPart(Debit), rows(Credit, Rows::Detail, QStringLiteral("JE"))}}}};
    r << KindRule{QStringLiteral("ZCD"),
                  QStringLiteral("付"),
                  kPartnerDue,
                  {},
                  true,
                  QStringLiteral("JE"),
                  false,
                  {{{},
                    {},
                    {rows(Debit, Rows::Detail, QStringLiteral("JE")),
                     openPart(Credit, QStringLiteral("应付账款"), QStringLiteral("ZJE")),
                     settledPart(Credit)}}}};
    // Both accounts stand in the header and share the one amount JE, so this voucher balances by
    // construction.
    r << KindRule{QStringLiteral("ZZD"),
                  QStringLiteral("转"),
                  QStringList{"BMBM", "JE"} + accountColumns(QStringLiteral("ZR_")) +
                      accountColumns(QStringLiteral("ZC_")),
                  {},
                  false,
                  {},
                  false,
                  {{{},
                    {},
                    {headerAccount(Debit, QStringLiteral("ZR_"), QStringLiteral("JE")),
                     headerAccount(Credit, QStringLiteral("ZC_"), QStringLiteral("JE"))}}}};
    // Both sides come from rows, so the header supplies just the department; the DTX values must
    // add up to the settlement rows.
    r << KindRule{
        QStringLiteral("FSD"),
        QStringLiteral("付"),
        {"BMBM"},
        {},
        true,
        QStringLiteral("DTX"),
        false,
        {{{}, {}, {rows(Debit, Rows::Detail, QStringLiteral("DTX")), settlement(Credit)}}}};
    // The debit account is the header's own, under the plain column names; the XTX values of the
    // detail rows have to make ZJE.
    r << KindRule{QStringLiteral("TXD"),
                  QStringLiteral("记帐"),
                  QStringList{"BMBM", "ZJE"} + accountColumns({}),
                  {},
                  false,
                  QStringLiteral("XTX"),
                  false,
                  {{{},
                    {},
                    {headerAccount(Debit, {}, QStringLiteral("ZJE")),
                     rows(Credit, Rows::Detail, QStringLiteral("XTX"))}}}};

    r << KindRule{QStringLiteral("GBD"),
                  QStringLiteral("收"),
                  kPartnerDue,
                  {},
                  true,
                  {},
                  true,
                  {{{},
                    {},
                    {openPart(Debit, QStringLiteral("应收账款"), QStringLiteral("ZJE")),
                     settledPart(Debit), [] {
                         // Switching rows from One makes JE the summed column of a department row,
                         // not a header column, and the line takes the department of that row. It
                         // needs departmentSums set to true on the kind.
                         LineRule l = department(Credit, QStringLiteral("JE"));
                         l.rows = Rows::DepartmentSums;
                         return l;
                     }()}}}};
    r << KindRule{QStringLiteral("GFD"),
                  QStringLiteral("收"),
                  kPartnerDue,
                  {},
                  true,
                  {},
                  false,
                  {{{},
                    {},
                    {openPart(Debit, QStringLiteral("应收账款"), QStringLiteral("ZJE")),
                     settledPart(Debit), revenue(Credit)}}}};
    // Two codes share one rule, the reverse of GFD: the open part is credited to 应收账款, not to
    // 应付账款.
    for (const QString& code : {QStringLiteral("KBD"), QStringLiteral("KFD")})
        r << KindRule{
            code,
            QStringLiteral("付"),
            kPartnerDue,
            {},
            true,
            {},
            false,
            {{{},
              {},
              {revenue(Debit), openPart(Credit, QStringLiteral("应收账款"), QStringLiteral("ZJE")),
               settledPart(Credit)}}}};
    return r;
}

} // namespace

// Built at the first call and constant afterwards, so pointers into the list stay valid while the
// program runs. The first call must not come from another unit's static initialiser, as the column
// lists above may not exist yet.
const QList<KindRule>& all() {
    static const QList<KindRule> rules = makeRules();
    return rules;
}

// The match is exact and case-sensitive, so callers with mixed case convert first. The result
// points into the static list and is not to be deleted.
const KindRule* find(const QString& code) {
    for (const KindRule& r : all())
        if (r.code == code)
            return &r;
    return nullptr;
}

// Roles come in the order of first use, with a parent ahead of its child, so a missing parent
// account is reported before the child's relation to it.
QList<RoleUse> rolesOf(const KindRule& rule) {
    QList<RoleUse> uses;
    auto add = [&](const QString& role, const QString& parent, bool optional = false) {
        // The same role under the same parent is kept once, with the optional flag of its first
        // use.
        for (const RoleUse& u : uses)
            if (u.role == role && u.parent == parent)
                return;
        uses.append({role, parent, optional});
    };
    for (const VoucherRule& v : rule.vouchers)
        for (const LineRule& l : v.lines)
            switch (l.pattern) {
            case Pattern::Partner:
            case Pattern::Department:
            case Pattern::OneLevel:
                add(l.role, {});
                break;
            case Pattern::TwoLevel:
                add(l.role, {});
                add(l.role2, l.role);
                break;
            case Pattern::Vat:
                // These two roles appear in no LineRule; they are added here because building a
                // Vat line reads their codes. Just the third level may lack an account.
                add(QStringLiteral("应交税金"), {});
                add(QStringLiteral("增值税"), QStringLiteral("应交税金"));
                add(l.role, QStringLiteral("增值税"), true);
                break;
            // Copied lines take their accounts from the data and so need no role.
            case Pattern::Copied:
                break;
            }
    return uses;
}

// Only these names are looked up when roles are resolved. A new role used in a rule has to be
// added here, or its code stays empty and the kind is refused.
const QStringList& roleNames() {
    static const QStringList names = {
        "应收账款", "应付账款",       "预收账款",           "预付账款",     "其它应付款",
        "组装费用", "主营业务收入",   "商品销售收入",       "商品调拨收入", "主营业务成本",
        "库存商品", "待处理财产损溢", "待处理流动资产损溢", "应交税金",     "增值税",
        "进项税额", "销项税额",       "财务费用",           "现金折扣"};
    return names;
}

} // namespace PostingRules
