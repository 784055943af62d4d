/*
 * Sets the dataset up as an updatable query for one BM_WLDW row keyed by BM, then has TFormDM read
 * it under the lock.
 */
#include "frontdesk/MemberAccount.h"

#include "shell/datamodule/DMForm.h"

namespace MemberAccount {

void readLocked(Dataset& member, Connection& conn, const QString& code) {
    member.setConnection(&conn);
    member.setSql(QStringLiteral("select * from BM_WLDW where BM=:BM"));
    member.setParam(QStringLiteral("BM"), code);
    member.setUpdateTable(QStringLiteral("BM_WLDW"));
    member.setKeyFields({QStringLiteral("BM")});
    TFormDM::ReadPartnerLocked(member);
}

} // namespace MemberAccount
