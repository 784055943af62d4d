/*
 * Fills a new optometry bill with its starting states and staff, refuses an un-audit once the
 * glasses have moved on, and generates the choices of the optical boxes. The staff codes travel in
 * a loop: rememberStaff takes them from the open header, and newBillDefaults writes them into the
 * next new bill. The un-audit check reads the three job states from the header and hands them to a
 * static function that needs no open bill.
 */
#include "frontdesk/OptometryBill.h"

#include "shell/datamodule/DMForm.h"

namespace {

// Both ends are included. The added 0.5 rounds the step count, so a quotient just below a whole
// number loses no item: 0.1 to 1.6 by 0.1 gives 15 steps and 16 values. Each value is computed
// from the start, so rounding errors do not add up along the list.
QStringList steps(double from, double to, double step, const char* format) {
    QStringList out;
    const int n = int((to - from) / step + 0.5);
    for (int i = 0; i <= n; ++i)
        out << QString::asprintf(format, from + i * step);
    return out;
}

} // namespace

OptometryBill::OptometryBill(Connection& conn)
    : BusinessDocument(QStringLiteral("YGD"), conn, Tables::HeaderOnly) {}

void OptometryBill::newBillDefaults(Dataset& header) {
    header.setValue(QStringLiteral("BMBM"), UserDept);
    header.setValue(QStringLiteral("YGSBM"), optometristCode);
    header.setValue(QStringLiteral("ZJSBM"), lensMakerCode);
    header.setValue(QStringLiteral("XJZT"), QStringLiteral("待选镜"));
    header.setValue(QStringLiteral("JGZT"), QStringLiteral("待加工"));
    header.setValue(QStringLiteral("QJZT"), QStringLiteral("待取镜"));
    header.setValue(QStringLiteral("SR"), QStringLiteral("F"));
    header.setValue(QStringLiteral("SM"), QStringLiteral("F"));
    Dataset types(&connection());
    // The first enabled type in BM order becomes the default; with none enabled LX is left empty.
    types.open(QStringLiteral("select MC from BM_YJLX where QY_FLAG=? order by BM"),
               {QStringLiteral("T")});
    header.setValue(QStringLiteral("LX"),
                    types.isEmpty() ? QString() : types.asString(QStringLiteral("MC")));
}

// Without an open bill the remembered codes stay as they are.
void OptometryBill::rememberStaff() {
    if (!isOpen())
        return;
    optometristCode = SQL_ZB.asString(QStringLiteral("YGSBM"));
    lensMakerCode = SQL_ZB.asString(QStringLiteral("ZJSBM"));
}

const QList<QPair<QString, QString>>& OptometryBill::SignedFields() {
    static const QList<QPair<QString, QString>> fields = {
        {QStringLiteral("QJ1"), QStringLiteral("球镜(右)")},
        {QStringLiteral("QJ2"), QStringLiteral("球镜(左)")},
        {QStringLiteral("ZJ1"), QStringLiteral("柱镜(右)")},
        {QStringLiteral("ZJ2"), QStringLiteral("柱镜(左)")},
        {QStringLiteral("XJG1"), QStringLiteral("下加光(右)")},
        {QStringLiteral("XJG2"), QStringLiteral("下加光(左)")}};
    return fields;
}

// The furthest stage is tested first, so a bill that is both finished and picked up names only the
// pickup state. States outside those tested, such as the initial 待加工, do not block.
QString OptometryBill::JobStateRefusal(const QString& select, const QString& work,
                                       const QString& pick) {
    auto refusal = [](const char* state, const QString& value) {
        return QStringLiteral("该单的[%1]是[%2]，不能取消审核！")
            .arg(QString::fromUtf8(state), value);
    };
    if (pick == QStringLiteral("已取镜"))
        return refusal("取镜状态", pick);
    if (work == QStringLiteral("加工中") || work == QStringLiteral("已完工"))
        return refusal("加工状态", work);
    if (select == QStringLiteral("已选镜"))
        return refusal("选镜状态", select);
    return {};
}

QString OptometryBill::kindUnauditRefusal(const Dataset& header) {
    return JobStateRefusal(header.asString(QStringLiteral("XJZT")),
                           header.asString(QStringLiteral("JGZT")),
                           header.asString(QStringLiteral("QJZT")));
}

namespace OpticalLists {

QStringList sphere() {
    QStringList out;
    // The sign is part of the format, so zero appears in both halves, as "-0.00" and "+0.00". The
    // leading space and right(6) bring each item to six characters: "-0.25" gains the space,
    // "-12.00" loses it again.
    for (const char* format : {"-%.2f", "+%.2f"})
        for (const QString& v : steps(0, 12, 0.25, format))
            out << (QStringLiteral(" ") + v).right(6);
    return out;
}
QStringList cylinder() {
    return steps(0, 6, 0.25, "-%.2f") + steps(0, 6, 0.25, "+%.2f");
}
QStringList axis() {
    QStringList out;
    for (int v = 0; v <= 180; v += 10)
        out << QString::number(v);
    return out;
}
QStringList addition() {
    return steps(0.5, 4, 0.25, "+%.2f");
}
QStringList acuity() {
    return steps(0.1, 1.6, 0.1, "%.1f");
}
QStringList baseCurve() {
    return steps(8.2, 8.8, 0.1, "%.1f");
}
QStringList baseDirection() {
    return {QStringLiteral("BU"),   QStringLiteral("BD"),   QStringLiteral("BI"),
            QStringLiteral("BO"),   QStringLiteral("向上"), QStringLiteral("向下"),
            QStringLiteral("向内"), QStringLiteral("向外")};
}
QStringList sign() {
    return {QStringLiteral("+"), QStringLiteral("-")};
}
QStringList occupations() {
    return {QStringLiteral("学生"), QStringLiteral("教师"), QStringLiteral("工程师"),
            QStringLiteral("公务员"), QStringLiteral("其他")};
}

} // namespace OpticalLists
