/*
 * Checks how documents and base tables travel between a store's account set and a head office's,
 * by exchange file, by direct upload and by download, and how the head office connection settings
 * are judged. Rows are put in with plain SQL on one side, moved by the code under test, and read
 * back on the other side. Two loops arm a fault at statement k, raise k until the operation gets
 * through, and check after each failure that no table is half written. The exchange tests run once
 * per engine pair; the HeadOfficeConnect tests need no account sets.
 */
#include "maintenance/HeadOfficeConnect.h"
#include "shell/business/MD5Text.h"
#include "tests/maintenance/ExchangeFixture.h"
#include "tests/support/Concurrently.h"
#include "tests/support/FaultInjection.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>

namespace {

using V = QVariantMap;

// Adds sample documents and refusal helpers to the two account sets of ExchangeFixture. Both sets
// tick XSD_ZB alone, so a test that needs base tables has to tick them itself.
class ExchangeFileTest : public ExchangeFixture {
protected:
    void SetUp() override {
        ExchangeFixture::SetUp();
        // A skip in the base SetUp returns from that function only. Without this check
        // tick(store()) would go through a store_ that was never created.
        if (IsSkipped())
            return;
        // The store's ticks choose what exportStore and the direct uploads carry, head office's
        // ticks choose what receive posts, so both sets need the table ticked.
        tick(store(), {QStringLiteral("XSD_ZB")});
        tick(ho(), {QStringLiteral("XSD_ZB")});
    }
    // Writes a header and one line of quantity 1 at cost 10. The stock totals below rest on this:
    // n sales must move product P1 in department 01 by -n pieces and -10n in value. XJS stays 0
    // while yjs varies.
    void sale(Connection& c, const QString& id, int daysBack = 0, double yjs = 100) {
        put(c, "XSD_ZB",
            V{{"ID", id},
              {"RQ", at(daysBack)},
              {"BMBM", "01"},
              {"YJS", yjs},
              {"XJS", 0},
              {"SH", "T"}});
        // Exactly one line per header, so the tests can compare the row counts of XSD_MX and
        // XSD_ZB directly.
        put(c, "XSD_MX", V{{"ID", id}, {"XH", 1}, {"SPBM", "P1"}, {"SL", 1}, {"XSCB", 10}});
    }
    // The age in days is what matters here: the download and the base data file take adjustments
    // up to 7 days old and leave out those of 8.
    void priceAdjustment(Connection& c, const QString& id, int daysBack) {
        put(c, "TJD_ZB", V{{"ID", id}, {"RQ", at(daysBack)}, {"BMBM", "01"}, {"SH", "T"}});
        put(c, "TJD_MX", V{{"ID", id}, {"XH", 1}, {"SPBM", "P1"}, {"LSJ", 12}});
    }
    // Hashes the whole file, so a change of a single byte shows. A file that cannot be opened
    // gives an empty array, which differs from any real SHA-256 digest.
    static QByteArray digest(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly)
                   ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                   : QByteArray();
    }
    // Turns a refusal into its text so that it can be compared. An empty result means the action
    // went through; exceptions other than DbError pass on and fail the test.
    QString refusalOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const DbError& e) {
            return e.text();
        }
        return QString();
    }
};

// Three exports are refused at different points: no path, a path in a folder that does not exist,
// and a table that cannot be created once the export is under way. After all of them the earlier
// file must be byte for byte the same.
TEST_P(ExchangeFileTest, ExportRefusalsLeaveThePreviousFile) {
    sale(store(), "S1");
    exportStore();
    const QByteArray before = digest(storeFile());
    const auto tables = ExchangeTables::tickedBusiness(store());
    EXPECT_EQ(refusalOf([&] {
                  ExchangeExport::storeData(store(), QString(), tables, today_, today_, true, 1,
                                            {});
              }),
              QStringLiteral("[导出数据文件]还没有填写！"));
    // The folder "nowhere" is never made, and the refusal must name that folder, not the file in
    // it.
    const QString missing = store_->folder().file(QStringLiteral("nowhere/x.mdb"));
    EXPECT_EQ(refusalOf([&] {
                  ExchangeExport::storeData(store(), missing, tables, today_, today_, true, 1, {});
              }),
              QStringLiteral("导出数据文件位置[") +
                  store_->folder().file(QStringLiteral("nowhere")) +
                  QStringLiteral("]不存在。请重新设置！"));
    // A table whose dictionary has no key cannot be created; the export stops.
    store().run(QStringLiteral("update GG_TB_MX set AllowNull='T' where TableName='XSD_ZB'"));
    EXPECT_TRUE(
        refusalOf([&] { exportStore(); }).startsWith(QStringLiteral("创建XSD_ZB失败！原因：")));
    EXPECT_EQ(digest(storeFile()), before);
    // The refused export must not leave its partial file beside the real one either.
    EXPECT_FALSE(QFile::exists(storeFile() + QStringLiteral(".partial")));
}

