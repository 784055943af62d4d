/*
 * Lists spectacle jobs and moves them through selection, processing and pick-up, held as texts in
 * three columns of YGD_ZB. The list tabs, Stage() and OrderRefusal() all compare the same
 * constants, so they agree on what a state is. Each write opens a TransactionScope and commits as
 * its last step; a refusal is thrown before that, which leaves the job unchanged. PickUp() and
 * CorrectState() lock the job row before reading it, because what they write depends on what they
 * read.
 */
#include "frontdesk/SpectacleJobs.h"

#include "platform/db/DbError.h"
#include "platform/db/TransactionScope.h"
#include "shell/datamodule/DMForm.h"

namespace SpectacleJobs {

namespace {

// These texts are the values stored in YGD_ZB and matched by equality, so changing one would leave
// existing jobs outside every comparison.
const QString kWaitSelect = QStringLiteral("待选镜");
const QString kSelected = QStringLiteral("已选镜");
const QString kWaitWork = QStringLiteral("待加工");
const QString kWorking = QStringLiteral("加工中");
const QString kDone = QStringLiteral("已完工");
const QString kWaitPick = QStringLiteral("待取镜");
const QString kPicked = QStringLiteral("已取镜");

QString caption(const QString& column) {
    if (column == QLatin1String("XJZT"))
        return QStringLiteral("选镜状态");
    if (column == QLatin1String("JGZT"))
        return QStringLiteral("加工状态");
    return QStringLiteral("取镜状态");
}

void lock(Connection& conn, const QString& id) {
    conn.lockRow(QStringLiteral("YGD_ZB"), QStringLiteral("ID"), id);
}

} // namespace

int Stage(const QString& xjzt, const QString& jgzt, const QString& qjzt) {
    // The first match wins, so the order matters: a job still at "待选镜", "待加工" and "待取镜" gives 1,
    // although the later tests would match too.
    if (xjzt == kWaitSelect)
        return 1;
    if (jgzt == kWaitWork)
        return 2;
    if (jgzt == kWorking)
        return 3;
    if (qjzt == kWaitPick)
        return 4;
    return 0;
}

QString ListQuery(const Filter& f, QVariantList& binds) {
    // The left join keeps jobs that have no sale; their XFJE and SKJE are then null.
    QString sql =
        QStringLiteral("select Y.*,X.ZJE as XFJE,X.EJS as SKJE,"
                       "case when Y.SH='T' then '已审核' else '待审核' end as SHMC from YGD_ZB Y\n"
                       "left join XSD_ZB X on Y.ID_XSD=X.ID where Y.RQ between ? and ?\n");
    // Replaces whatever binds held. The end runs to 23:59:59 because between on the bare date
    // would drop bills made during the last day.
    binds = {f.from.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"),
             f.to.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59")};
    // Adds a condition together with its value, which keeps the binds in the order of the
    // placeholders.
    auto add = [&](const QString& condition, const QVariant& value) {
        sql += condition + QLatin1Char('\n');
        binds << value;
    };
    if (f.dept.isEmpty() || f.dept == QLatin1String("%"))
        sql += TFormDM::DeptFilter(QStringLiteral("Y.BMBM"), QStringLiteral("and")) +
               QLatin1Char('\n');
    else
        add(QStringLiteral("and ") + Dialect::like(QStringLiteral("Y.BMBM")),
            Dialect::likeValue(f.dept, Dialect::Match::Prefix));
    if (!f.optometrist.isEmpty())
        add(QStringLiteral("and Y.YGSMC=?"), f.optometrist);
    if (!f.lensMaker.isEmpty())
        add(QStringLiteral("and Y.ZJSMC=?"), f.lensMaker);
    switch (f.tab) {
    case 0:
        add(QStringLiteral("and Y.XJZT=?"), kWaitSelect);
        break;
    case 1:
        // "待加工" alone would also bring in jobs whose selection is still open, so both states are
        // tested.
        add(QStringLiteral("and Y.XJZT=?"), kSelected);
        add(QStringLiteral("and Y.JGZT=?"), kWaitWork);
        break;
    case 2:
        add(QStringLiteral("and Y.JGZT=?"), kWorking);
        break;
    case 3:
        add(QStringLiteral("and Y.JGZT=?"), kDone);
        add(QStringLiteral("and Y.QJZT=?"), kWaitPick);
        break;
    // The last tab sets no state of its own; only the chosen values narrow the list.
    default:
        if (!f.xjzt.isEmpty())
            add(QStringLiteral("and Y.XJZT=?"), f.xjzt);
        if (!f.jgzt.isEmpty())
            add(QStringLiteral("and Y.JGZT=?"), f.jgzt);
        if (!f.qjzt.isEmpty())
            add(QStringLiteral("and Y.QJZT=?"), f.qjzt);
    }
    return sql + QStringLiteral("order by Y.RQ desc,Y.ID desc");
}

QStringList StateValues(const QString& column) {
    if (column == QLatin1String("XJZT"))
        return {kWaitSelect, kSelected};
    if (column == QLatin1String("JGZT"))
        return {kWaitWork, kWorking, kDone};
    return {kWaitPick, kPicked};
}

QString OrderRefusal(const QString& xjzt, const QString& jgzt, const QString& qjzt) {
    // With "加工中", a selection of "待选镜" is refused here, and a pick-up of "已取镜" by the next test.
    if (xjzt == kWaitSelect && jgzt != kWaitWork)
        return QStringLiteral("该单的[加工状态]是[%1]，[选镜状态]不能是[待选镜]！").arg(jgzt);
    if (qjzt == kPicked && jgzt != kDone)
        return QStringLiteral("该单的[加工状态]是[%1]，[取镜状态]不能是[已取镜]！").arg(jgzt);
    return {};
}

void StartProcessing(Connection& conn, const QString& id, const QString& lensMakerCode,
                     const QString& lensMakerName) {
    TransactionScope scope(conn);
    conn.exec(QStringLiteral("update YGD_ZB set JGZT=?,ZJSBM=?,ZJSMC=? where ID=?"),
              {kWorking, lensMakerCode, lensMakerName, id});
    scope.commit();
}

void SaveInspection(Connection& conn, const QString& id, Dataset& inspection, bool finish) {
    TransactionScope scope(conn);
    // The job state and the inspection values share one commit, so a failure in applyUpdates()
    // also takes back "已完工".
    if (finish)
        conn.exec(QStringLiteral("update YGD_ZB set JGZT=? where ID=?"), {kDone, id});
    inspection.applyUpdates();
    scope.commit();
}

double OpenAmount(Connection& conn, const QString& saleId) {
    if (saleId.isEmpty())
        return 0;
    return conn.scalar(QStringLiteral("select WJS from XSD_ZB where ID=?"), {saleId}).toDouble();
}

QString PickUpRefusal(Connection& conn, const QString& saleId) {
    const double open = OpenAmount(conn, saleId);
    // An overpaid sale, with a negative open amount, does not hold up the pick-up.
    if (open <= 0)
        return {};
    return QStringLiteral("该单的销售出库单[%1]还有未收款[%2]，不能取镜！")
        .arg(saleId, TFormDM::FormatNumber(0, 2, true, open));
}

void PickUp(Connection& conn, const QString& id, const QDate& date) {
    TransactionScope scope(conn);
    // The lock comes first, so the sale number checked below still belongs to the job when it is
    // marked as picked up.
    lock(conn, id);
    const QString sale =
        conn.scalar(QStringLiteral("select ID_XSD from YGD_ZB where ID=?"), {id}).toString();
    const QString refusal = PickUpRefusal(conn, sale);
    if (!refusal.isEmpty())
        throw DbError(refusal);
    conn.exec(QStringLiteral("update YGD_ZB set QJZT=?,QJRQ=? where ID=?"),
              {kPicked, QDateTime(date, QTime(0, 0)), id});
    scope.commit();
}

void CorrectState(Connection& conn, const QString& id, const QString& column, const QString& value,
                  const QDate& serverDate) {
    // Checked before the transaction starts, so an invalid value never locks the job.
    if (!StateValues(column).contains(value))
        throw DbError(QStringLiteral("[%1]的值[%2]无效！").arg(caption(column), value));
    TransactionScope scope(conn);
    lock(conn, id);
    Dataset job(&conn);
    job.open(QStringLiteral("select ID,SH,XJZT,JGZT,QJZT,QJRQ from YGD_ZB where ID=?") +
                 conn.dialect().forUpdate(),
             {id});
    // The job may have been deleted since the caller listed it.
    if (job.isEmpty())
        throw DbError(QStringLiteral("该单已被删除！"));
    // A job not yet audited may take any valid value, even one that breaks the job order.
    if (job.asString(QStringLiteral("SH")) == QLatin1String("T")) {
        QString states[3] = {job.asString(QStringLiteral("XJZT")),
                             job.asString(QStringLiteral("JGZT")),
                             job.asString(QStringLiteral("QJZT"))};
        const int at = column == QLatin1String("XJZT")   ? 0
                       : column == QLatin1String("JGZT") ? 1
                                                         : 2;
        // The new value replaces the old one before the test, so the order is judged on the
        // result. Setting XJZT to "待选镜" on a job in "加工中" is therefore refused.
        states[at] = value;
        const QString refusal = OrderRefusal(states[0], states[1], states[2]);
        if (!refusal.isEmpty())
            throw DbError(refusal);
    }
    // Must be read before setValue() overwrites it; the pick-up date below depends on the state
    // being left.
    const QString before = job.asString(column);
    job.setValue(column, value);
    // Going from "待取镜" to "已取镜" dates the pick-up, and going back clears the date. Choosing "已取镜"
    // again on a job already picked up keeps its first date.
    if (column == QLatin1String("QJZT")) {
        if (value == kWaitPick)
            job.setValue(QStringLiteral("QJRQ"), QVariant());
        else if (before == kWaitPick)
            job.setValue(QStringLiteral("QJRQ"), QDateTime(serverDate, QTime(0, 0)));
    }
    job.applyUpdates();
    scope.commit();
}

} // namespace SpectacleJobs
