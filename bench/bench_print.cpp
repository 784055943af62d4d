// A sales bill of 500 lines on the shipped default layout, cut into pages and written to PDF:
// the time of one bill and the pages per second, and the page cutting alone beside it.
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/print/ReportDocument.h"
#include "platform/print/ReportLayout.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Builds one bill in a temporary database, opens its lines as a dataset and times the report
// engine over them. Both benchmarks take the same static Bill before their loops, so the inserts,
// the select and the layout load happen once and are not timed. Each iteration asks data() for
// fresh report data over that shared dataset. The first benchmark stops once the pages are cut,
// the second also writes them to PDF.
constexpr int kLines = 500;

// Members are destroyed in reverse order: the dataset goes before the connection it points to, and
// the connection before the folder holding its database file.
struct Bill {
    QTemporaryDir dir;
    Connection conn;
    Dataset lines;
    ReportLayout layout;

    Bill() {
        ConnectionParams p;
        p.dbType = 0;
        p.fileName = dir.filePath(QStringLiteral("bench.db"));
        conn.open(p);
        conn.exec(QStringLiteral(
            "create table XSD_MX(SPBM varchar(20), SPMC varchar(60), "
            "JLDW varchar(10), SL numeric(16,4), DJ numeric(16,4), JE numeric(16,4))"));
        conn.begin();
        for (int i = 1; i <= kLines; ++i)
            conn.exec(QStringLiteral("insert into XSD_MX values(?,?,?,?,?,?)"),
                      {QStringLiteral("SP%1").arg(i, 5, 10, QLatin1Char('0')),
                       QStringLiteral("树脂镜片1.60非球面 %1").arg(i), QStringLiteral("片"),
                       i % 7 + 1, 128.5, (i % 7 + 1) * 128.5});
        conn.commit();
        lines.setConnection(&conn);
        lines.open(QStringLiteral("select * from XSD_MX"));
        layout = ReportLayout::load(QStringLiteral(OPTICAL_RESOURCES_DIR "/ShareDATA/XSD1.frf"));
    }

    ReportData data() {
        ReportData d;
        d.addDataset(QStringLiteral("SQL_MX"), &lines);
        // Names starting with SQL_ZB match in any case and all get the same text; TITLE and DXJE
        // must match exactly. Any other name gives nullopt.
        d.variable = [](const QString& name) -> std::optional<QString> {
            if (name.startsWith(QLatin1String("SQL_ZB"), Qt::CaseInsensitive))
                return QStringLiteral("XS260512000001");
            if (name == QLatin1String("TITLE"))
                return QStringLiteral("明视眼镜销售出库单");
            if (name == QLatin1String("DXJE"))
                return QStringLiteral("合计：贰拾玖万元整 ￥290000.00");
            return std::nullopt;
        };
        return d;
    }
};

Bill& bill() {
    static Bill b;
    return b;
}

void BM_Prepare500Lines(benchmark::State& state) {
    Bill& b = bill();
    int pages = 0;
    for (auto _ : state)
        pages = ReportDocument::prepare(b.layout, b.data()).pageCount();
    state.counters["pages"] = pages;
}
BENCHMARK(BM_Prepare500Lines)->Unit(benchmark::kMillisecond);

void BM_Pdf500Lines(benchmark::State& state) {
    Bill& b = bill();
    const QString pdf = b.dir.filePath(QStringLiteral("bill.pdf"));
    int pages = 0;
    for (auto _ : state) {
        const ReportDocument doc = ReportDocument::prepare(b.layout, b.data());
        doc.savePdf(pdf);
        // Summed over the iterations, unlike in the benchmark above, because the rate needs all
        // pages written. The plain count is divided back: 10 iterations of 20 pages give 200,
        // reported as 20.
        pages += doc.pageCount();
    }
    state.counters["pages/s"] = benchmark::Counter(pages, benchmark::Counter::kIsRate);
    state.counters["pages"] = double(pages) / double(state.iterations());
}
BENCHMARK(BM_Pdf500Lines)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Set before the application is constructed, since Qt picks its platform plugin there. A
    // platform already named in the environment is kept; otherwise offscreen lets the run do
    // without a display.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
