/*
 * Fills, checks and posts the lines that bring partners' opening balances in. While a line is
 * edited, takePartner, kindChanged and amountsChanged derive its columns from one another;
 * checkLines then tidies and numbers the lines, and duplicateRefusal asks the database for
 * repeated items. On audit and un-audit applyEffects turns each line into changes of its partner's
 * row, with postingsOf as the table of which amount goes to which column. The positions in
 * itemKinds() tie these parts together, since kinds are proposed and posted by index.
 */
#include "settlement/OpeningBalanceBill.h"

#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"

#include <algorithm>

using DecimalRounding::money;

namespace {

const QString kYJS = QStringLiteral("YJS");
const QString kEJS = QStringLiteral("EJS");
const QString kWJS = QStringLiteral("WJS");

// Begins an edit on a row that is merely being browsed; a row already in edit or insert keeps the
// state it has.
void editRow(Dataset& ds) {
    if (ds.state() == Dataset::Browse)
        ds.edit();
}

// Which partner columns a kind moves by which of the line's amounts.
struct Posting {
    // Column of the partner row in BM_WLDW that is moved.
    const char* column;
    // Column of the bill line that supplies the amount.
    const char* amount;
};

// Kinds are matched by their position in itemKinds(), so reordering that list would send amounts
// to other columns. A kind outside the list yields no postings, and its line then moves no
// balance.
QList<Posting> postingsOf(const QString& kind) {
    const QStringList& k = OpeningBalanceBill::itemKinds();
    if (kind == k.at(0))
        return {{"YINSYE", "WJS"}};
    if (kind == k.at(1))
        return {{"YINFYE", "WJS"}};
    if (kind == k.at(2))
        return {{"YUSYE", "WJS"}};
    if (kind == k.at(3))
        return {{"YUFYE", "WJS"}};
    // Stored value feeds the card columns and the advance balance together: a line with YJS 500,
    // EJS 200 and WJS 300 moves CARD_CZ by 500, CARD_XF by 200, and CARD_YE and YUSYE by 300 each.
    // The third kind moves YUSYE too, so a partner with both kinds has them summed there.
    if (kind == k.at(4))
        return {{"CARD_CZ", "YJS"}, {"CARD_XF", "EJS"}, {"CARD_YE", "WJS"}, {"YUSYE", "WJS"}};
    // Points leave the four balances alone from which WLYE is computed.
    if (kind == k.at(5))
        return {{"LJJF", "YJS"}, {"DXJF", "EJS"}, {"SYJF", "WJS"}};
    if (kind == k.at(6))
        return {{"LJXF", "WJS"}};
    return {};
}

} // namespace

OpeningBalanceBill::OpeningBalanceBill(Connection& conn)
    : BusinessDocument(QStringLiteral("QCWLD"), conn, Tables::Lines) {}

const QStringList& OpeningBalanceBill::itemKinds() {
    static const QStringList kinds = {QStringLiteral("应收账款"), QStringLiteral("应付账款"),
                                      QStringLiteral("预收账款"), QStringLiteral("预付账款"),
                                      QStringLiteral("会员充值"), QStringLiteral("会员积分"),
                                      QStringLiteral("累计消费")};
    return kinds;
}

QString OpeningBalanceBill::ownLineKind() {
    return QStringLiteral("期初往来余额单");
}

QStringList OpeningBalanceBill::billNumbers() {
    QStringList out;
    connection().query(QStringLiteral("select ID from QCWLD_ZB order by RQ,ID"), {},
                       [&out](QSqlQuery& q) {
                           while (q.next())
                               out << q.value(0).toString();
                       });
    return out;
}

// The DJLX set here is also what duplicateRefusal selects by when it counts a bill's own lines.
void OpeningBalanceBill::lineAdded() {
    SQL_MX.setValue(QStringLiteral("DJLX"), ownLineKind());
    SQL_MX.setValue(QStringLiteral("DJID"), billNo());
    SQL_MX.setValue(QStringLiteral("DJRQ"), ServerDate);
}

