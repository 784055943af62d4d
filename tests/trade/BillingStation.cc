// A workstation of the concurrent billing test: a separate process that, under the login every
// station shares (operator 000, the same station code), enters, saves and audits bills as the
// windows do, at the same moment as the others. Arguments are key=value pairs:
//   folder=   the program folder (Default.ini)
//   engine=   0 SQLite, 1 PostgreSQL; file= for SQLite; host= port= db= user= password=
//   station=  this station's number; bills= how many rounds; day= the server date (yyyy-MM-dd)
//   ready=    a file made once connected; go= a file waited for before the first bill
// Round n makes a purchase receipt, a counter sale left 10 owing and the counter receipt that
// pays it, each tagged "D<day>S<station>N<n>" in BZ and on every line (DEF1, the receipt's line
// BZ). Rounds alternate the two ways a window starts a bill: "新增" (a blank bill under the
// proposed number) and a number typed into the box (loaded, and started when nothing is stored
// under it). Prints the numbers saved; any refusal exits with code 2 and the reason on stderr.
#include "frontdesk/counter/CounterReceipt.h"
#include "frontdesk/counter/CounterSale.h"
#include "shell/datamodule/DMForm.h"
#include "tests/frontdesk/counter/TillEntry.h"
#include "tests/support/HelperProcess.h"
#include "trade/document/PurchaseReceipt.h"
#include "trade/document/SettlementSplit.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

using helper_process::refuse;
using helper_process::require;

const char* const kProducts[] = {"P1", "P2", "P3"};

// The products of a bill: count of them, starting at a rotating one.
QStringList productsOf(int from, int count) {
    QStringList out;
    for (int k = 0; k < count; ++k)
        out << QLatin1String(kProducts[(from + k) % 3]);
    return out;
}

// A new bill the way the window starts one: "新增" starts a blank bill under the proposal; a
// typed number is loaded and, when nothing is stored under it, started as a new bill.
void startBill(BusinessDocument& bill, bool typed) {
    const QString no = TFormDM::NextBillNo(bill.kind());
    if (typed && bill.load(no)) {
        // Another station took the number meanwhile: the clerk presses "新增" instead.
        bill.close();
        typed = false;
    }
    bill.startNew(no);
    if (!bill.SQL_MX.isEmpty() || (bill.settles() && !bill.SQL_JS.isEmpty()))
        refuse(QStringLiteral("新单据带着别人的明细：") + no);
}

QString receipt(Connection& db, const QString& tag, int from, int count, bool typed) {
    PurchaseReceipt bill(db);
    startBill(bill, typed);
    Dataset& h = bill.SQL_ZB;
    h.setValue(QStringLiteral("RQ"), ServerDate);
    h.setValue(QStringLiteral("BMBM"), QStringLiteral("01"));
    h.setValue(QStringLiteral("DWBM"), QStringLiteral("G1"));
    h.setValue(QStringLiteral("DWMC"), QStringLiteral("明光镜片厂"));
    h.setValue(QStringLiteral("JBRBM"), UserCode);
    h.setValue(QStringLiteral("BZ"), tag);
    double total = 0;
    int k = 0;
    for (const QString& product : productsOf(from, count)) {
        ++k;
        const double price = 10 + k;
        bill.SQL_MX.append();
        bill.SQL_MX.setValue(QStringLiteral("SPBM"), product);
        bill.SQL_MX.setValue(QStringLiteral("SPMC"), product);
        bill.SQL_MX.setValue(QStringLiteral("SL"), k);
        bill.SQL_MX.setValue(QStringLiteral("DJ"), price);
        bill.SQL_MX.setValue(QStringLiteral("JE"), k * price);
        bill.SQL_MX.setValue(QStringLiteral("HJ"), k * price);
        bill.SQL_MX.setValue(QStringLiteral("DEF1"), tag);
        bill.SQL_MX.post();
        total += k * price;
    }
    if (bill.normaliseLines() != 0)
        refuse(QStringLiteral("入库单的数量没有填写"));
    h.setValue(QStringLiteral("ZHJ"), total);
    h.setValue(QStringLiteral("XJS"), 0);
    bill.settleTotals();
    bill.save();
    bill.audit();
    return bill.billNo();
}

