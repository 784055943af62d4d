/*
 * Checks how head office works through a list of store files, and how a store takes in a base data
 * file. Files are written by the real exports, then removed from the picture, altered or offered
 * as the wrong kind, and the tests compare the log, the messages and the tables left behind. A bad
 * store file must not stop the stores after it, while a bad base data file ends the call with a
 * DbError. The last test fails the receive at one statement after another to show that each table
 * stays whole.
 */
#include "maintenance/ExchangeReceive.h"
#include "tests/maintenance/ExchangeFixture.h"
#include "tests/support/FaultInjection.h"

namespace {

using V = QVariantMap;

// Extends the common fixture with a fully specified sale and a receive that takes several store
// files, hiding the fixture's receive of a single one.
class ExchangeReceiveTest : public ExchangeFixture {
protected:
    void SetUp() override {
        ExchangeFixture::SetUp();
        // When the base SetUp skips, no account sets exist and the ticks below would have nothing
        // to work on.
        if (IsSkipped())
            return;
        tick(store(), {QStringLiteral("XSD_ZB")});
        tick(ho(), {QStringLiteral("XSD_ZB")});
    }
    void sale(const QString& id) {
        put(store(), "XSD_ZB",
            V{{"ID", id}, {"RQ", at()}, {"BMBM", "01"}, {"YJS", 10}, {"XJS", 10}, {"SH", "T"}});
        put(store(), "XSD_MX", V{{"ID", id}, {"XH", 1}, {"SPBM", "P1"}, {"SL", 1}, {"XSCB", 4}});
    }
    // Returns the stores that failed. Progress lines go to log_ and the reasons of refusals to
    // messages_, so a test can check the two apart.
    QStringList receive(const QList<ExchangeReceive::StoreFile>& stores) {
        return ExchangeReceive::receiveStores(
            ho(), stores, ExchangeTables::tickedBusiness(ho()), true, TFormDM::options,
            [&](const QString& l) { log_ << l; }, [&](const QString& m) { messages_ << m; });
    }
    QStringList messages_;
};

TEST_P(ExchangeReceiveTest, AMissingOrDamagedStoreFileIsLoggedAndTheNextStoreReceived) {
    sale("S1");
    exportStore();
    // exportStore writes to the same log, and the comparison below covers the whole list.
    log_.clear();
    const QString missing = store_->folder().file(QStringLiteral("Backup/BusinessData02.mdb"));
    // The missing file comes first, so the sale of store 01 can only arrive if the loop carries on
    // after a failure. The names are indented on purpose of the check: the result and the opening
    // log line show them trimmed.
    const QList<ExchangeReceive::StoreFile> stores = {{"02", "  二店", missing},
                                                      {"01", "  一店", storeFile()}};
    const QStringList failed = receive(stores);
    EXPECT_EQ(failed, QStringList{"02-二店"});
    EXPECT_EQ(ExchangeReceive::storesOutcome(failed),
              QStringLiteral("以下门店接收失败：02-二店，详见接收信息。"));
    // The closing line keeps the indentation of the name, unlike the opening one; the exact
    // comparison holds both forms fixed.
    EXPECT_EQ(log_, (QStringList{"<02-二店> 上传数据文件不存在！",
                                 "接收<<01-一店>>数据开始==========", "销售出库单: 1 条", "",
                                 "接收<<  一店>>数据结束=========="}));
    EXPECT_EQ(count(ho(), "select count(*) from XSD_MX"), 1);

    // A file changed after its export is refused with the store named; nothing is posted.
    {
        Connection raw;
        raw.open(ConnectionParams{0, storeFile()});
        // Changes the ID behind the manifest's back. S9 would be a new document to head office, so
        // a posting would raise the count from 1 to 2.
        raw.exec(QStringLiteral("update XSD_ZB set ID='S9'"));
    }
    log_.clear();
    EXPECT_EQ(receive({{"01", "一店", storeFile()}}), QStringList{"01-一店"});
    EXPECT_EQ(log_, QStringList{"<01-一店> 打开上传数据文件失败！"});
    // The log only names the store; the reason itself arrives through the message callback.
    EXPECT_EQ(messages_.last(), ExchangeFile::invalidFileText());
    EXPECT_EQ(count(ho(), "select count(*) from XSD_ZB"), 1);
    // An empty list of failures stands for full success.
    EXPECT_EQ(ExchangeReceive::storesOutcome({}), QStringLiteral("接收成功！"));
}

TEST_P(ExchangeReceiveTest, TheBaseDataFileReplacesTicksAndAddsPriceAdjustmentsOnce) {
    tick(ho(), {QStringLiteral("BM_SPLB"), QStringLiteral("KC_KCDTB")});
    put(ho(), "BM_SPLB", V{{"BM", "L1"}, {"MC", "镜架"}});
    put(ho(), "KC_KCDTB", V{{"BMBM", "01"}, {"SPBM", "P1"}, {"KCSL", 3}});
    // Two days old and so within the period of the base data export.
    put(ho(), "TJD_ZB", V{{"ID", "J1"}, {"RQ", at(2)}, {"SH", "T"}});
    put(ho(), "TJD_MX", V{{"ID", "J1"}, {"XH", 1}, {"SPBM", "P1"}});
    ExchangeExport::baseData(ho(), baseFile(), ExchangeTables::tickedBase(ho()), true, today_, {});
    put(store(), "BM_SPLB", V{{"BM", "L9"}, {"MC", "旧"}});
    tick(store(), {QStringLiteral("BM_SPLB"), QStringLiteral("KC_KCDTB")});
    // Returns the text of the refusal, or an empty string when the receive went through, so the
    // same helper serves both the refused and the good file.
    auto refusal = [&](const QString& path) {
        try {
            ExchangeReceive::receiveBaseData(store(), path, ExchangeTables::tickedBase(store()),
                                             true, {}, nullptr);
        } catch (const DbError& e) {
            return e.text();
        }
        return QString();
    };
    EXPECT_EQ(refusal(QString()), QStringLiteral("[接收数据文件]还没有填写！"));
    EXPECT_EQ(refusal(baseFile() + QStringLiteral("x")),
              QStringLiteral("[接收数据文件]不存在。请重新设置！"));
    // The second pass must end in the same state: the ticked tables are replaced again, and J1 is
    // recognised and not added twice.
    for (int twice = 0; twice < 2; ++twice) {
        EXPECT_EQ(refusal(baseFile()), QString());
        EXPECT_EQ(rowsOf(store(), {"select BM from BM_SPLB"}), QStringList{"L1"});
        EXPECT_EQ(rowsOf(store(), {"select SPBM from KC_KCDTB"}), QStringList{"P1"});
        EXPECT_EQ(count(store(), "select count(*) from TJD_ZB"), 1);
        EXPECT_EQ(count(store(), "select count(*) from TJD_MX"), 1);
    }
    // A store file is no base data file.
    sale("S1");
    exportStore();
    // The file is intact, but its kind is wrong, which gets the same text as damage.
    EXPECT_EQ(refusal(storeFile()), ExchangeFile::invalidFileText());
}

TEST_P(ExchangeReceiveTest, AFailureAtAnyStatementOfTheBaseDataReceiveLeavesEachTableWhole) {
    tick(ho(), {QStringLiteral("BM_SPLB"), QStringLiteral("KC_KCDTB")});
    for (int i = 0; i < 3; ++i) {
        put(ho(), "BM_SPLB", V{{"BM", QStringLiteral("L%1").arg(i)}, {"MC", "类"}});
        put(ho(), "KC_KCDTB", V{{"BMBM", "01"}, {"SPBM", QStringLiteral("P%1").arg(i)}});
    }
    // Exported without price adjustments, so the loop below concerns the two ticked tables only.
    ExchangeExport::baseData(ho(), baseFile(), ExchangeTables::tickedBase(ho()), false, today_, {});
    tick(store(), {QStringLiteral("BM_SPLB"), QStringLiteral("KC_KCDTB")});
    // BM_SPLB starts with an old row and KC_KCDTB empty. That is why the checks accept old or new
    // kinds, but empty or new stock.
    put(store(), "BM_SPLB", V{{"BM", "L9"}, {"MC", "旧"}});
    const QStringList oldKinds = rowsOf(store(), {"select BM from BM_SPLB order by BM"});
    const QStringList newKinds = rowsOf(ho(), {"select BM from BM_SPLB order by BM"});
    const QStringList newStock = rowsOf(ho(), {"select SPBM from KC_KCDTB order by SPBM"});
    for (int k = 1;; ++k) {
        store().failAtStatement(k);
        bool failed = false;
        try {
            ExchangeReceive::receiveBaseData(
                store(), baseFile(), ExchangeTables::tickedBase(store()), true, {}, nullptr);
        } catch (const DbError&) {
            failed = true;
        }
        // Disarmed before the reads below, which use the same connection.
        store().failAtStatement(0);
        const QStringList kinds = rowsOf(store(), {"select BM from BM_SPLB order by BM"});
        const QStringList stock = rowsOf(store(), {"select SPBM from KC_KCDTB order by SPBM"});
        EXPECT_TRUE(kinds == oldKinds || kinds == newKinds) << k;
        EXPECT_TRUE(stock.isEmpty() || stock == newStock) << k;
        if (!failed)
            break;
        // Ends the test if no round gets through within 100 statements.
        ASSERT_LT(k, 100);
        // Restores the starting state, so that what one round managed to write cannot pass for the
        // work of the next.
        store().run(QStringLiteral("delete from BM_SPLB"));
        store().run(QStringLiteral("delete from KC_KCDTB"));
        put(store(), "BM_SPLB", V{{"BM", "L9"}, {"MC", "旧"}});
    }
    // The round that ended the loop had no failure, so the new rows must be there and the old L9
    // gone.
    EXPECT_EQ(rowsOf(store(), {"select BM from BM_SPLB order by BM"}), newKinds);
}

EXCHANGE_ENGINES(ExchangeReceiveTest);

} // namespace