void OpeningBalanceBill::takePartner(const Dataset& partner) {
    editRow(SQL_MX);
    const bool found = partner.isOpen() && !partner.isEmpty();
    SQL_MX.setValue(QStringLiteral("DWBM"),
                    found ? partner.value(QStringLiteral("BM")) : QVariant());
    SQL_MX.setValue(QStringLiteral("DWMC"),
                    found ? partner.value(QStringLiteral("MC")) : QVariant());
    // Without a partner the kind, JSQZ and handler keep their values; with its code emptied, the
    // line is one that checkLines drops.
    if (!found)
        return;
    SQL_MX.setValue(QStringLiteral("KXLX"), partner.asInteger(QStringLiteral("DWLX")) == 1
                                                ? itemKinds().at(1)
                                                : itemKinds().at(0));
    // Has to follow the setting of KXLX, because the kind is read back from the line to fill or
    // empty JSQZ.
    kindChanged();
    SQL_MX.setValue(
        QStringLiteral("JBRMC"),
        TFormDM::LookupName(QStringLiteral("BM_YG"), partner.asString(QStringLiteral("LLR"))));
}

void OpeningBalanceBill::kindChanged() {
    editRow(SQL_MX);
    const QString kind = SQL_MX.asString(QStringLiteral("KXLX"));
    // This is a substring search in the two joined names. An empty string is contained in every
    // string, so an empty kind has to be ruled out first.
    const bool due = !kind.isEmpty() && QStringLiteral("应收账款,应付账款").contains(kind);
    SQL_MX.setValue(QStringLiteral("JSQZ"), due ? QVariant(ServerDate) : QVariant());
}

void OpeningBalanceBill::amountsChanged() {
    editRow(SQL_MX);
    // Rounding the difference keeps binary remainders out of WJS: 100.30 less 100.10 is stored as
    // 0.20.
    SQL_MX.setValue(kWJS, money(SQL_MX.asFloat(kYJS) - SQL_MX.asFloat(kEJS)));
}

// Adds WJS over lines of every kind without regard to their direction; an empty WJS counts as 0.
double OpeningBalanceBill::openTotal() const {
    double sum = 0;
    for (int r = 0; r < SQL_MX.recordCount(); ++r)
        sum += SQL_MX.valueAt(r, kWJS).toDouble();
    return sum;
}

BillRefusal OpeningBalanceBill::checkLines(int* line) {
    *line = 0;
    // An edit still under way is posted first, so the walk reads what was last typed.
    if (SQL_MX.state() != Dataset::Browse)
        SQL_MX.post();
    if (isAudited())
        return {};
    const QString id = billNo();
    ControlsDisabled walk(SQL_MX);
    int r = 0;
    // The index moves on only past a line that is kept. With lines A, one without partner, and B,
    // removing the second brings B to index 1, where it is tested next and numbered 2.
    while (r < SQL_MX.recordCount()) {
        auto text = [&](const char* f) { return SQL_MX.valueAt(r, QLatin1String(f)).toString(); };
        if (text("DWBM").isEmpty()) {
            SQL_MX.setRecNo(r + 1);
            SQL_MX.remove();
            continue;
        }
        const QString missing = text("KXLX").isEmpty()    ? QStringLiteral("款项类型")
                                : text("BMBM").isEmpty()  ? QStringLiteral("部门")
                                : text("JBRMC").isEmpty() ? QStringLiteral("经办人")
                                                          : QString();
        if (!missing.isEmpty()) {
            // Numbers given to the lines before this one are posted before the refusal. The
            // reported line counts from 1, leaving 0 to mean that no line is named.
            SQL_MX.post();
            *line = r + 1;
            return BillRefusal::because(QStringLiteral("当前行的[") + missing +
                                        QStringLiteral("]还没有填写呢！"));
        }
        SQL_MX.setValueAt(r, SQL_MX.fieldIndex(QStringLiteral("ID")), id);
        if (text("XH").toInt() != r + 1)
            SQL_MX.setValueAt(r, SQL_MX.fieldIndex(QStringLiteral("XH")), r + 1);
        // Lines without partner are gone by now, so index 0 is the first line that stays.
        if (r == 0)
            SQL_ZB.setValue(QStringLiteral("ZY"),
                            QStringLiteral("期初往来余额[") + text("DWMC") + QLatin1Char(']'));
        ++r;
    }
    SQL_MX.post();
    // Tested after the walk, since dropping lines can itself leave the bill empty.
    if (SQL_MX.isEmpty())
        return BillRefusal::because(QStringLiteral("还没有填写往来余额明细呢！"));
    return {};
}

