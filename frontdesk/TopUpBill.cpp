/*
 * Fills in and checks a member top-up and books it on the member's balances. The amount flows from
 * the top-up type into the header and from there into the settlement line, while checkHeader()
 * renews the total HJ. applyEffects() serves audit and un-audit alike, working from JE and ZS in
 * the posted header rather than from HJ.
 */
#include "frontdesk/TopUpBill.h"

#include "frontdesk/MemberAccount.h"
#include "platform/db/DbError.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"

using DecimalRounding::money;

TopUpBill::TopUpBill(Connection& conn)
    : BusinessDocument(QStringLiteral("CZD"), conn, Tables::Settlements) {}

void TopUpBill::newBillDefaults(Dataset& header) {
    // The enabled type with the lowest code is the default; with none enabled, the type and
    // amounts are left unset.
    const QVariant first = connection().scalar(connection().dialect().limit(
        QStringLiteral("select BM from BM_CZLX where QY_FLAG='T' order by BM"), 1));
    header.setValue(QStringLiteral("BMBM"), UserDept);
    header.setValue(QStringLiteral("BMMC"), TFormDM::LookupName(QStringLiteral("BM_BM"), UserDept));
    header.setValue(QStringLiteral("JBRBM"), UserCode);
    header.setValue(QStringLiteral("JBRMC"), OperatorName);
    header.setValue(QStringLiteral("RQ"), ServerDate);
    if (first.isValid())
        applyTopUpType(first.toString());
}

void TopUpBill::applyTopUpType(const QString& typeCode) {
    Dataset type(&connection());
    type.open(QStringLiteral("select MC,CZJE,ZSJE from BM_CZLX where BM=?"), {typeCode});
    // An unknown code leaves the bill's type and amounts as they were.
    if (type.isEmpty())
        return;
    SQL_ZB.setValue(QStringLiteral("LXBM"), typeCode);
    SQL_ZB.setValue(QStringLiteral("LXMC"), type.value(QStringLiteral("MC")));
    SQL_ZB.setValue(QStringLiteral("JE"), money(type.asFloat(QStringLiteral("CZJE"))));
    SQL_ZB.setValue(QStringLiteral("ZS"), money(type.asFloat(QStringLiteral("ZSJE"))));
    // Has to follow the setting of JE, which it copies.
    copyAmountToSettlement();
}

bool TopUpBill::amountLocked() const {
    // A type giving 50 on 500 locks the amount; a type without a gift leaves it free.
    return isOpen() && SQL_ZB.asFloat(QStringLiteral("ZS")) > 0;
}

void TopUpBill::copyAmountToSettlement() {
    // JE may change before a settlement line exists, and then there is nothing to update.
    if (!SQL_JS.isOpen() || SQL_JS.isEmpty())
        return;
    SQL_JS.first();
    SQL_JS.setValue(QStringLiteral("JSJE"), SQL_ZB.value(QStringLiteral("JE")));
    SQL_JS.post();
}

TopUpBill::Check TopUpBill::checkHeader() {
    const double je = money(SQL_ZB.asFloat(QStringLiteral("JE")));
    // Computed ahead of the checks, so HJ is current even when one fails: JE 500 with ZS 50 gives
    // 550.
    SQL_ZB.setValue(QStringLiteral("HJ"), money(je + SQL_ZB.asFloat(QStringLiteral("ZS"))));
    auto empty = [this](const char* f) {
        return SQL_ZB.asString(QLatin1String(f)).trimmed().isEmpty();
    };
    if (empty("DWBM"))
        return {QStringLiteral("会员"), QStringLiteral("DWBM")};
    // Tests the rounded amount, so one that rounds to zero is refused too.
    if (je == 0)
        return {QStringLiteral("充值金额"), QStringLiteral("JE"), true};
    if (empty("JSFSBM"))
        return {QStringLiteral("结算方式"), QStringLiteral("JSFSBM")};
    if (empty("BMBM"))
        return {QStringLiteral("部门"), QStringLiteral("BMBM")};
    if (empty("JBRBM"))
        return {QStringLiteral("经办人"), QStringLiteral("JBRBM")};
    return {};
}

double TopUpBill::credited() const {
    // Reads HJ as it stands, so a change of JE or ZS shows only once HJ has been computed again.
    return money(SQL_ZB.asFloat(QStringLiteral("HJ")));
}

void TopUpBill::applyEffects(PostContext& ctx) {
    const double amount =
        money(ctx.header.asFloat(QStringLiteral("JE")) + ctx.header.asFloat(QStringLiteral("ZS")));
    Dataset member;
    // The new balances are worked out from this row and written back, so it has to be read under
    // the lock.
    MemberAccount::readLocked(member, ctx.conn, ctx.header.asString(QStringLiteral("DWBM")));
    if (member.isEmpty())
        throw DbError(QStringLiteral("该会员不存在！"));
    if (member.asInteger(QStringLiteral("DWLX")) != 3)
        throw DbError(QStringLiteral("[") + member.asString(QStringLiteral("MC")) +
                      QStringLiteral("]不是会员，不能充值！"));
    const double sign = ctx.audit ? 1.0 : -1.0;
    const double balance = money(member.asFloat(QStringLiteral("CARD_YE")) + sign * amount);
    // Un-auditing 50 with 30 left on the card would give -20 and is refused; with 80 it leaves 30.
    // An audit skips this test.
    if (!ctx.audit && balance < 0)
        throw DbError(QStringLiteral("会员卡当前余额不足，取消审核后余额将小于零！"));
    member.edit();
    member.setValue(QStringLiteral("CARD_CZ"),
                    money(member.asFloat(QStringLiteral("CARD_CZ")) + sign * amount));
    member.setValue(QStringLiteral("CARD_YE"), balance);
    member.post();
    // The amount stays positive here, as the direction comes from the add or subtract argument.
    // The change is made on the same dataset and posted after it, so one applyUpdates() writes
    // CARD_CZ, CARD_YE and YUSYE together.
    TFormDM::AdjustPartnerBalance(member, QStringLiteral("YUSYE"),
                                  ctx.audit ? TFormDM::AddAmount : TFormDM::SubtractAmount, amount,
                                  TFormDM::KeepOpen);
    member.post();
    member.applyUpdates();
}
