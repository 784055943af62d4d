/*
 * Turns a fixed list of document kinds into search statements and into what a grid needs to know
 * about them, such as captions, hidden flags and footer sums. A kind's column list also steers its
 * filters, because Search restricts by department or partner only when the matching name column is
 * in it. A caller takes a kind from Kinds or FindKind and passes it to EmptyStatement or Search,
 * which share one select list and so return the same columns. Statements are only built here; the
 * one query run is the dictionary read in OfferedKinds.
 */
#include "reports/DocumentFinder.h"

#include "platform/core/DateFormats.h"
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "shell/business/QueryCondition.h"
#include "shell/datamodule/AttributeCaptions.h"
#include "shell/datamodule/DMForm.h"

#include <QHash>
#include <QSqlQuery>

namespace DocumentFinder {

namespace {

QStringList split(const char* columns) {
    // Doubled or trailing blanks do no harm, but a missing blank where two adjacent literals join
    // would fuse two names into one unknown column.
    return QString::fromLatin1(columns).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The table pointer is stored without a copy, so pass a string literal. Leaving products out means
// Lines, which makes Search look for products in the kind's _MX table.
Kind kind(const char* table, Group group, const char* columns,
          Products products = Products::Lines) {
    return Kind{table, group, split(columns), products};
}

const QHash<QString, QString>& commonCaptions() {
    static const QHash<QString, QString> c = [] {
        const char* pairs[][2] = {
            {"RQ", "单据日期"},
            {"ID", "单据编号"},
            {"SHMC", "单据状态"},
            {"ZDR", "制单人"},
            {"SHR", "审核人"},
            {"PZH", "凭证号"},
            {"BZ", "备注"},
            {"BMMC", "部门"},
            {"ZSL", "总数量"},
            {"ZJE", "总金额"},
            {"ZSE", "总税额"},
            {"ZHJ", "总合计"},
            {"TJE", "调减额"},
            {"YJS", "应结算"},
            {"XJS", "本次现付"},
            {"EJS", "已结算"},
            {"WJS", "未结算"},
            {"ZZK", "总折扣"},
            {"ZCB", "总成本"},
            {"ZML", "总毛利"},
            {"JSFSMC", "结算方式"},
            {"JBRMC", "经办人"},
            {"QDR", "签单人"},
            {"ZDZK", "整单折扣(%)"},
            {"FKQZ", "付款期至"},
            {"SKQZ", "收款期至"},
            {"JQH", "机器号"},
            {"ZZMC", "整单终止"},
            {"DHDD", "到货地点"},
            {"LXR", "联系人"},
            {"LXDH", "联系电话"},
            {"HTH", "合同号"},
            {"ID_XDD", "销售订货单号"},
            {"KHXB", "性别"},
            {"DWZY", "职业"},
            {"YGSMC", "验光师"},
            {"ZJSMC", "制镜师"},
            {"XJZT", "选镜状态"},
            {"JGZT", "加工状态"},
            {"QJZT", "取镜状态"},
            {"QJRQ", "取镜日期"},
            {"SPBM", "商品编码"},
            {"SPMC", "商品名称"},
            {"JLDW", "单位"},
            {"SL", "数量"},
            {"QRMC", "确认状态"},
            {"DCBMMC", "调出部门"},
            {"DRBMMC", "调入部门"},
            {"ZCE", "总调拨差额"},
            {"QRR", "确认人"},
            {"SSSJ1", "起始日期"},
            {"SSSJ2", "终止日期"},
            {"LXMC", "核销类型"},
            {"ZC_KMQC", "付款帐户"},
            {"ZR_KMQC", "收款帐户"},
            {"JE", "金额"},
            {"ZPH", "支票号"},
            {"KMQC", "摊销帐户"},
            {"ZS", "赠送金额"},
            {"HJ", "合计"},
            {"DXJF", "兑现积分"},
            {"SJ", "交班时间"},
            {"JBR", "交班人"},
            {"GBR", "接班人"},
            {"SL1", "销售出库单|数量"},
            {"XJ1", "销售出库单|收现金"},
            {"SL2", "销售退货单|数量"},
            {"XJ2", "销售退货单|退现金"},
            {"SL3", "会员充值单|数量"},
            {"XJ3", "会员充值单|充现金"},
            {"SL4", "收款单|数量"},
            {"XJ4", "收款单|收现金"},
            {"CSJE", "初始现金"},
            {"YYJE", "营业现金"},
            {"QXJE", "现金合计"},
            {"BBYE", "留存现金"},
        };
        QHash<QString, QString> h;
        for (const auto& p : pairs)
            h.insert(QLatin1String(p[0]), QString::fromUtf8(p[1]));
        return h;
    }();
    return c;
}

// The raw flags behind SHMC, ZZMC, QRMC and BJMC. Kinds keep them in the select list, so a row
// still carries the plain value next to its caption.
const QStringList kFlags{QStringLiteral("SH"), QStringLiteral("ZZ"), QStringLiteral("QR"),
                         QStringLiteral("BJ")};

// The calculated captions as the statement writes them.
QString calculatedSql(const QString& column) {
    if (column == QLatin1String("SHMC"))
        return QStringLiteral("case when Z.SH='T' then '已审核' else '待审核' end");
    if (column == QLatin1String("ZZMC"))
        return QStringLiteral("case when Z.ZZ='T' then '是' else '否' end");
    if (column == QLatin1String("QRMC"))
        return QStringLiteral("case when Z.QR='T' then '已确认' else '待确认' end");
    if (column == QLatin1String("BJMC"))
        return QStringLiteral("case when Z.BJ='T' then '是' else '否' end");
    // Whatever name gets this far is treated as LXMC, so a new calculated column needs its own
    // branch above. The loop adds one branch per write-off kind, such as when '0' then '预收冲应收',
    // and has to grow with WriteOffName; a code outside it gives empty text.
    QString cases;
    for (int i = 0; i < 5; ++i)
        cases += QStringLiteral(" when '%1' then '%2'").arg(i).arg(WriteOffName(i));
    return QStringLiteral("case Z.LX") + cases + QStringLiteral(" else '' end");
}

QString columnList(const Kind& k) {
    QStringList out;
    // RQ becomes Z.RQ, SHMC its case expression as SHMC. The alias keeps each result column under
    // the name the kind lists, in the kind's order.
    for (const QString& c : k.columns)
        out << (k.calculated(c) ? calculatedSql(c) + QStringLiteral(" as ") + c
                                : QStringLiteral("Z.") + c);
    return out.join(QLatin1Char(','));
}

} // namespace

QString Kind::code() const {
    return QString::fromLatin1(table).section(QLatin1Char('_'), 0, 0);
}

bool Kind::transfer() const {
    // Transfers list DCBMMC and DRBMMC in place of BMMC, so departments() has to ask this too, and
    // Search gives them a branch of their own.
    return QLatin1String(table) == QLatin1String("DBD_ZB");
}

QString Kind::caption(const QString& column) const {
    const QString t = QLatin1String(table);
    if (column == QLatin1String("DWMC"))
        return group == Group::Purchase ? QStringLiteral("供货商")
               : group == Group::Money  ? QStringLiteral("往来单位")
                                        : QStringLiteral("客户");
    // Special cases come first and the common captions last; a name found in neither is its own
    // caption. This block returns for three tables only, so RKD_ZB falls through to 总金额.
    if (column == QLatin1String("ZJE")) {
        if (t == QLatin1String("FKD_ZB"))
            return QStringLiteral("实付金额");
        if (t == QLatin1String("SKD_ZB"))
            return QStringLiteral("实收金额");
        if (t == QLatin1String("TXD_ZB"))
            return QStringLiteral("金额");
    }
    if (column == QLatin1String("JE") && t == QLatin1String("CZD_ZB"))
        return QStringLiteral("充值金额");
    if (column == QLatin1String("BJMC"))
        return t == QLatin1String("FKD_ZB") ? QStringLiteral("预付款") : QStringLiteral("预收款");
    if (t == QLatin1String("YGD_ZB")) {
        if (column == QLatin1String("LXDH"))
            return QStringLiteral("电话");
        if (column == QLatin1String("LX"))
            return QStringLiteral("眼镜类型");
    }
    if (column == QLatin1String("YJS") || column == QLatin1String("EJS") ||
        column == QLatin1String("WJS")) {
        const QString base = commonCaptions().value(column);
        if (t == QLatin1String("DHD_ZB"))
            return QStringLiteral("预付款|") + base;
        if (t == QLatin1String("XDD_ZB"))
            return QStringLiteral("预收款|") + base;
        return base;
    }
    // The last digit is the attribute's number: SX02 asks for title 2.
    if (column == QLatin1String("SX01") || column == QLatin1String("SX02"))
        return attributeTitle(column.right(1).toInt());
    return commonCaptions().value(column, column);
}

bool Kind::hidden(const QString& column) const {
    if (kFlags.contains(column))
        return true;
    // In HXD_ZB the code in LX is shown through LXMC, but YGD_ZB shows its LX as a column of its
    // own, hence the test on the table.
    return column == QLatin1String("LX") && QLatin1String(table) == QLatin1String("HXD_ZB");
}

bool Kind::calculated(const QString& column) const {
    // Has to name the same columns as calculatedSql. One listed only here would get the LXMC
    // expression; one missing here would be selected as a field of the header table.
    return column == QLatin1String("SHMC") || column == QLatin1String("ZZMC") ||
           column == QLatin1String("QRMC") || column == QLatin1String("BJMC") ||
           column == QLatin1String("LXMC");
}

QStringList Kind::costColumns() const {
    const QString t = QLatin1String(table);
    QStringList out;
    // For sales bills only cost and margin are restricted; their amounts, unlike those of the
    // tables below, are not.
    if (t == QLatin1String("XSD_ZB")) {
        out << QStringLiteral("ZCB") << QStringLiteral("ZML");
        return out;
    }
    static const QStringList costed =
        split("DHD_ZB RKD_ZB THD_ZB BSD_ZB BYD_ZB DBD_ZB PDD_ZB BHD_ZB");
    if (!costed.contains(t))
        return out;
    // Cut down to the columns the kind has: for DBD_ZB this leaves ZJE and ZCE.
    for (const QString& c : split("ZJE ZSE ZHJ TJE YJS XJS EJS WJS ZCE ZZK"))
        if (has(c))
            out << c;
    return out;
}

QStringList Kind::footerSums() const {
    // The has() test lets one list serve many kinds: DHD_ZB gets ZSL, ZJE, ZSE, ZHJ, YJS, EJS and
    // WJS, while DFD_ZB, which has none of them, gets an empty list.
    const char* sums = QLatin1String(table) == QLatin1String("JBD_ZB")
                           ? "XJ1 XJ2 XJ3 YYJE"
                           : "ZSL ZJE ZSE ZHJ TJE YJS XJS EJS WJS ZZK ZCB ZML ZS";
    QStringList out;
    for (const QString& c : split(sums))
        if (has(c))
            out << c;
    return out;
}

const QList<Kind>& Kinds() {
    using G = Group;
    using P = Products;
    // A new entry's columns must exist in its table, calculated ones aside. BMMC or DWMC in the
    // list also commits Search to filtering on Z.BMBM or Z.DWBM, and Lines to a _MX table with ID
    // and SPBM. The list is constant once built, so pointers into it stay valid.
    static const QList<Kind> kinds{
        kind("DHD_ZB", G::Purchase,
             "RQ ID SH SHMC ZZ ZZMC BMMC DWMC ZSL ZJE ZSE ZHJ YJS EJS WJS JBRMC DHDD LXR LXDH HTH "
             "ZDR SHR BZ"),
        kind("RKD_ZB", G::Purchase,
             "RQ ID SH SHMC BMMC DWMC ZSL ZJE ZSE ZHJ TJE YJS XJS EJS WJS ZZK JSFSMC JBRMC ZDR SHR "
             "PZH ZDZK FKQZ BZ"),
        kind("THD_ZB", G::Purchase,
             "RQ ID SH SHMC BMMC DWMC ZSL ZJE ZSE ZHJ TJE YJS XJS EJS WJS ZZK JSFSMC JBRMC ZDR SHR "
             "PZH ZDZK SKQZ BZ"),
        kind("XDD_ZB", G::Sales, "RQ ID SH SHMC BMMC DWMC ZSL ZJE YJS EJS WJS JBRMC ZDR SHR BZ"),
        kind("XSD_ZB", G::Sales,
             "RQ ID SH SHMC BMMC DWMC ZSL ZJE ZSE ZHJ TJE YJS XJS EJS WJS ZZK ZCB ZML JSFSMC JBRMC "
             "ZDR SHR QDR PZH ZDZK SKQZ JQH BZ"),
        kind("XTD_ZB", G::Sales,
             "RQ ID SH SHMC BMMC DWMC ZSL ZJE ZSE ZHJ TJE YJS XJS EJS WJS ZZK JSFSMC JBRMC ZDR SHR "
             "PZH ZDZK FKQZ JQH BZ"),
        kind("BHD_ZB", G::Sales, "RQ ID SH SHMC BMMC ZSL ZJE JBRMC ZDR SHR ID_XDD BZ"),
        kind("YGD_ZB", G::Sales,
             "RQ ID SH SHMC BMMC DWMC KHXB LXDH DWZY LX YGSMC ZJSMC XJZT JGZT QJZT QJRQ ZDR SHR BZ",
             P::None),
        kind("BSD_ZB", G::Other, "RQ ID SH SHMC BMMC ZSL ZJE JBRMC ZDR SHR PZH BZ"),
        kind("BYD_ZB", G::Other, "RQ ID SH SHMC BMMC ZSL ZJE JBRMC ZDR SHR PZH BZ"),
        kind("PDD_ZB", G::Other, "RQ ID SH SHMC BMMC ZSL ZJE JBRMC ZDR SHR PZH BZ"),
        kind("CLD_ZB", G::Other, "RQ ID SH SHMC BMMC SPBM SPMC SX01 SX02 JLDW SL JBRMC ZDR SHR BZ",
             P::Header),
        kind("ASS_ZB", G::Other, "RQ ID SH SHMC BMMC SPBM SPMC SX01 SX02 JLDW SL JBRMC ZDR SHR BZ",
             P::Header),
        kind("DBD_ZB", G::Other,
             "RQ ID SH SHMC QR QRMC DCBMMC DRBMMC ZSL ZJE ZCE JBRMC ZDR SHR QRR PZH BZ"),
        kind("TZD_ZB", G::Other, "RQ ID SH SHMC BMMC ZJE JBRMC ZDR SHR PZH BZ"),
        kind("TJD_ZB", G::Other, "RQ ID SH SHMC BMMC SSSJ1 SSSJ2 JBRMC ZDR SHR BZ"),
        kind("FKD_ZB", G::Money,
             "RQ ID SH SHMC BMMC DWMC ZJE TJE EJS WJS JSFSMC BJ BJMC JBRMC ZDR SHR PZH BZ",
             P::None),
        kind("SKD_ZB", G::Money,
             "RQ ID SH SHMC BMMC DWMC ZJE TJE EJS WJS JSFSMC BJ BJMC JBRMC ZDR SHR PZH BZ",
             P::None),
        kind("HXD_ZB", G::Money, "RQ ID SH SHMC LX LXMC BMMC DWMC ZJE JBRMC ZDR SHR PZH BZ",
             P::None),
        kind("SRD_ZB", G::Money, "RQ ID SH SHMC BMMC DWMC ZJE EJS WJS JSFSMC JBRMC ZDR SHR PZH BZ",
             P::None),
        kind("ZCD_ZB", G::Money, "RQ ID SH SHMC BMMC DWMC ZJE EJS WJS JSFSMC JBRMC ZDR SHR PZH BZ",
             P::None),
        kind("ZZD_ZB", G::Money, "RQ ID SH SHMC BMMC ZC_KMQC ZR_KMQC JE ZPH ZDR SHR PZH BZ",
             P::None),
        kind("FSD_ZB", G::Money, "RQ ID SH SHMC ZJE JSFSMC BMMC JBRMC ZDR SHR PZH BZ", P::None),
        kind("TXD_ZB", G::Money, "RQ ID SH SHMC KMQC ZJE BMMC JBRMC ZDR SHR PZH BZ", P::None),
        kind("CZD_ZB", G::Sales, "RQ ID SH SHMC BMMC DWMC JE ZS HJ JSFSMC JBRMC ZDR SHR PZH BZ",
             P::None),
        kind("DFD_ZB", G::Sales, "RQ ID SH SHMC BMMC DWMC DXJF JBRMC ZDR SHR BZ", P::None),
        kind("JBD_ZB", G::Other,
             "ID SJ BMMC JBR GBR SL1 XJ1 SL2 XJ2 SL3 XJ3 SL4 XJ4 CSJE YYJE QXJE BBYE BZ", P::None),
    };
    return kinds;
}

const Kind* FindKind(const QString& table) {
    // The comparison is exact and case-sensitive, so "rkd_zb" finds nothing. The pointer leads
    // into the static list; the caller checks it for null and never deletes it.
    for (const Kind& k : Kinds())
        if (QLatin1String(k.table) == table)
            return &k;
    return nullptr;
}

QList<Offered> OfferedKinds(Connection& conn) {
    QList<Offered> out;
    conn.query(QStringLiteral("select TableName,BillName from GG_TB_ZB where BillName<>'' "
                              "order by ID"),
               {}, [&](QSqlQuery& q) {
                   while (q.next()) {
                       const QString table = q.value(0).toString();
                       // A dictionary row naming a table without a kind is passed over, so a table
                       // offered here can be given to FindKind without getting nullptr.
                       if (FindKind(table))
                           out << Offered{table, q.value(1).toString()};
                   }
               });
    return out;
}

QString EmptyStatement(const Kind& kind) {
    // The condition can't hold, so the statement needs no binds and yields the columns alone.
    return QStringLiteral("select ") + columnList(kind) + QStringLiteral(" from ") +
           QLatin1String(kind.table) + QStringLiteral(" Z where 1=0");
}

ReportSummary::Statement Search(const Kind& kind, const Filter& filter) {
    ReportSummary::Statement s;
    // References into s, so text and values grow side by side. Each "?" added to the text needs
    // its value appended in the same order, or later values land on the wrong placeholders.
    QString& sql = s.sql;
    QVariantList& binds = s.binds;
    sql = QStringLiteral("select ") + columnList(kind) + QStringLiteral(" from ") +
          QLatin1String(kind.table) + QStringLiteral(" Z where Z.RQ between ? and ?");
    binds = DateFormats::dayRangeBinds(filter.from, filter.to);
    // Codes are matched from their start, so the key 01 also takes in 0102. Only the key is bound;
    // column goes into the text as it stands.
    const auto prefix = [&](const char* column, const QString& key) {
        sql += QStringLiteral(" and ") + Dialect::like(QLatin1String(column));
        binds << Dialect::likeValue(key, Dialect::Match::Prefix);
    };
    const auto chosen = [](const QString& key) {
        return !key.isEmpty() && key != QLatin1String("%");
    };
    // With both departments chosen a transfer has to match both. The login's own departments come
    // in only when neither is chosen.
    if (kind.transfer()) {
        if (chosen(filter.department))
            prefix("Z.DCBMBM", filter.department);
        if (chosen(filter.receivingDepartment))
            prefix("Z.DRBMBM", filter.receivingDepartment);
        if (!chosen(filter.department) && !chosen(filter.receivingDepartment)) {
            // Transfers out of or into one of the operator's departments.
            const QString out = TFormDM::DeptFilter(QStringLiteral("Z.DCBMBM"), QString());
            // With an empty filter text the clause is left out, since it would otherwise read "
            // and ( or )". The first filter is tested on behalf of both.
            if (!out.isEmpty())
                sql += QStringLiteral(" and (") + out + QStringLiteral(" or ") +
                       TFormDM::DeptFilter(QStringLiteral("Z.DRBMBM"), QString()) +
                       QLatin1Char(')');
        }
    } else if (kind.departments()) {
        if (chosen(filter.department))
            prefix("Z.BMBM", filter.department);
        else
            sql += TFormDM::DeptFilter(QStringLiteral("Z.BMBM"), QStringLiteral("and"));
    }
    const QString lines = kind.code() + QStringLiteral("_MX");
    // Kinds with Products::None match neither branch, so product and category are ignored for
    // them.
    if (kind.products == Products::Header) {
        if (!filter.product.isEmpty()) {
            sql += QStringLiteral(" and Z.SPBM=?");
            binds << filter.product;
        }
        if (chosen(filter.category)) {
            sql += QStringLiteral(" and exists(select 1 from BM_SP S where ") +
                   Dialect::like(QStringLiteral("S.LB")) + QStringLiteral(" and S.BM=Z.SPBM)");
            binds << Dialect::likeValue(filter.category, Dialect::Match::Prefix);
        }
    } else if (kind.products == Products::Lines) {
        // A subselect instead of a join keeps a header to one row however many of its lines match.
        // Product and category are tested apart, so two different lines may satisfy them.
        if (!filter.product.isEmpty()) {
            // Read through the lines' product index, not one probe per header.
            sql += QStringLiteral(" and Z.ID in (select M.ID from %1 M where M.SPBM=?)").arg(lines);
            binds << filter.product;
        }
        if (chosen(filter.category)) {
            // arg works on the first literal only, before the like text is appended, so nothing in
            // that text can be taken for a placeholder of arg.
            sql +=
                QStringLiteral(" and Z.ID in (select M.ID from %1 M,BM_SP S where M.SPBM=S.BM and ")
                    .arg(lines) +
                Dialect::like(QStringLiteral("S.LB")) + QLatin1Char(')');
            binds << Dialect::likeValue(filter.category, Dialect::Match::Prefix);
        }
    }
    if (kind.partner() && !filter.partner.isEmpty()) {
        sql += QStringLiteral(" and Z.DWBM=?");
        binds << filter.partner;
    }
    if (filter.state == State::Audited)
        sql += QStringLiteral(" and Z.SH='T'");
    else if (filter.state == State::Pending)
        sql += QStringLiteral(" and Z.SH='F'");
    // The parentheses keep an "or" in this text from loosening the filters before it. Its
    // placeholders stand last in the statement, so its binds are appended last too.
    if (!filter.condition.trimmed().isEmpty()) {
        const QueryCondition::Bound c = QueryCondition::bound(filter.condition);
        sql += QStringLiteral(" and (") + c.sql + QLatin1Char(')');
        binds += c.binds;
    }
    sql += QStringLiteral(" order by Z.RQ,Z.ID");
    return s;
}

QString WriteOffName(int kind) {
    // The numbers are the LX codes of HXD_ZB. calculatedSql puts these names between single quotes
    // in its SQL, so none may contain one.
    switch (kind) {
    case 0:
        return QStringLiteral("预收冲应收");
    case 1:
        return QStringLiteral("预付冲应付");
    case 2:
        return QStringLiteral("应收冲应付");
    case 3:
        return QStringLiteral("应收冲应收");
    case 4:
        return QStringLiteral("应付冲应付");
    default:
        return QString();
    }
}

} // namespace DocumentFinder
