/*
 * Decides what the logged-in user may do, from permission lists held as text such as 'A01','B02'.
 * The Deny methods return true to refuse; each lets an administrator through first and then asks
 * RightsContain whether the quoted code is in the list for its area. BillActions and
 * BillRightKinds supply the two halves of a bill right, a digit and a kind, which DenyBill joins
 * into one code. DeptFilter turns the department list into an SQL condition instead of a yes or
 * no.
 */
#include "shell/datamodule/DMForm.h"

#include "platform/db/SqlQuote.h"
#include "platform/ui/Prompt.h"

#include <QStringList>
#include <algorithm>

namespace {

// Character 13 twice, as the refusals have always been laid out.
const QString kTwoReturns = QStringLiteral("\r\r");

// The quotes act as delimiters in the search: 'QT_XS' is not found inside 'QT_XSMX', although the
// bare code would be.
QString quoted(const QString& code) {
    return QLatin1Char('\'') + code + QLatin1Char('\'');
}

// The codes of a permission list, without their quotes.
QStringList codesOf(const QString& rights) {
    // Tolerates blanks, missing quotes and empty entries: the text 'A01', B02,, yields A01 and
    // B02.
    QStringList out;
    const QStringList parts = rights.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString p : parts) {
        p = p.trimmed();
        // The size test keeps a lone quote from being taken as both the opening and the closing
        // one.
        if (p.size() >= 2 && p.startsWith(QLatin1Char('\'')) && p.endsWith(QLatin1Char('\'')))
            p = p.mid(1, p.size() - 2);
        if (!p.isEmpty())
            out << p;
    }
    return out;
}

// "对不起，您没有<what>！" and where the right is granted, as a warning.
void refuse(QWidget* owner, const QString& what, const QString& page) {
    Prompt::instance().message(owner,
                               QStringLiteral("对不起，您没有") + what + QStringLiteral("！") +
                                   kTwoReturns + QStringLiteral("请在[系统维护->权限设置->") +
                                   page + QStringLiteral("]中设置！"),
                               QStringLiteral("提示："), MB::OK | MB::ICONWARNING);
}

} // namespace

// The digit is the last part of a bill right's code, so renumbering an entry would make codes
// already granted stand for a different action. The second value is the key that DenyBill compares
// exactly, including case and the space in "Not OK".
const QList<TFormDM::BillAction>& TFormDM::BillActions() {
    static const QList<BillAction> actions = {
        {1, QStringLiteral("See"), QStringLiteral("查看权"), QStringLiteral("查看权")},
        {2, QStringLiteral("Add"), QStringLiteral("新增权"), QStringLiteral("新增权")},
        {3, QStringLiteral("Delete"), QStringLiteral("删除权"), QStringLiteral("删除权")},
        {4, QStringLiteral("Export"), QStringLiteral("导出权"), QStringLiteral("导出权")},
        {5, QStringLiteral("Print"), QStringLiteral("打印权"), QStringLiteral("打印权")},
        {6, QStringLiteral("OK"), QStringLiteral("审核权"), QStringLiteral("审核权")},
        {7, QStringLiteral("Not OK"), QStringLiteral("反审权(取消审核权)"),
         QStringLiteral("反审权")},
    };
    return actions;
}

const QList<TFormDM::RightCode>& TFormDM::PosFunctionCodes() {
    static const QList<RightCode> codes = {
        {QStringLiteral("QT_XS"), QStringLiteral("前台销售")},
        {QStringLiteral("QT_TH"), QStringLiteral("前台退货")},
        {QStringLiteral("QT_JB"), QStringLiteral("前台交班")},
        {QStringLiteral("QT_XSMX"), QStringLiteral("销售明细")},
        {QStringLiteral("QT_HYGL"), QStringLiteral("会员管理")},
        {QStringLiteral("QT_XGMM"), QStringLiteral("修改密码")},
        {QStringLiteral("QT_SCXZ"), QStringLiteral("上传下载")},
        {QStringLiteral("QT_CSPZ"), QStringLiteral("参数配置")},
    };
    return codes;
}

// Rows are taken in ID order and the first one for a code supplies its name; later rows with the
// same code are dropped. DenyBill cuts at the first underscore as well, so both arrive at the same
// kind.
QList<TFormDM::RightCode> TFormDM::BillRightKinds() {
    QList<RightCode> out;
    auto listed = [&out](const QString& code) {
        return std::any_of(out.begin(), out.end(),
                           [&](const RightCode& k) { return k.code == code; });
    };
    QSqlQuery q = Instance().MainConnection.exec(
        QStringLiteral("select TableName,BillName from GG_TB_ZB order by ID"));
    while (q.next()) {
        const QString bill = q.value(1).toString();
        // The kind is the table name before its "_ZB": the opening-stock bill "QCKCD_ZB" is
        // checked as "QCKCD", not "QCK".
        const QString code = q.value(0).toString().section(QLatin1Char('_'), 0, 0);
        if (!bill.isEmpty() && !listed(code))
            out.push_back({code, bill});
    }
    const RightCode fixed[] = {{QStringLiteral("QCKCD"), QStringLiteral("期初库存单")},
                               {QStringLiteral("QCWLD"), QStringLiteral("期初往来单")},
                               {QStringLiteral("QCKMD"), QStringLiteral("期初科目单")},
                               {QStringLiteral("JZPZ"), QStringLiteral("记帐凭证(单)")}};
    // The fixed kinds only fill gaps, so a name from the table wins over the one written here.
    for (const RightCode& k : fixed)
        if (!listed(k.code))
            out.push_back(k);
    return out;
}