TEST_P(ExchangeFileTest, AChangedOrForeignFileIsRefusedBeforeAnythingIsPosted) {
    sale(store(), "S1");
    // Each statement spoils the file in one way: values changed in a header or a line, a line
    // removed or added, a table or column that no longer fits, and a manifest that is altered or
    // gone.
    const char* damages[] = {
        "update XSD_ZB set YJS=1",
        "update XSD_MX set SL=5",
        "delete from XSD_MX",
        "insert into XSD_MX(ID,XH,SPBM,SL) values('S1',2,'P9',1)",
        "drop table XSD_JS",
        "alter table XSD_ZB add column EXTRA varchar(5)",
        "update JK_MANIFEST set EXPORTED='2000-01-01 00:00:00'",
        "update JK_MANIFEST set KIND='BaseData'",
        "drop table JK_MANIFEST",
    };
    for (const char* damage : damages) {
        // A fresh export for every round, so that each damage is judged alone and not on top of
        // the one before.
        exportStore();
        {
            // The inner scope ends this connection before openChecked reads the file.
            Connection raw;
            raw.open(ConnectionParams{0, storeFile()});
            raw.exec(QString::fromLatin1(damage));
        }
        Connection file;
        EXPECT_EQ(refusalOf([&] {
                      ExchangeFile::openChecked(file, storeFile(), ExchangeFile::StoreData);
                  }),
                  ExchangeFile::invalidFileText())
            << damage;
        // openChecked runs before any posting, so a refused file has to leave head office empty.
        EXPECT_EQ(count(ho(), "select count(*) from XSD_ZB"), 0);
    }
    exportStore();
    Connection file;
    // This file is undamaged but of the other kind: a store file opened as base data is refused
    // with the same text as a spoiled one.
    EXPECT_EQ(
        refusalOf([&] { ExchangeFile::openChecked(file, storeFile(), ExchangeFile::BaseData); }),
        ExchangeFile::invalidFileText());
    EXPECT_EQ(refusalOf([&] {
                  // No file of this name was ever written; a missing file also gets the common
                  // text.
                  ExchangeFile::openChecked(file, storeFile() + QStringLiteral("x"),
                                            ExchangeFile::StoreData);
              }),
              ExchangeFile::invalidFileText());
}

TEST_P(ExchangeFileTest, TheFractionTakesTheFirstHeadersByDateAndNumber) {
    // The sales go in from S7 down to S1 and share one date and time, so an export that followed
    // insertion order would pick S7, S6 and S5.
    for (int i = 7; i >= 1; --i)
        sale(store(), QStringLiteral("S%1").arg(i));
    // 7 headers times 0.5 is 3.5, cut to 3, hence S1, S2 and S3.
    exportStore(true, 0.5);
    {
        // The file carries the lines of the chosen headers only.
        Connection file;
        ExchangeFile::openChecked(file, storeFile(), ExchangeFile::StoreData);
        EXPECT_EQ(rowsOf(file, {"select ID from XSD_MX order by ID"}),
                  (QStringList{"S1", "S2", "S3"}));
    }
    receive();
    EXPECT_EQ(rowsOf(ho(), {"select ID from XSD_ZB order by ID"}), (QStringList{"S1", "S2", "S3"}));
    EXPECT_EQ(count(ho(), "select count(*) from XSD_MX"), 3);
    // Only headers are deleted, so the lines of S1 to S6 stay behind in the store without one. A
    // single header, S7, is left for the next export.
    store().run(QStringLiteral("delete from XSD_ZB where ID<>'S7'"));
    // One header times 0.5 cuts to 0, yet S7 must still reach head office: a count of 0 does not
    // mean an empty export.
    exportStore(true, 0.5); // Trunc(0.5) is 0: the header goes
    receive();
    EXPECT_EQ(count(ho(), "select count(*) from XSD_ZB where ID='S7'"), 1);
}

