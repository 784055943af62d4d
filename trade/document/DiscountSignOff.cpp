/*
 * Loads one saved sales bill and lets a second person approve its changed prices. The caller edits
 * the lines on the public bill, offers candidates from findSigners, has checkSigner prove login
 * and right, and passes the name it returns to sign. These steps share only the bill member, so
 * keeping their order is up to the caller.
 */
#include "trade/document/DiscountSignOff.h"

#include "shell/datamodule/DMForm.h"
#include "shell/security/LoginCheck.h"

DiscountSignOff::DiscountSignOff(Connection& conn, const QString& billNo) : bill(conn) {
    bill.load(billNo);
}

void DiscountSignOff::findSigners(Dataset& rows, const QString& text) {
    rows.open(QStringLiteral("select BM,MC,DLMC,BMBM from BM_YG where (BM=? or %1) and "
                             "BMBM=? order by BM")
                  .arg(Dialect::like(QStringLiteral("DLMC"))),
              {text, Dialect::likeValue(text, Dialect::Match::Contains),
               bill.SQL_ZB.asString(QStringLiteral("BMBM"))});
}

QString DiscountSignOff::checkSigner(const QString& code, const QString& password, QString& name) {
    if (code.trimmed().isEmpty())
        return QStringLiteral("请先填写[签单人]！");
    // The password check comes before the right check because check.user() supplies the rights and
    // the name. A Refused result brings its own message, while other failures read as a wrong
    // password.
    LoginCheck check;
    const LoginCheck::Result result = check.check(bill.connection(), code.trimmed(), password);
    if (result == LoginCheck::Refused)
        return check.message();
    if (result != LoginCheck::Accepted)
        return QStringLiteral("密码错,请重新填写！");
    if (!TFormDM::RightsContain(check.user().RightsOther, QStringLiteral("SJTZ"))) {
        const QString right = bill.connection()
                                  .scalar(QStringLiteral("select MC from GG_QX where ZJF=?"),
                                          {QStringLiteral("SJTZ")})
                                  .toString();
        return QStringLiteral("对不起，您没有[") + right +
               QStringLiteral("]！\n\n请在[系统维护->权限设置->其它]中设置！");
    }
    name = check.user().OperatorName;
    return {};
}

void DiscountSignOff::sign(const QString& signerName) {
    if (bill.isAudited())
        throw DbError(QStringLiteral("该单已审核通过，不能修改！"));
    bill.SQL_ZB.setValue(QStringLiteral("QDR"), signerName);
    // Totals are recomputed before saving so that the stored header matches the edited prices.
    bill.calcTotals();
    bill.save();
}
