/*
 * Decides whether a member may be deleted by testing the right first, then the stored balances,
 * then use of the code elsewhere. The first test that fails ends the search and returns true.
 */
#include "posapp/PosMembers.h"

#include "platform/db/Connection.h"
#include "platform/ui/Prompt.h"
#include "shell/business/BLL_1.h"
#include "shell/datamodule/DMForm.h"

#include <QSqlQuery>

namespace PosMembers {

bool refuseDelete(QWidget* owner, Connection& db, const QString& code) {
    if (TFormDM::DenyOther(owner, QStringLiteral("HY_Delete")))
        return true;
    QSqlQuery q =
        db.exec(QStringLiteral("select YUSYE,YUFYE,YINSYE,YINFYE from BM_WLDW where BM=?"), {code});
    // With no stored row the balance test is skipped and CodeInUse alone decides.
    if (q.next()) {
        // Each balance on its own: amounts that cancel out still belong to someone.
        for (int i = 0; i < 4; ++i) {
            // A null balance reads as 0 and passes. Rounding comes before the comparison so that a
            // tiny floating-point remainder does not count as money.
            if (TFormDM::RoundTo(2, QString(), q.value(i).toDouble()) == 0)
                continue;
            Prompt::instance().message(owner,
                                       QStringLiteral("当前行VIP会员往来金额不为零，不能删除！"),
                                       QStringLiteral("提示："), MB::OK | MB::ICONWARNING);
            return true;
        }
    }
    return CodeInUse(QStringLiteral("DWBM"), code, QStringLiteral("VIP会员"));
}

} // namespace PosMembers