// Runs the export of a second sale under injected faults. The state handed to failEachStatement is
// the digest of the file, so the old file is what has to survive.
TEST_P(ExchangeFileTest, AFailedExportLeavesTheOldFileAsItWas) {
    sale(store(), "S1");
    exportStore();
    const QByteArray before = digest(storeFile());
    sale(store(), "S2");
    const int runs = failEachStatement(
        store(), [&] { exportStore(); },
        [&] { return QStringList{QString::fromLatin1(digest(storeFile()).toHex())}; });
    EXPECT_GT(runs, 3);
    // A different digest shows that an export finally got through and replaced the file; the
    // receive then proves that it holds both sales.
    EXPECT_NE(digest(storeFile()), before);
    receive();
    EXPECT_EQ(count(ho(), "select count(*) from XSD_ZB"), 2);
}

// Takes a receive without faults as the reference, then repeats it from empty tables with a fault
// at statement 1, 2, 3 and so on.
TEST_P(ExchangeFileTest, AFailureAtAnyStatementOfAReceiveLeavesWholeTables) {
    for (const char* id : {"S1", "S2"})
        sale(store(), id);
    // A partner and a card dated today give the receive more tables to write than the sales alone,
    // and so more places to fail.
    put(store(), "BM_WLDW", V{{"BM", "N1"}, {"MC", "李四"}, {"DJRQ", today_}});
    put(store(), "HY_CARD", V{{"CARD", "K1"}, {"KHBM", "N1"}, {"FKRQ", today_}});
    exportStore();
    // The snapshot covers documents, partner, card and stock. The sales tables are sorted by ID,
    // so that row order cannot make two equal states differ.
    auto rows = [&] {
        return rowsOf(ho(),
                      {"select * from XSD_ZB order by ID", "select * from XSD_MX order by ID",
                       "select * from BM_WLDW", "select * from HY_CARD", "select * from KC_KCDTB"});
    };
    const QStringList before = rows();
    receive();
    const QStringList expected = rows();
    auto reset = [&] {
        for (const char* t : {"XSD_ZB", "XSD_MX", "BM_WLDW", "HY_CARD", "KC_KCDTB"})
            ho().run(QStringLiteral("delete from %1").arg(QLatin1String(t)));
    };
    // The reference run has filled head office, so it is emptied before the first fault is armed.
    reset();
    int k = 1;
    for (;; ++k) {
        ho().failAtStatement(k);
        bool failed = false;
        try {
            receive();
        } catch (const DbError&) {
            failed = true;
        }
        // The fault is disarmed before the checks, because they read through the same connection
        // and would otherwise be able to hit it.
        ho().failAtStatement(0);
        if (!failed)
            break;
        const QStringList now = rows();
        const int sales = count(ho(), "select count(*) from XSD_ZB");
        // Both headers or neither: a count of 1 would mean that the table was committed halfway.
        EXPECT_TRUE(sales == 0 || sales == 2) << k;
        // With one line per sale, equal counts mean that no header arrived without its line.
        EXPECT_EQ(count(ho(), "select count(*) from XSD_MX"), sales) << k;
        // Receiving the same file again after the failure must complete the work without doubling
        // what was already posted, stock included.
        receive();
        EXPECT_EQ(rows(), expected) << k;
        reset();
        // An ASSERT, since a reset that left rows behind would give every later round a wrong
        // starting point.
        ASSERT_EQ(rows(), before);
    }
    // k is the first round without a failure, so this demands that at least statements 1 to 5 were
    // each made to fail.
    EXPECT_GT(k, 5);
}

