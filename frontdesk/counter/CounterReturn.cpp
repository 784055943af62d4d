/*
 * Adapts the sales return to the till. newBillDefaults presets department, salesperson and store,
 * and checkHeader dates the header before it names a missing party. A changed whole-bill discount
 * is spread from the header's ZDZK over the lines, which are then recalculated and totalled.
 */
#include "frontdesk/counter/CounterReturn.h"

#include "frontdesk/counter/CounterParties.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"

CounterReturn::CounterReturn(Connection& conn) : SalesReturn(conn) {
    salesType = QStringLiteral("零售");
    barcodeBySuffix = true;
    stockMayGoNegative = true;
}

void CounterReturn::newBillDefaults(Dataset& header) {
    salesType = QStringLiteral("零售");
    SalesReturn::newBillDefaults(header);
    // Written after the base defaults, so that the till's values stand.
    header.setValue(QStringLiteral("BMBM"), chosenDept.isEmpty() ? UserDept : chosenDept);
    if (!salespersonChosen)
        header.setValue(QStringLiteral("JBRBM"), UserCode);
    header.setValue(QStringLiteral("PJLX"), QStringLiteral("0"));
    // Looked up from the BMBM just set, so the store follows the chosen department.
    storeCode = StoreOfDepartment(connection(), header.asString(QStringLiteral("BMBM")));
}

void CounterReturn::customerEntered() {
    if (!SQL_ZB.asString(QStringLiteral("DWBM")).isEmpty())
        SQL_ZB.setValue(QStringLiteral("FKQX"), 1);
}

QString CounterReturn::checkHeader() {
    Dataset& h = SQL_ZB;
    const QDateTime now = TFormDM::GetServerDate();
    h.setValue(QStringLiteral("RQ"), now);
    // With FKQX 1, a bill dated 3 May gets FKQZ 4 May.
    h.setValue(QStringLiteral("FKQZ"), now.date().addDays(h.asInteger(QStringLiteral("FKQX"))));
    h.setValue(QStringLiteral("PJLX"), QStringLiteral("0"));
    h.post();
    return CounterParties::firstMissing(h, CounterParties::Blanks::Fill);
}

void CounterReturn::wholeBillDiscountChanged() {
    if (!isOpen() || isAudited())
        return;
    const double zdzk = SQL_ZB.asFloat(QStringLiteral("ZDZK"));
    discount = zdzk;
    Dataset& line = SQL_MX;
    for (int r = 1; r <= line.recordCount(); ++r) {
        line.setRecNo(r);
        if (line.asString(QStringLiteral("SPBM")).isEmpty())
            continue;
        line.edit();
        // A line whose DZ is not "T" keeps its own ZK but is still recalculated and posted.
        if (line.asString(QStringLiteral("DZ")) == QLatin1String("T"))
            line.setValue(QStringLiteral("ZK"), zdzk);
        TFormDM::CalcRowByPriceRule(QStringLiteral("ZK_XS"), line, 0, 100, 0);
        line.post();
    }
    calcTotals();
}

bool CounterReturn::nothingPaidBack() const {
    // Rounded to cents first, so a remainder of 0.004 counts as nothing.
    return DecimalRounding::roundHalfAway(SQL_ZB.asFloat(QStringLiteral("XJS")), 2) == 0;
}