// Counts the rows stored in QCWLD_MX rather than those in SQL_MX, so the lines must have been
// written before. One receivable and one payable line of a partner pass; two receivable lines give
// SL 2 and are refused.
QString OpeningBalanceBill::duplicateRefusal() {
    Dataset twice(&connection());
    twice.open(QStringLiteral("select DWMC,KXLX,count(*) as SL from QCWLD_MX where ID=? and "
                              "DJLX=? group by DWMC,KXLX having count(*)>1 order by DWMC,KXLX"),
               {billNo(), ownLineKind()});
    if (twice.isEmpty())
        return {};
    const QString count = twice.asString(QStringLiteral("SL"));
    return QLatin1Char('[') + twice.asString(QStringLiteral("DWMC")) + QStringLiteral("]的[") +
           twice.asString(QStringLiteral("KXLX")) + QStringLiteral("]在本单中有[") + count +
           QStringLiteral("]条记录!") + QStringLiteral("\r\r") +
           QStringLiteral("为了方便会计核算，请将它们分开，用[") + count +
           QStringLiteral("]个[期初往来余额单]分别填写。");
}

QString OpeningBalanceBill::kindUnauditRefusal(const Dataset& header) {
    // An item a settling bill still holds stays: its settlement would outlive it.
    const QString id = header.asString(QStringLiteral("ID"));
    const struct {
        const char* lines;
        const char* header;
        const char* kindTest;
        QString kind;
    } settling[] = {{"SKD_MX", "SKD_ZB", " like ?", QStringLiteral("%QCWLD%")},
                    {"FKD_MX", "FKD_ZB", " like ?", QStringLiteral("%QCWLD%")},
                    {"HXD_MX", "HXD_ZB", "=?", QStringLiteral("QCWLD")}};
    for (const auto& s : settling) {
        // Matching DJID alone would not do, because one opening bill can hold several partners;
        // the settling bill's partner must be the line's too. Unaudited settling bills do not
        // block. Table names and the test come from the constants above, while the bill number and
        // kind are bound as values.
        const QString sql =
            QStringLiteral("select 1 from QCWLD_MX Q join %1 M on M.DJID=Q.DJID join %2 Z on "
                           "Z.ID=M.ID and Z.DWBM=Q.DWBM where Q.ID=? and Z.SH='T' and M.DJLX%3")
                .arg(QLatin1String(s.lines), QLatin1String(s.header), QLatin1String(s.kindTest));
        if (connection().scalar(connection().dialect().limit(sql, 1), {id, s.kind}).isValid())
            return QStringLiteral("该单已有其它相关结算记录，不能取消审核！");
    }
    return {};
}

void OpeningBalanceBill::applyEffects(PostContext& ctx) {
    // Partners locked in code order first: two opening bills of shared partners queue at the
    // first shared one.
    QStringList partners;
    for (int r = 0; r < ctx.lines.recordCount(); ++r)
        partners << ctx.lines.valueAt(r, QStringLiteral("DWBM")).toString();
    std::sort(partners.begin(), partners.end());
    partners.removeDuplicates();
    for (const QString& p : std::as_const(partners))
        ctx.conn.lockRow(QStringLiteral("BM_WLDW"), QStringLiteral("BM"), p);
    // Un-audit runs the same postings with the sign turned: a WJS of 300 takes YINSYE from 1000 to
    // 1300 on audit and back to 1000 afterwards.
    const double sign = ctx.audit ? 1 : -1;
    for (int r = ctx.lines.recordCount() - 1; r >= 0; --r) {
        auto amount = [&](const char* f) {
            return ctx.lines.valueAt(r, QLatin1String(f)).toDouble();
        };
        const QString code = ctx.lines.valueAt(r, QStringLiteral("DWBM")).toString();
        // The partner is read anew for each line and written at the end of it, so a second line of
        // the same partner builds on the first one's result.
        Dataset partner(&ctx.conn);
        partner.open(QStringLiteral("select * from BM_WLDW where BM=?"), {code});
        if (partner.isEmpty())
            throw DbError(QStringLiteral("往来单位(") + code + QStringLiteral(")不存在！"));
        partner.setReadUnderLock(!ctx.conn.holdsWriteLock());
        partner.edit();
        for (const Posting& p :
             postingsOf(ctx.lines.valueAt(r, QStringLiteral("KXLX")).toString())) {
            const QString column = QLatin1String(p.column);
            partner.setValue(column, money(partner.asFloat(column) + sign * amount(p.amount)));
        }
        auto get = [&](const char* f) { return partner.asFloat(QLatin1String(f)); };
        // Computed in full from the balances just set, not moved by the line's amount: YINSYE
        // 1000, YUSYE 300, YINFYE 200 and YUFYE 50 give 550.
        partner.setValue(QStringLiteral("WLYE"),
                         money(get("YINSYE") - get("YUSYE") - get("YINFYE") + get("YUFYE")));
        partner.applyUpdates();
    }
}
