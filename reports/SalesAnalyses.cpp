#include "reports/SalesAnalyses.h"

#include "platform/core/DateFormats.h"
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "shell/datamodule/DMForm.h"

#include <QSqlQuery>

namespace SalesAnalyses {

using ReportSummary::Field;
using ReportSummary::kNumber;
using ReportSummary::kText;

namespace {

// The department restriction on column, its value appended to binds.
QString department(const ReportSummary::Filter& filter, const QString& column,
                   QVariantList& binds) {
    if (filter.department.isEmpty() || filter.department == QLatin1String("%"))
        return TFormDM::DeptFilter(column, QStringLiteral("and"));
    binds << Dialect::likeValue(filter.department, Dialect::Match::Prefix);
    return QStringLiteral(" and ") + Dialect::like(column);
}

} // namespace

QList<Field> SlowMovingFields() {
    return {{"BM", "商品编码", kText, 30, 15},     {"MC", "商品名称", kText, 50, 20},
            {"SX01", "", kText, 50, 15},           {"SX02", "", kText, 50, 15},
            {"SX03", "", kText, 50, 15},           {"JLDW", "单位", kText, 10, 4},
            {"XS_SL", "销售数量", kNumber, 0, 10}, {"KC_SL", "库存数量", kNumber, 0, 10},
            {"KC_JE", "库存金额", kNumber, 0, 10}, {"LB", "", kText, 20, 0, false}};
}

ReportSummary::Table SlowMoving(Connection& conn, const ReportSummary::Filter& filter,
                                Compare compare, double threshold) {
    ReportSummary::Statement s;
    s.sql = QStringLiteral("select L.BM,L.MC,L.SX01,L.SX02,L.SX03,L.JLDW,X.XS_SL,L.KC_SL,L.KC_JE,"
                           "L.LB from (select S.BM,S.MC,S.SX01,S.SX02,S.SX03,S.JLDW,S.LB,K.KC_SL,"
                           "K.KC_JE from BM_SP S inner join (select SPBM,sum(KCSL) as KC_SL,"
                           "sum(KCJE) as KC_JE from KC_KCDTB where KCSL>0");
    s.sql += department(filter, QStringLiteral("BMBM"), s.binds);
    s.sql += QStringLiteral(" group by SPBM having sum(KCSL)>0) K on S.BM=K.SPBM");
    if (!filter.category.isEmpty() && filter.category != QLatin1String("%")) {
        s.sql += QStringLiteral(" where ") + Dialect::like(QStringLiteral("S.LB"));
        s.binds << Dialect::likeValue(filter.category, Dialect::Match::Prefix);
    }
    s.sql += QStringLiteral(") L left join (select M.SPBM,sum(M.SL) as XS_SL from XSD_ZB Z,XSD_MX "
                            "M where Z.ID=M.ID and Z.RQ between ? and ?");
    s.binds += DateFormats::dayRangeBinds(filter.from, filter.to);
    s.sql += department(filter, QStringLiteral("Z.BMBM"), s.binds);
    s.sql += QStringLiteral(" and Z.SH='T' group by M.SPBM) X on L.BM=X.SPBM where ");
    switch (compare) {
    case Compare::Equal:
        s.sql += threshold == 0 ? QStringLiteral("(X.XS_SL is null or X.XS_SL=?)")
                                : QStringLiteral("X.XS_SL=?");
        break;
    case Compare::Less:
        s.sql += QStringLiteral("(X.XS_SL is null or X.XS_SL<?)");
        break;
    case Compare::LessOrEqual:
        s.sql += QStringLiteral("(X.XS_SL is null or X.XS_SL<=?)");
        break;
    }
    s.binds << threshold;
    s.sql += QStringLiteral(" order by L.LB,L.BM");

    const QList<Field> fields = SlowMovingFields();
    ReportSummary::Table t(ReportSummary::FieldNames(fields), 6);
    t.read(conn, s, false, [](QVariantList& r, const QSqlQuery& q) {
        for (int c = 6; c < 9; ++c)
            r[c] = ReportSummary::SumAt(q, c);
        r[9] = q.value(9).toString();
    });
    return t;
}

} // namespace SalesAnalyses
