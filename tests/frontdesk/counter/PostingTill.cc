// The till of the counter crash test: a separate process that rings up and posts counter sales
// as the counter window does, and dies by SIGKILL at a chosen statement. Arguments are
// key=value pairs:
//   folder=   the program folder (Default.ini)
//   engine=   0 SQLite, 1 PostgreSQL; file= for SQLite; host= port= db= user= password=
//   first=    the first sale to ring up; count= how many
//   kill=     SIGKILL right before this statement (0: never); delay= microseconds to wait from
//             that statement before the kill, while the till goes on (0: at once)
// Sale n is member H1 buying P1, P2 and P3, remarked "收银<n>", paid by card 100, coupon Q<n>
// and cash (10 short on odd sales, so they book a receivable). A sale stored hung by an earlier
// till is recalled and posted; a posted one is skipped, as the clerk would after a restart. Prints
// "statements <n>" on success; any refusal exits with code 2 and the reason on stderr.
#include "frontdesk/counter/CounterSale.h"
#include "shell/datamodule/DMForm.h"
#include "tests/frontdesk/counter/TillEntry.h"
#include "tests/support/HelperProcess.h"
#include "trade/document/SettlementSplit.h"

#include <QCoreApplication>
#include <QHash>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {

using helper_process::refuse;
using helper_process::require;

void sell(Connection& db, const Dataset& methods, int sale) {
    const QString tag = QStringLiteral("收银%1").arg(sale);
    const QVariant stored = db.scalar(QStringLiteral("select ID from XSD_ZB where BZ=?"), {tag});
    CounterSale bill(db);
    Dataset partner(&db);
    partner.open(QStringLiteral("select * from BM_WLDW where BM=?"), {QStringLiteral("H1")});
    bill.storeCode = StoreOfDepartment(db, QStringLiteral("01"));
    const bool recalled = stored.isValid();
    if (recalled) {
        if (!bill.load(stored.toString()))
            refuse(QStringLiteral("挂单不见了：") + stored.toString());
        if (bill.isAudited())
            return;
        bill.applyPriceKind(partner);
        bill.calcTotals();
    } else {
        const QString no = TFormDM::NextBillNo(QStringLiteral("XSD"));
        if (bill.load(no))
            refuse(QStringLiteral("提议的单号已经用过：") + no);
        bill.startNew(no);
        Dataset& h = bill.SQL_ZB;
        h.setValue(QStringLiteral("BMBM"), QStringLiteral("01"));
        h.setValue(QStringLiteral("DWBM"), QStringLiteral("H1"));
        h.setValue(QStringLiteral("DWMC"), partner.value(QStringLiteral("MC")));
        h.setValue(QStringLiteral("JBRBM"), UserCode);
        h.setValue(QStringLiteral("BZ"), tag);
        bill.applyPriceKind(partner);
        for (const char* code : {"P1", "P2", "P3"})
            enterProductAtTill(bill, QLatin1String(code));
    }

    // "落单": header and line checks, the split, the save, then the posting.
    if (!bill.checkHeader().isEmpty())
        refuse(QStringLiteral("表头没有填全"));
    require(bill.checkLines(), "lines");
    SettlementSplit::CouponOptions coupons;
    coupons.DJQ_QY = true;
    coupons.DJQ_MZJE = 100;
    coupons.DJQ_DKJE = 20;
    SettlementSplit split(db, bill.SQL_ZB, bill.SQL_JS, methods, &coupons);
    split.member = bill.member;
    split.remainingPoints = partner.asFloat(QStringLiteral("SYJF"));
    split.show();
    if (!recalled) {
        require(split.enterReceived(split.lineOfKind(2), 100), "card");
        bool ok = false;
        require(split.addCoupon(QStringLiteral("Q%1").arg(sale), ok), "coupon");
        // Odd sales leave 10 owing, which this operator may allow; even ones take change.
        const double rest = bill.SQL_ZB.asFloat(QStringLiteral("WJS"));
        require(split.enterReceived(split.lineOfKind(0), sale % 2 ? rest - 10 : rest + 20), "cash");
    }
    require(split.confirm(), "split");
    require(bill.checks(true).message, "settlement");
    bill.save();
    // "有欠款，您确信要落单吗？" answered Yes.
    if (bill.arrears(!TFormDM::DenyOther(nullptr, QStringLiteral("POS_AllowArrears"), false)) ==
        CounterSale::Arrears::Refused)
        refuse(QStringLiteral("有欠款，不能销售！！"));
    require(bill.checkMemberCard().refusal, "card check");
    bill.audit();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QHash<QString, QString> arg = helper_process::arguments(app.arguments());
    const int first = arg.value(QStringLiteral("first")).toInt();
    const int count = arg.value(QStringLiteral("count")).toInt();
    const int killAt = arg.value(QStringLiteral("kill")).toInt();
    const int delay = arg.value(QStringLiteral("delay")).toInt();
    try {
        Connection& db = helper_process::loginAsAdministrator(arg);
        TFormDM::GetServerDate();
        if (!TFormDM::LoadOptions())
            refuse(QStringLiteral("选项读不出来"));
        Dataset methods(&db);
        methods.open(QStringLiteral("select * from BM_JSFS where QY_FLAG='T' order by BM"));

        db.onStatement([killAt, delay](int n) {
            if (n != killAt)
                return;
            if (delay <= 0)
                ::kill(::getpid(), SIGKILL);
            // Somewhere inside this statement or a later one.
            std::thread([delay] {
                std::this_thread::sleep_for(std::chrono::microseconds(delay));
                ::kill(::getpid(), SIGKILL);
            }).detach();
        });
        for (int sale = first; sale < first + count; ++sale)
            sell(db, methods, sale);
        std::printf("statements %d\n", db.statementCount());
        std::fflush(stdout);
        db.onStatement({});
    } catch (const DbError& e) {
        refuse(e.text());
    }
    // The delayed kill may still be pending: end without waiting for it.
    std::_Exit(0);
}
