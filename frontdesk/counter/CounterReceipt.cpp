/*
 * Takes a payment on the unpaid rest of one sale. startForSale copies the sale into a header and
 * one detail line, chooseMethod adds the settlement line, and confirm checks the entry, puts the
 * amount on both lines and saves. During that save writeWithBill reads the sale again under a row
 * lock, moves the amount from WJS to EJS and takes it off the customer's balance. booking_ ties
 * the two together: it is set only while confirm saves.
 */
#include "frontdesk/counter/CounterReceipt.h"

#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"

using DecimalRounding::money;

CounterReceipt::CounterReceipt(Connection& conn) : BusinessDocument(QStringLiteral("SKD"), conn) {}

QString CounterReceipt::methodsSql() {
    return QStringLiteral("select * from BM_JSFS where QY_FLAG='T' and LX in (0,1) order by BM");
}

void CounterReceipt::newBillDefaults(Dataset& header) {
    header.setValue(QStringLiteral("SHR"), OperatorName);
    header.setValue(QStringLiteral("JBRBM"), UserCode);
    header.setValue(QStringLiteral("JBRMC"), OperatorName);
    header.setValue(QStringLiteral("BJ"), QStringLiteral("F"));
    header.setValue(QStringLiteral("SH"), QStringLiteral("T"));
    header.setValue(QStringLiteral("RQ"), ServerDate);
}

bool CounterReceipt::startForSale(const QString& billNo, const QString& saleNo) {
    Dataset sale(&connection());
    sale.open(QStringLiteral("select * from XSD_ZB where ID=?"), {saleNo});
    if (sale.isEmpty())
        return false;
    // Only new receipts: nothing stored under the number is read into this one.
    startNew(billNo);
    const double open = money(sale.asFloat(QStringLiteral("WJS")));
    SQL_ZB.setValue(QStringLiteral("ZJE"), open);
    SQL_ZB.setValue(QStringLiteral("YSE"), open);
    SQL_ZB.setValue(QStringLiteral("DWBM"), sale.value(QStringLiteral("DWBM")));
    SQL_ZB.setValue(QStringLiteral("DWMC"), sale.value(QStringLiteral("DWMC")));
    SQL_ZB.post();
    SQL_MX.append();
    SQL_MX.setValue(QStringLiteral("ID"), billNo);
    SQL_MX.setValue(QStringLiteral("XH"), 1);
    SQL_MX.setValue(QStringLiteral("DJLX"), QStringLiteral("XSD"));
    SQL_MX.setValue(QStringLiteral("DJID"), saleNo);
    SQL_MX.setValue(QStringLiteral("DJRQ"), sale.value(QStringLiteral("RQ")));
    // A copy of the sale's figures as they are now. check() compares with this WJS, while
    // writeWithBill goes back to the stored row.
    for (const char* f : {"ZY", "YJS", "EJS", "WJS", "JBRMC", "ZDR", "SHR", "BZ"})
        SQL_MX.setValue(QLatin1String(f), sale.value(QLatin1String(f)));
    SQL_MX.post();
    return true;
}

void CounterReceipt::chooseMethod(const Dataset& method) {
    SQL_ZB.setValue(QStringLiteral("JSFSBM"), method.value(QStringLiteral("BM")));
    SQL_ZB.setValue(QStringLiteral("JSFSMC"), method.value(QStringLiteral("MC")));
    SQL_ZB.post();
    // The settlement line gets ZJE as it stands at the choice; confirm writes the final amount
    // over it.
    mirrorSettlementMethod(method, SQL_ZB.asFloat(QStringLiteral("ZJE")));
}

QString CounterReceipt::check() const {
    // Both are needed: confirm edits the first settlement row, so a method code without that row
    // is refused too.
    if (SQL_ZB.asString(QStringLiteral("JSFSBM")).isEmpty() || SQL_JS.isEmpty())
        return QStringLiteral("还没有填写[结算方式]呢！");
    const double amount = money(SQL_ZB.asFloat(QStringLiteral("ZJE")));
    // The amount is rounded before the test, so an entry that rounds to zero counts as not
    // entered.
    if (amount <= 0)
        return QStringLiteral("还没有填写[本次收款]呢！");
    if (amount > money(SQL_MX.valueAt(0, QStringLiteral("WJS")).toDouble()))
        return QStringLiteral("[本次收款]不能大于[未付金额]！");
    return {};
}

void CounterReceipt::confirm() {
    // Only a new receipt goes on, since booking one twice would add its amount to EJS twice.
    if (!isNew())
        throw DbError(QStringLiteral("该单已审核通过！"));
    const QString refusal = check();
    if (!refusal.isEmpty())
        throw DbError(refusal);
    const double amount = money(SQL_ZB.asFloat(QStringLiteral("ZJE")));
    // ZJE is final only now, so this is where the detail line (XJS) and the settlement line (JSJE)
    // are brought to the same amount.
    SQL_MX.first();
    SQL_MX.edit();
    SQL_MX.setValue(QStringLiteral("XJS"), amount);
    SQL_MX.post();
    SQL_JS.first();
    SQL_JS.edit();
    SQL_JS.setValue(QStringLiteral("JSJE"), amount);
    SQL_JS.post();
    TFormDM::SetSummaryFromBillName(QStringLiteral("SKD"), SQL_ZB,
                                    QStringLiteral("收款：") +
                                        SQL_ZB.asString(QStringLiteral("DWMC")));
    // Cleared again on success and on failure, so that a later save of this object does not book
    // by itself.
    booking_ = true;
    try {
        save();
    } catch (...) {
        booking_ = false;
        throw;
    }
    booking_ = false;
}

void CounterReceipt::writeWithBill(Connection& conn, const QString& billNo) {
    Q_UNUSED(billNo);
    if (!booking_)
        return;
    const QString saleNo = SQL_MX.valueAt(0, QStringLiteral("DJID")).toString();
    const double amount = money(SQL_ZB.asFloat(QStringLiteral("ZJE")));
    // What is stored decides: another till may have taken payment since the window opened.
    conn.lockRow(QStringLiteral("XSD_ZB"), QStringLiteral("ID"), saleNo);
    // Read after the lock. Figures read before it could be out of date, and the update below would
    // then wipe out another till's payment.
    Dataset sale(&conn);
    sale.open(QStringLiteral("select EJS,WJS from XSD_ZB where ID=?"), {saleNo});
    if (sale.isEmpty())
        throw DbError(QStringLiteral("销售单(") + saleNo + QStringLiteral(")不存在！"));
    const double open = money(sale.asFloat(QStringLiteral("WJS")));
    if (amount > open)
        throw DbError(QStringLiteral("[本次收款]不能大于[未付金额]！"));
    // With EJS 200 and WJS 300, a payment of 120 stores EJS 320 and WJS 180. Had another till
    // taken 250 first, WJS would be 50 and the 120 refused above.
    conn.exec(QStringLiteral("update XSD_ZB set EJS=?,WJS=? where ID=?"),
              {money(sale.asFloat(QStringLiteral("EJS")) + amount), money(open - amount), saleNo});
    Dataset partner(&conn);
    partner.open(QStringLiteral("select * from BM_WLDW where BM=?"),
                 {SQL_ZB.asString(QStringLiteral("DWBM"))});
    // The customer's YINSYE falls by the same amount that EJS rose.
    TFormDM::AdjustPartnerBalance(partner, QStringLiteral("YINSYE"), TFormDM::SubtractAmount,
                                  amount, TFormDM::ReadAfresh);
    partner.applyUpdates();
}