QString sale(Connection& db, const Dataset& methods, const QString& tag, int from, int count,
             bool typed) {
    CounterSale bill(db);
    Dataset partner(&db);
    partner.open(QStringLiteral("select * from BM_WLDW where BM=?"), {QStringLiteral("K1")});
    bill.storeCode = StoreOfDepartment(db, QStringLiteral("01"));
    startBill(bill, typed);
    Dataset& h = bill.SQL_ZB;
    h.setValue(QStringLiteral("BMBM"), QStringLiteral("01"));
    h.setValue(QStringLiteral("DWBM"), QStringLiteral("K1"));
    h.setValue(QStringLiteral("DWMC"), partner.value(QStringLiteral("MC")));
    h.setValue(QStringLiteral("JBRBM"), UserCode);
    h.setValue(QStringLiteral("BZ"), tag);
    bill.applyPriceKind(partner);
    for (const QString& product : productsOf(from, count)) {
        enterProductAtTill(bill, product);
        bill.SQL_MX.edit();
        bill.SQL_MX.setValue(QStringLiteral("DEF1"), tag);
        bill.SQL_MX.post();
    }
    if (!bill.checkHeader().isEmpty())
        refuse(QStringLiteral("表头没有填全"));
    require(bill.checkLines(), "lines");
    SettlementSplit split(db, bill.SQL_ZB, bill.SQL_JS, methods);
    split.show();
    // 10 stays owing, paid later by the counter receipt.
    require(
        split.enterReceived(split.lineOfKind(0), bill.SQL_ZB.asFloat(QStringLiteral("WJS")) - 10),
        "cash");
    require(split.confirm(), "split");
    require(bill.checks(true).message, "settlement");
    bill.save();
    if (bill.arrears(!TFormDM::DenyOther(nullptr, QStringLiteral("POS_AllowArrears"), false)) ==
        CounterSale::Arrears::Refused)
        refuse(QStringLiteral("有欠款，不能销售！！"));
    bill.audit();
    return bill.billNo();
}

QString payRest(Connection& db, const QString& saleNo, const QString& tag) {
    CounterReceipt bill(db);
    if (!bill.startForSale(TFormDM::NextBillNo(QStringLiteral("SKD")), saleNo))
        refuse(QStringLiteral("销售单不见了：") + saleNo);
    if (bill.SQL_MX.recordCount() != 1 || !bill.SQL_JS.isEmpty())
        refuse(QStringLiteral("新收款单带着别人的明细：") + bill.billNo());
    Dataset methods(&db);
    methods.open(CounterReceipt::methodsSql());
    if (!methods.locate(QStringLiteral("BM"), QStringLiteral("01")))
        refuse(QStringLiteral("没有现金结算方式"));
    bill.chooseMethod(methods);
    bill.SQL_ZB.setValue(QStringLiteral("BZ"), tag);
    bill.SQL_ZB.post();
    require(bill.check(), "receipt");
    bill.confirm();
    return bill.billNo();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QHash<QString, QString> arg = helper_process::arguments(app.arguments());
    const int station = arg.value(QStringLiteral("station")).toInt();
    const int bills = arg.value(QStringLiteral("bills")).toInt();
    const QDate day = QDate::fromString(arg.value(QStringLiteral("day")), Qt::ISODate);
    try {
        Connection& db = helper_process::loginAsAdministrator(arg);
        db.dialect().setFixedClock(QDateTime(day, QTime(9, 0)));
        TFormDM::GetServerDate();
        if (!TFormDM::LoadOptions())
            refuse(QStringLiteral("选项读不出来"));
        Dataset methods(&db);
        methods.open(QStringLiteral("select * from BM_JSFS where QY_FLAG='T' order by BM"));

        QFile ready(arg.value(QStringLiteral("ready")));
        if (!ready.open(QIODevice::WriteOnly))
            refuse(QStringLiteral("cannot write ") + ready.fileName());
        ready.close();
        for (int waited = 0; !QFile::exists(arg.value(QStringLiteral("go"))); ++waited) {
            if (waited == 60000)
                refuse(QStringLiteral("no go"));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }

        for (int n = 1; n <= bills; ++n) {
            const QString tag = QStringLiteral("D%1S%2N%3")
                                    .arg(day.toString(QStringLiteral("MMdd")))
                                    .arg(station)
                                    .arg(n);
            const bool typed = n % 2 == 0;
            const int from = station + n;
            const QString in = receipt(db, tag, from, 1 + from % 3, typed);
            const QString sold = sale(db, methods, tag, from + 1, 1 + (from + 1) % 3, typed);
            const QString paid = payRest(db, sold, tag);
            std::printf("%s %s %s %s\n", tag.toUtf8().constData(), in.toUtf8().constData(),
                        sold.toUtf8().constData(), paid.toUtf8().constData());
        }
        std::fflush(stdout);
    } catch (const DbError& e) {
        refuse(e.text());
    }
    std::_Exit(0);
}
