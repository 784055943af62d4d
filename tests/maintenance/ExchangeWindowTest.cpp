/*
 * Drives the data interface window through its public widgets and handlers, on the same kind of
 * store and head office pair as the exchange tests. Which pages it shows depends on
 * AccountSetType, so a test sets that global and the ini values before calling open. Results are
 * read back from the tables, the ini file and the texts that ScriptedPrompt collects from the
 * messages. Some of them are there only after closeWindow, because the window saves its fields
 * when it closes.
 */
#include "maintenance/ui/MaintenanceForms.h"
#include "maintenance/ui/ZT_JKForm.h"
#include "platform/core/IniFile.h"
#include "shell/security/HeadOfficeSettings.h"
#include "shell/ui/FormRegistry.h"
#include "tests/maintenance/ExchangeFixture.h"
#include "tests/support/FaultInjection.h"
#include "tests/support/ScriptedPrompt.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>

namespace {

using V = QVariantMap;

class ExchangeWindowTest : public ExchangeFixture {
protected:
    // The window opened as the menu opens it, closed (and freed) by the fixture's end.
    TFormZT_JK& open() {
        window_ = new TFormZT_JK;
        window_->showInMainWindow();
        return *window_;
    }
    void closeWindow() {
        // window_ is a QPointer and turns null once the window is gone, so a test may close it and
        // TearDown may call this again.
        if (window_)
            window_->close();
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        // The window goes before the fixture takes down the sets it works on.
        closeWindow();
        ExchangeFixture::TearDown();
    }
    void sale(const QString& id) {
        put(store(), "XSD_ZB",
            V{{"ID", id}, {"RQ", at()}, {"BMBM", "01"}, {"YJS", 10}, {"XJS", 10}, {"SH", "T"}});
        put(store(), "XSD_MX", V{{"ID", id}, {"XH", 1}, {"SPBM", "P1"}, {"SL", 1}, {"XSCB", 4}});
    }
    QPointer<TFormZT_JK> window_;
    ScriptedPrompt prompt;
};

TEST_P(ExchangeWindowTest, PagesFollowTheKindOfSetAndTheListKeepsItsNamesAndTicks) {
    AccountSetType = 1;
    // Page 1 is saved but the window opens on 2, and further down 3 is saved and it opens on 0: a
    // remembered page that does not suit the kind of set gives way.
    IniDefault->writeInteger(QStringLiteral("JK"), QStringLiteral("ActivePageIndex"), 1);
    // A wrong name and a null tick are planted; opening the window must restore the name and turn
    // the null into F.
    store().run(QStringLiteral("update GG_TB_ZB set DisplayName='x',IsExecute=NULL where "
                               "TableName='XSD_ZB'"));
    {
        TFormZT_JK& w = open();
        EXPECT_EQ(w.PageControl1->currentIndex(), 2);
        EXPECT_FALSE(w.PageControl1->isTabVisible(0));
        EXPECT_EQ(w.PanelTs->text(), QStringLiteral("<<1.门店导出业务数据>>功能相关表："));
        EXPECT_EQ(rowsOf(store(), {"select DisplayName,IsExecute from GG_TB_ZB where "
                                   "TableName='XSD_ZB'"}),
                  QStringList{"销售出库单|F"});
        w.CheckBox1->click();
        w.CheckBox1->click();
        EXPECT_EQ(rowsOf(store(), {"select IsExecute from GG_TB_ZB where TableName='XSD_ZB'"}),
                  QStringList{"T"});
        w.Edit3->setText(QStringLiteral("/tmp/x.mdb"));
        closeWindow();
    }
    EXPECT_EQ(IniDefault->readString(QStringLiteral("JK"), QStringLiteral("File3")),
              QStringLiteral("/tmp/x.mdb"));
    EXPECT_EQ(IniDefault->readInteger(QStringLiteral("JK"), QStringLiteral("ActivePageIndex")), 2);
    AccountSetType = 0;
    IniDefault->writeInteger(QStringLiteral("JK"), QStringLiteral("ActivePageIndex"), 3);
    TFormZT_JK& w = open();
    EXPECT_EQ(w.PageControl1->currentIndex(), 0);
    EXPECT_FALSE(w.PageControl1->isTabVisible(3));
}

TEST_P(ExchangeWindowTest, ReceivingStoresGoesOnAfterAMissingFileAndNamesIt) {
    sale("S1");
    tick(store(), {QStringLiteral("XSD_ZB")});
    exportStore();
    // The store's file comes to head office (here: the store's set plays head office too).
    put(store(), "BM_BM", V{{"BM", "01"}, {"MC", "一店"}, {"CC", 1}});
    put(store(), "BM_BM", V{{"BM", "00"}, {"MC", "二店"}, {"CC", 1}});
    // The sale has to be gone first, since a document already present is not received again; the
    // count of 1 further down then proves that it came from the file.
    store().run(QStringLiteral("delete from XSD_ZB"));
    store().run(QStringLiteral("delete from XSD_MX"));
    AccountSetType = 0;
    TFormZT_JK& w = open();
    ASSERT_EQ(w.SQL_BM_BM.recordCount(), 2);
    EXPECT_EQ(w.SQL_BM_BM.valueAt(1, QStringLiteral("MC")).toString(), QStringLiteral("    一店"));
    // setRecNo counts from 1 and valueAt from 0. The rows come by code, so record 1 is 00, which
    // gets the missing file. It stands before the good one, so the run has to go on after a
    // failure to reach 01.
    w.SQL_BM_BM.setRecNo(1);
    w.SQL_BM_BM.edit();
    w.SQL_BM_BM.setValue(QStringLiteral("DataFile"), storeFile() + QStringLiteral("-none"));
    w.SQL_BM_BM.post();
    w.SQL_BM_BM.setRecNo(2);
    w.SQL_BM_BM.edit();
    w.SQL_BM_BM.setValue(QStringLiteral("DataFile"), storeFile());
    w.SQL_BM_BM.post();
    EXPECT_EQ(w.SQL_BM_BM.valueAt(0, QStringLiteral("XZ")).toString(), QStringLiteral("T"));
    w.BitBtn11Click();
    EXPECT_EQ(prompt.texts().last(), QStringLiteral("以下门店接收失败：00-二店，详见接收信息。"));
    EXPECT_TRUE(
        w.Memo1->toPlainText().startsWith(QStringLiteral("<00-二店> 上传数据文件不存在！")));
    EXPECT_EQ(count(store(), "select count(*) from XSD_ZB"), 1);
    closeWindow();
    EXPECT_EQ(rowsOf(store(), {"select DataFile from BM_BM where BM='01'"}),
              QStringList{storeFile()});
}

TEST_P(ExchangeWindowTest, AutomaticUploadPostsOnceAndNeedsItsServer) {
    AccountSetType = 1;
    sale("S1");
    tick(store(), {QStringLiteral("XSD_ZB")});
    TFormZT_JK& w = open();
    w.BitBtn32Click();
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("[服务器]还没有配置！")});
    // The settings name a server by host and port, so the rest applies to a Postgres head office
    // only.
    if (officeEngine() != Engine::Postgres)
        return;
    const ConnectionParams p = officeParams();
    HeadOfficeSettings s;
    s.Server = QStringLiteral("%1,%2").arg(p.host).arg(p.port);
    s.Dbname = p.database;
    s.User = p.user;
    s.Password = p.password;
    s.write(*IniDefault);
    // The stored text must not contain the plain password. Every string contains an empty one, so
    // with no password set the check looks for \x01 instead.
    EXPECT_FALSE(IniDefault->readString(QStringLiteral("JK"), QStringLiteral("Password"))
                     .contains(p.password.isEmpty() ? QStringLiteral("\x01") : p.password));
    // The second run reports success as well but must leave a single line at head office.
    for (int twice = 0; twice < 2; ++twice) {
        prompt.clear();
        w.BitBtn32Click();
        EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("自动上传成功！")});
        EXPECT_EQ(count(ho(), "select count(*) from XSD_MX"), 1);
    }
}

TEST(ExchangeWindow, IsTheMenuItemOfTheDataInterface) {
    RegisterMaintenanceForms();
    EXPECT_EQ(FormRegistry::instance().mode(QStringLiteral("XT_JK")), FormRegistry::Mode::MdiChild);
}

EXCHANGE_ENGINES(ExchangeWindowTest);

} // namespace