// Two workers post the same 20 sales of the same day at once. Each document, the partner and the
// card must arrive once, whichever worker gets there first.
TEST_P(ExchangeFileTest, TwoUploadsOfOneRangeAtOncePostEachDocumentOnce) {
    for (int i = 1; i <= 20; ++i)
        sale(store(), QStringLiteral("S%1").arg(i));
    put(store(), "BM_WLDW", V{{"BM", "N1"}, {"MC", "李四"}, {"DJRQ", today_}});
    put(store(), "HY_CARD", V{{"CARD", "K1"}, {"KHBM", "N1"}, {"FKRQ", today_}});
    // Parameters, tables, options and date are copied out here, so that the workers share plain
    // values and not the fixture's connections.
    const ConnectionParams storeAt = storeParams();
    const ConnectionParams officeAt = officeParams();
    const QList<ExchangeTable> tables = ExchangeTables::tickedBusiness(store());
    const LoginOptions options = TFormDM::options;
    const QDate day = today_;
    const QStringList errors = runConcurrently(2, [&](int) {
        // Each worker opens its own pair of connections, as a Qt database connection may only be
        // used in the thread that created it.
        Connection source, target;
        source.open(storeAt);
        target.open(officeAt);
        ExchangePosting::post(ExchangePosting::Source{&source, nullptr, day, day}, target, tables,
                              true, options, {});
    });
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(count(ho(), "select count(*) from XSD_ZB"), 20);
    EXPECT_EQ(count(ho(), "select count(*) from XSD_MX"), 20);
    // 20 sales of 1 piece at cost 10 give -20 and -200; sales posted twice would show as -40 and
    // -400.
    EXPECT_EQ(nums(ho(), "select KCSL,KCJE from KC_KCDTB where BMBM='01' and SPBM='P1'"),
              (QList<double>{-20, -200}));
    EXPECT_EQ(count(ho(), "select count(*) from BM_WLDW where BM='N1'"), 1);
    EXPECT_EQ(count(ho(), "select count(*) from HY_CARD where CARD='K1'"), 1);
}

// Head office receives two store files while a third store uploads straight into it, all on
// the same product and member: every stock row and balance ends at the sum of the effects.
TEST_P(ExchangeFileTest, ReceivesAndAnUploadAtOnceSumUp) {
    // All balances of the member start at 0, so the final figures are the sum of the three
    // transfers and nothing else.
    put(ho(), "BM_WLDW",
        V{{"BM", "C1"},
          {"MC", "会员"},
          {"DWLX", 3},
          {"YINSYE", 0},
          {"YUSYE", 0},
          {"YINFYE", 0},
          {"YUFYE", 0},
          {"WLYE", 0},
          {"LJXF", 0},
          {"LJJF", 0}});
    const QString files[] = {store_->folder().file(QStringLiteral("Backup/A.mdb")),
                             store_->folder().file(QStringLiteral("Backup/B.mdb"))};
    // One store plays three in turn: A0 to A9 go into the first file, B0 to B9 into the second,
    // and C0 to C9 stay in the store for the direct upload.
    for (int f = 0; f < 3; ++f) {
        // Clearing the previous round's sales keeps the sets apart; otherwise the second file
        // would carry the A documents as well.
        store().run(QStringLiteral("delete from XSD_ZB"));
        store().run(QStringLiteral("delete from XSD_MX"));
        for (int i = 0; i < 10; ++i) {
            const QString id = QStringLiteral("%1%2").arg(QChar(u'A' + f)).arg(i);
            sale(store(), id, 0, 30);
            store().run(QStringLiteral("update XSD_ZB set DWBM='C1' where ID=?"), {id});
        }
        if (f < 2)
            ExchangeExport::storeData(store(), files[f], ExchangeTables::tickedBusiness(store()),
                                      today_, today_, false, 1, {});
    }
    const ConnectionParams storeAt = storeParams();
    const ConnectionParams officeAt = officeParams();
    const QList<ExchangeTable> tables = ExchangeTables::tickedBusiness(store());
    const LoginOptions options = TFormDM::options;
    const QDate day = today_;
    const QStringList errors = runConcurrently(3, [&](int n) {
        Connection source, target;
        target.open(officeAt);
        // Workers 0 and 1 post from a checked file with its manifest and no dates. Worker 2 posts
        // from the live store with no manifest, so it gives the date range itself.
        if (n < 2) {
            const ExchangeFile::Manifest m =
                ExchangeFile::openChecked(source, files[n], ExchangeFile::StoreData);
            ExchangePosting::post(ExchangePosting::Source{&source, &m, {}, {}}, target, tables,
                                  false, options, {});
        } else {
            source.open(storeAt);
            ExchangePosting::post(ExchangePosting::Source{&source, nullptr, day, day}, target,
                                  tables, false, options, {});
        }
    });
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(count(ho(), "select count(*) from XSD_ZB"), 30);
    // 30 sales of 1 piece at cost 10. A lost update between the workers would leave a smaller
    // movement than -30 and -300.
    EXPECT_EQ(nums(ho(), "select KCSL,KCJE from KC_KCDTB where BMBM='01' and SPBM='P1'"),
              (QList<double>{-30, -300}));
    // 30 sales of 30 each make 900 in all three columns.
    EXPECT_EQ(nums(ho(), "select YINSYE,WLYE,LJXF from BM_WLDW where BM='C1'"),
              (QList<double>{900, 900, 900}));
}

