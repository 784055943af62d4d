/*
 * Fills and checks a transfer that consists of a header alone. chooseAccount writes each account
 * under its own column prefix, and check reads the same prefixed columns back, so both must use
 * the same two prefixes. check does more than test: once everything passes it puts the header into
 * edit and writes the summary.
 */
#include "settlement/CashTransferBill.h"

#include "shell/datamodule/DecimalRounding.h"

CashTransferBill::CashTransferBill(Connection& conn)
    : BusinessDocument(QStringLiteral("ZZD"), conn, Tables::HeaderOnly) {}

QString CashTransferBill::sameAccountText() {
    return QStringLiteral("[付款帐户]与[收款款帐户]不能相同！");
}

void CashTransferBill::newBillDefaults(Dataset& header) {
    header.setValue(QStringLiteral("BMBM"), UserDept);
    header.setValue(QStringLiteral("JBRBM"), UserCode);
}

void CashTransferBill::chooseAccount(bool paying, const LedgerAccount& account) {
    if (!isOpen() || isAudited())
        return;
    if (SQL_ZB.state() == Dataset::Browse)
        SQL_ZB.edit();
    LedgerAccounts::put(SQL_ZB, account, paying ? QStringLiteral("ZC_") : QStringLiteral("ZR_"));
}

BillRefusal CashTransferBill::check() {
    if (!isOpen())
        return {};
    const QString paying = SQL_ZB.asString(QStringLiteral("ZC_KMBM")).trimmed();
    const QString receiving = SQL_ZB.asString(QStringLiteral("ZR_KMBM")).trimmed();
    if (paying.isEmpty())
        return BillRefusal::emptyField(QStringLiteral("付款帐户"));
    if (receiving.isEmpty())
        return BillRefusal::emptyField(QStringLiteral("收款帐户"));
    // Both codes were trimmed above, so a stray blank cannot make one account pass for two.
    if (paying == receiving)
        return BillRefusal::because(sameAccountText());
    // Rounding comes first, so a fraction too small to count as money is refused as zero.
    if (DecimalRounding::money(SQL_ZB.asFloat(QStringLiteral("JE"))) == 0)
        return BillRefusal::because(QStringLiteral("[金额]不能为零！"));
    if (SQL_ZB.asString(QStringLiteral("BMBM")).trimmed().isEmpty())
        return BillRefusal::emptyField(QStringLiteral("部门"));
    if (SQL_ZB.asString(QStringLiteral("JBRBM")).trimmed().isEmpty())
        return BillRefusal::emptyField(QStringLiteral("经办人"));
    if (SQL_ZB.state() == Dataset::Browse)
        SQL_ZB.edit();
    // The summary joins the two full names: accounts named A and B give "A=>B".
    TFormDM::SetSummaryFromBillName(kind(), SQL_ZB,
                                    SQL_ZB.asString(QStringLiteral("ZC_KMQC")) +
                                        QStringLiteral("=>") +
                                        SQL_ZB.asString(QStringLiteral("ZR_KMQC")));
    return {};
}