// Searches the raw text, so an entry counts only when it is quoted with no blanks inside the
// quotes, which is stricter than codesOf. An empty code is refused up front because its quoted
// form could match an empty entry.
bool TFormDM::RightsContain(const QString& rights, const QString& code) {
    return !code.isEmpty() && rights.contains(quoted(code));
}

QStringList TFormDM::RightsCodes(const QString& rights) {
    return codesOf(rights);
}

// The reverse of RightsCodes: A01 and B02 become 'A01','B02', the form RightsContain searches.
QString TFormDM::JoinRights(const QStringList& codes) {
    QStringList out;
    for (const QString& c : codes)
        out << quoted(c);
    return out.join(QLatin1Char(','));
}

bool TFormDM::DenyMenu(const QString& itemName) {
    if (IsAdministrator(LoginName))
        return false;
    return !RightsContain(RightsMenu, itemName);
}

bool TFormDM::DenyDept(const QString& deptCode) {
    if (IsAdministrator(LoginName))
        return false;
    return !RightsContain(RightsDept, deptCode);
}

bool TFormDM::DenyOther(QWidget* owner, const QString& code, bool showMessage) {
    if (IsAdministrator(LoginName))
        return false;
    if (RightsContain(RightsOther, code))
        return false;
    // The message is optional, but the answer is not: without an owner or with showMessage off the
    // method still returns true.
    if (owner && showMessage) {
        QString name;
        if (FormDM) {
            // The name only decorates the message. If the query fails the error is dropped and the
            // refusal appears with empty brackets, so a database problem cannot turn into a
            // granted right or an exception here.
            try {
                Dataset q(&FormDM->MainConnection);
                q.open(QStringLiteral("select MC from GG_QX where ZJF=?"), {code});
                if (!q.isEmpty())
                    name = q.asString(QStringLiteral("MC"));
            } catch (const DbError&) {
            }
        }
        refuse(owner, QStringLiteral("[") + name + QLatin1Char(']'), QStringLiteral("其它"));
    }
    return true;
}

bool TFormDM::DenyBill(const QString& billKind, const QString& action) {
    if (IsAdministrator(LoginName))
        return false;
    // A table name and a bare kind are both accepted: QCKCD_ZB and QCKCD each give QCKCD, and with
    // the action Delete the code looked up is QCKCD3.
    const int cut = billKind.indexOf(QLatin1Char('_'));
    const QString kind = cut >= 0 ? billKind.left(cut) : billKind;
    const BillAction* found = nullptr;
    for (const BillAction& a : BillActions())
        if (a.action == action)
            found = &a;
    // An action that is not in BillActions has no digit to check, so it is refused, with its own
    // message.
    if (!found) {
        Prompt::instance().message(nullptr, QStringLiteral("权限错误！"), QStringLiteral("提示："),
                                   MB::OK | MB::ICONWARNING);
        return true;
    }
    if (RightsContain(RightsBill, kind + QString::number(found->digit)))
        return false;
    refuse(nullptr, QStringLiteral("该单据的[") + found->rightName + QLatin1Char(']'),
           QStringLiteral("单据"));
    return true;
}

// The result is appended to a statement, hence the leading blank. An administrator gets no
// condition at all. For prefix "and" and field BMBM the others get: and BMBM in ('A01','B02').
// Field and prefix are inserted as given.
QString TFormDM::DeptFilter(const QString& field, const QString& prefix) {
    if (IsAdministrator(LoginName))
        return QString();
    // The list is rebuilt from its codes, each quoted again, so a damaged list can only narrow
    // the rows, never change the statement.
    QStringList values;
    for (const QString& code : codesOf(RightsDept))
        values << sqlQuote(code);
    // An empty "in ()" is not valid SQL, and leaving the condition out would show every
    // department, so a user without departments gets one that matches no row.
    if (values.isEmpty())
        return QLatin1Char(' ') + prefix + QStringLiteral(" 1=2 ");
    return QLatin1Char(' ') + prefix + QLatin1Char(' ') + field + QStringLiteral(" in (") +
           values.join(QLatin1Char(',')) + QLatin1Char(')');
}