TEST_P(ExchangeFileTest, TheDownloadReplacesTablesAndAddsRecentPriceAdjustments) {
    tick(store(), {QStringLiteral("BM_SPLB"), QStringLiteral("KC_KCDTB")});
    put(ho(), "KC_KCDTB", V{{"BMBM", "01"}, {"SPBM", "P1"}, {"KCSL", 4}});
    put(ho(), "KC_KCDTB", V{{"BMBM", "02"}, {"SPBM", "P1"}, {"KCSL", 5}});
    // Department 09 exists in the store only, and must be gone once the table is replaced by head
    // office's rows.
    put(store(), "KC_KCDTB", V{{"BMBM", "09"}, {"SPBM", "P9"}, {"KCSL", 1}});
    put(ho(), "BM_SPLB", V{{"BM", "L1"}, {"MC", "镜架"}});
    // J7 lies on the edge of the period and is taken, J8 is a day too old, and J0 is already in
    // the store.
    priceAdjustment(ho(), "J7", 7);
    priceAdjustment(ho(), "J8", 8);
    priceAdjustment(ho(), "J0", 0);
    priceAdjustment(store(), "J0", 0);
    // The store's own J0 gets price 1 where head office's has 12, so the check below can tell
    // whether it was overwritten.
    store().run(QStringLiteral("update TJD_MX set LSJ=1 where ID='J0'"));
    const QList<ExchangeTable> tables = ExchangeTables::tickedBase(store());
    QStringList warnings;
    ExchangeDownload::download(
        ho(), store(), tables, true, today_, [&](const QString& l) { log_ << l; }, &warnings);
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_EQ(rowsOf(store(), {"select BMBM,SPBM from KC_KCDTB order by BMBM"}),
              (QStringList{"01|P1", "02|P1"}));
    EXPECT_EQ(count(store(), "select count(*) from BM_SPLB where BM='L1'"), 1);
    EXPECT_EQ(rowsOf(store(), {"select ID from TJD_ZB order by ID"}), (QStringList{"J0", "J7"}));
    EXPECT_EQ(nums(store(), "select LSJ from TJD_MX where ID='J0'"), QList<double>{1});
    // Only J7 is new to the store, so the log counts 1 although J0 is also recent.
    EXPECT_TRUE(log_.contains(QStringLiteral("调价(促销)单: 1 条")));

    // An operator limited to department 01 gets its rows of tables with BMBM only; one without
    // departments leaves such tables alone.
    LoginName = QStringLiteral("clerk");
    // The value carries its own SQL quotes around the department number.
    RightsDept = QStringLiteral("'01'");
    ExchangeDownload::download(ho(), store(), tables, false, today_, {}, nullptr);
    // Department 02 came with the first download and is gone again: the table is replaced by the
    // operator's rows alone. BM_SPLB has no BMBM and still comes whole.
    EXPECT_EQ(rowsOf(store(), {"select BMBM from KC_KCDTB"}), QStringList{"01"});
    EXPECT_EQ(count(store(), "select count(*) from BM_SPLB"), 1);
    RightsDept.clear();
    log_.clear();
    ExchangeDownload::download(
        ho(), store(), tables, false, today_, [&](const QString& l) { log_ << l; }, nullptr);
    // The row of department 01 is left from the download before; without departments the table is
    // neither emptied nor filled, and the log says why.
    EXPECT_EQ(rowsOf(store(), {"select BMBM from KC_KCDTB"}), QStringList{"01"});
    EXPECT_TRUE(log_.join(QLatin1Char('\n')).contains(QStringLiteral("没有部门权限")));
    // The login name is no member of the fixture and would stay "clerk" for the tests that run
    // after this one.
    LoginName = QStringLiteral("admin");
}

// Each table may be old or new after a failure, but not a mixture; different tables may be in
// different states. A failure can surface as an exception or only as a warning, so the loop looks
// at both.
TEST_P(ExchangeFileTest, AFailureAtAnyStatementOfADownloadLeavesEachTableWhole) {
    tick(store(), {QStringLiteral("BM_SPLB"), QStringLiteral("KC_KCDTB")});
    for (int i = 0; i < 3; ++i) {
        put(ho(), "KC_KCDTB", V{{"BMBM", "01"}, {"SPBM", QStringLiteral("P%1").arg(i)}});
        put(ho(), "BM_SPLB", V{{"BM", QStringLiteral("L%1").arg(i)}, {"MC", "类"}});
    }
    put(store(), "KC_KCDTB", V{{"BMBM", "09"}, {"SPBM", "P9"}});
    put(store(), "BM_SPLB", V{{"BM", "L9"}, {"MC", "旧"}});
    priceAdjustment(ho(), "J1", 1);
    const QList<ExchangeTable> tables = ExchangeTables::tickedBase(store());
    auto table = [&](const char* sql) { return rowsOf(store(), {sql}); };
    const QStringList oldStock = table("select SPBM from KC_KCDTB order by SPBM");
    const QStringList oldKinds = table("select BM from BM_SPLB order by BM");
    const QStringList newStock = rowsOf(ho(), {"select SPBM from KC_KCDTB order by SPBM"});
    const QStringList newKinds = rowsOf(ho(), {"select BM from BM_SPLB order by BM"});
    for (int k = 1;; ++k) {
        store().failAtStatement(k);
        bool failed = false;
        QStringList warnings;
        try {
            ExchangeDownload::download(ho(), store(), tables, true, today_, {}, &warnings);
        } catch (const DbError&) {
            failed = true;
        }
        store().failAtStatement(0);
        const QStringList stock = table("select SPBM from KC_KCDTB order by SPBM");
        const QStringList kinds = table("select BM from BM_SPLB order by BM");
        EXPECT_TRUE(stock == oldStock || stock == newStock) << k;
        EXPECT_TRUE(kinds == oldKinds || kinds == newKinds) << k;
        const int bills = count(store(), "select count(*) from TJD_ZB");
        // J1 has one header and one line, so unequal counts would mean a price adjustment stored
        // in part.
        EXPECT_EQ(count(store(), "select count(*) from TJD_MX"), bills) << k;
        // The round counts as clean only without an exception and without warnings; a table that
        // failed with a warning still needs the next k.
        if (!failed && warnings.isEmpty())
            break;
        // Stops the test if the download never comes through cleanly, instead of looping for ever.
        ASSERT_LT(k, 200);
        // Puts the store back to its old rows and no price adjustments, so that oldStock and
        // oldKinds hold for the next round too.
        for (const char* t : {"KC_KCDTB", "BM_SPLB", "TJD_ZB", "TJD_MX"})
            store().run(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        put(store(), "KC_KCDTB", V{{"BMBM", "09"}, {"SPBM", "P9"}});
        put(store(), "BM_SPLB", V{{"BM", "L9"}, {"MC", "旧"}});
    }
    EXPECT_EQ(table("select SPBM from KC_KCDTB order by SPBM"), newStock);
    EXPECT_EQ(count(store(), "select count(*) from TJD_ZB"), 1);
}

TEST_P(ExchangeFileTest, TheBaseDataFileCarriesTickedTablesAndRecentPriceAdjustments) {
    tick(ho(), {QStringLiteral("BM_SPLB")});
    put(ho(), "BM_SPLB", V{{"BM", "L1"}, {"MC", "镜架"}});
    priceAdjustment(ho(), "J7", 7);
    priceAdjustment(ho(), "J8", 8);
    ExchangeExport::baseData(ho(), baseFile(), ExchangeTables::tickedBase(ho()), true, today_,
                             [&](const QString& l) { log_ << l; });
    Connection file;
    const ExchangeFile::Manifest m =
        ExchangeFile::openChecked(file, baseFile(), ExchangeFile::BaseData);
    EXPECT_TRUE(m.hasTable(QStringLiteral("BM_SPLB")));
    // The 7-day limit applies to the file as it does to the download: J8 stays out.
    EXPECT_EQ(rowsOf(file, {"select ID from TJD_ZB"}), QStringList{"J7"});
    EXPECT_EQ(count(file, "select count(*) from TJD_MX"), 1);
    EXPECT_TRUE(log_.contains(QStringLiteral("调价(促销)单: 1 条")));
    EXPECT_EQ(ExchangeDownload::addPriceAdjustments(file, store()), 1);
    // J7 is in the store by now, so a second pass over the same file adds nothing.
    EXPECT_EQ(ExchangeDownload::addPriceAdjustments(file, store()), 0);
    EXPECT_EQ(ExchangeDownload::replaceTable(file, store(), QStringLiteral("BM_SPLB")), 1);
}

EXCHANGE_ENGINES(ExchangeFileTest);

// Settings are checked in order, server before database, and neither a user nor a password is
// asked for.
TEST(HeadOfficeConnect, SettingsLoginFormAndFailures) {
    HeadOfficeSettings s;
    EXPECT_EQ(HeadOfficeConnect::missingSetting(s), QStringLiteral("[服务器]还没有配置！"));
    // Server holds host and port separated by a comma.
    s.Server = QStringLiteral("127.0.0.1,1");
    EXPECT_EQ(HeadOfficeConnect::missingSetting(s), QStringLiteral("[数据库]还没有配置！"));
    s.Dbname = QStringLiteral("hq");
    EXPECT_EQ(HeadOfficeConnect::missingSetting(s), QString());
    // Only an upper-case "MD5" in the login name sends the digest.
    EXPECT_EQ(HeadOfficeConnect::loginPassword(QStringLiteral("shopMD5"), QStringLiteral("pw")),
              MD5Text(QStringLiteral("pw")));
    EXPECT_EQ(HeadOfficeConnect::loginPassword(QStringLiteral("shopmd5"), QStringLiteral("pw")),
              QStringLiteral("pw"));
    // Nothing listens on port 1: the driver's reason, soon.
    Connection con;
    QString message;
    s.User = QStringLiteral("u");
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(HeadOfficeConnect::open(con, s, &message));
    // The limit is in milliseconds: a refused connection must report within 16 seconds.
    EXPECT_LT(timer.elapsed(), 16000);
    // The prefix alone is not enough; a reason must follow it.
    EXPECT_TRUE(message.startsWith(QStringLiteral("数据库链接失败！原因：")) &&
                message.size() > QStringLiteral("数据库链接失败！原因：").size())
        << message.toStdString();
    EXPECT_FALSE(con.isOpen());
    // open checks the settings itself and replaces the message of the failed attempt before.
    s.Server.clear();
    EXPECT_FALSE(HeadOfficeConnect::open(con, s, &message));
    EXPECT_EQ(message, QStringLiteral("[服务器]还没有配置！"));
}

TEST(HeadOfficeConnect, OpensTheServerDatabaseOfTheSettings) {
    REQUIRE_PG();
    const ConnectionParams pg = PgServer::params();
    HeadOfficeSettings s;
    // Builds the "host,port" form from the test server's parameters, so the parsing of the port is
    // tested by a real login.
    s.Server = QStringLiteral("%1,%2").arg(pg.host).arg(pg.port);
    s.Dbname = pg.database;
    s.User = pg.user;
    s.Password = pg.password;
    Connection con;
    QString message;
    EXPECT_TRUE(HeadOfficeConnect::open(con, s, &message)) << message.toStdString();
    EXPECT_TRUE(con.isOpen());
}

} // namespace
