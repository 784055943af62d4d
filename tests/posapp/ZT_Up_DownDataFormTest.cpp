/*
 * Exchanges documents and base tables between a shop database and a head office database through
 * the window's own buttons. Tests put rows in store() or ho(), run the upload or download handler
 * and then read the opposite side. The rows of GG_TB_ZB decide by their IsExecute tick which
 * tables take part, and the window shows those belonging to the current page. The connection comes
 * from the ini settings, which pointAtOffice fills and one test leaves out on purpose.
 */
#include "posapp/ui/ZT_Up_DownDataForm.h"
#include "platform/core/IniFile.h"
#include "platform/ui/qt/DBGrid.h"
#include "posapp/ui/PosProgram.h"
#include "shell/security/HeadOfficeSettings.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/ZT_JK_DatabaseForm.h"
#include "tests/maintenance/ExchangeFixture.h"
#include "tests/support/FaultInjection.h"
#include "tests/support/ScriptedPrompt.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>

namespace {

using V = QVariantMap;

class UpDownDataWindowTest : public ExchangeFixture {
protected:
    // For dbType 1 the server is written as host and port joined by a comma, otherwise as the
    // database file name. The settings must be written before an exchange button is pressed.
    void pointAtOffice() {
        const ConnectionParams p = officeParams();
        HeadOfficeSettings s;
        s.Server = p.dbType == 1 ? QStringLiteral("%1,%2").arg(p.host).arg(p.port) : p.fileName;
        s.Dbname = p.database;
        s.User = p.user;
        s.Password = p.password;
        s.write(*IniDefault);
    }
    // One audited header with a single line of one piece at cost 30. The header and line share the
    // ID and are uploaded together.
    void sale(const QString& id) {
        put(store(), "XSD_ZB",
            V{{"ID", id}, {"RQ", at()}, {"BMBM", "01"}, {"YJS", 80}, {"XJS", 80}, {"SH", "T"}});
        put(store(), "XSD_MX", V{{"ID", id}, {"XH", 1}, {"SPBM", "P1"}, {"SL", 1}, {"XSCB", 30}});
    }
    // Keeps the record order, so the position of a name in the result is also its row in the grid.
    QStringList listed(TFormZT_Up_DownData& w) {
        QStringList out;
        for (int r = 0; r < w.SQL_TB_ZB.recordCount(); ++r)
            out << w.SQL_TB_ZB.valueAt(r, QStringLiteral("TableName")).toString();
        return out;
    }
    ScriptedPrompt prompt;
};

TEST_P(UpDownDataWindowTest, OpensOnTheUploadPageWithItsTablesNamedAndTicksKept) {
    // Spoils the row before the window is made: opening has to turn the missing tick into F and
    // put the proper display name back.
    store().run(QStringLiteral("update GG_TB_ZB set IsExecute=NULL,DisplayName='x' where "
                               "TableName='XSD_ZB'"));
    TFormZT_Up_DownData w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("门店上传.下载数据"));
    EXPECT_EQ(w.PanelTs->text(), QStringLiteral("<<1.门店上传业务数据>>功能相关表："));
    EXPECT_EQ(w.DateTimePicker_rq21->date(), ServerDate);
    EXPECT_EQ(w.DateTimePicker_rq22->date(), ServerDate);
    EXPECT_TRUE(w.CheckBox_wldw_upload->isChecked());
    EXPECT_TRUE(w.CheckBox_tjd_download->isChecked());
    EXPECT_TRUE(w.CheckBox1->isChecked());
    const QStringList tables = listed(w);
    const int sales = int(tables.indexOf(QStringLiteral("XSD_ZB")));
    ASSERT_GE(sales, 0);
    for (const QString& t : tables)
        EXPECT_TRUE(ExchangeTables::frontDeskUploadTables().contains(t)) << t.toStdString();
    EXPECT_EQ(rowsOf(store(), {"select IsExecute,DisplayName from GG_TB_ZB where "
                               "TableName='XSD_ZB'"}),
              QStringList{"F|销售出库单"});

    // A tick reaches the dictionary at once; rows are neither added nor removed.
    auto* model = w.DBGridEh1->model();
    // Sets the check state through the grid's model, as a click on the box in the third column
    // would.
    model->setData(model->index(sales, 2), Qt::Checked, Qt::CheckStateRole);
    QCoreApplication::processEvents();
    EXPECT_EQ(rowsOf(store(), {"select IsExecute from GG_TB_ZB where TableName='XSD_ZB'"}),
              QStringList{"T"});
    const int rows = w.SQL_TB_ZB.recordCount();
    w.SQL_TB_ZB.append();
    w.SQL_TB_ZB.remove();
    EXPECT_EQ(w.SQL_TB_ZB.recordCount(), rows);

    // The same dataset is refilled for the new page, so listed(w) now gives the download tables.
    w.PageControl1->setCurrentIndex(1);
    EXPECT_EQ(w.PanelTs->text(), QStringLiteral("<<2.门店下载基础数据>>功能相关表："));
    EXPECT_TRUE(listed(w).contains(QStringLiteral("BM_SPLB")));
    EXPECT_TRUE(listed(w).contains(QStringLiteral("KC_KCDTB")));
    // The box was ticked at opening, so this click clears it. Only rows of type 1 and 3 are
    // affected, and the upload tick of XSD_ZB is still T at the end.
    w.CheckBox1->click(); // clears every row of the page
    EXPECT_EQ(count(store(), "select count(*) from GG_TB_ZB where (IsType='1' or IsType='3') and "
                             "IsExecute='T'"),
              0);
    w.CheckBox_tjd_download->setChecked(false);
    w.reject();
    // Read with true as the default, so a box that was not saved on closing would fail here.
    EXPECT_FALSE(IniDefault->readBool(QStringLiteral("JK"), QStringLiteral("tjd_download"), true));
    TFormZT_Up_DownData again;
    EXPECT_FALSE(again.CheckBox_tjd_download->isChecked());
    EXPECT_EQ(rowsOf(store(), {"select IsExecute from GG_TB_ZB where TableName='XSD_ZB'"}),
              QStringList{"T"});
}

TEST_P(UpDownDataWindowTest, WithoutAServerNothingIsSent) {
    sale("S1");
    TFormZT_Up_DownData w;
    w.BitBtn11Click();
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("[服务器]还没有配置！")});
    // The server is asked for before the database, so filling in only the server moves the refusal
    // on to the next setting. The open window sees the change because it looks at the settings at
    // each click.
    IniDefault->writeString(QStringLiteral("JK"), QStringLiteral("Server"), QStringLiteral("x"));
    prompt.clear();
    w.BitBtn21Click();
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("[数据库]还没有配置！")});
    prompt.clear();
    prompt.answerModal([](QDialog* d) {
        EXPECT_NE(qobject_cast<TFormZT_JK_Database*>(d), nullptr);
        return 0;
    });
    QTest::mouseClick(w.btSetup, Qt::LeftButton);
    ASSERT_EQ(prompt.count(), 1);
    EXPECT_EQ(prompt.last().kind, QStringLiteral("modal"));
}

TEST_P(UpDownDataWindowTest, UploadsTheRangeOnceAndDownloadsTheBaseTables) {
    if (officeEngine() != Engine::Postgres)
        GTEST_SKIP() << "head office is a server";
    pointAtOffice();
    sale("S1");
    sale("S2");
    store().run(QStringLiteral("update GG_TB_ZB set IsExecute='T' where TableName='XSD_ZB'"));
    TFormZT_Up_DownData w;
    w.BitBtn11Click();
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("上传成功！")});
    EXPECT_EQ(w.Memo1->toPlainText(), QStringLiteral("销售出库单: 2 条\n"));
    // Each sale takes one piece at cost 30 from the head office stock, which had none: two sales
    // give -2 pieces and -60 in value.
    EXPECT_EQ(nums(ho(), "select KCSL,KCJE from KC_KCDTB where SPBM='P1'"),
              (QList<double>{-2, -60}));
    prompt.clear();
    // A repeat finds nothing new and still counts as a success. Had the sales been booked twice,
    // the stock would be -4.
    w.BitBtn11Click();
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("上传成功！")});
    EXPECT_TRUE(w.Memo1->toPlainText().isEmpty());
    EXPECT_EQ(nums(ho(), "select KCSL from KC_KCDTB where SPBM='P1'"), QList<double>{-2});
    EXPECT_FALSE(w.Con_DB.isOpen());

    put(ho(), "BM_SPLB", V{{"BM", "L1"}, {"MC", "镜架"}});
    put(ho(), "TJD_ZB", V{{"ID", "J1"}, {"RQ", at(1)}, {"SH", "T"}});
    w.PageControl1->setCurrentIndex(1);
    // Clears the download ticks so that BM_SPLB is the only base table chosen. The price
    // adjustment J1 still has to arrive.
    store().run(QStringLiteral("update GG_TB_ZB set IsExecute='F' where IsType='1' or IsType='3'"));
    store().run(QStringLiteral("update GG_TB_ZB set IsExecute='T' where TableName='BM_SPLB'"));
    // Called by hand because the page is already the current one and the ticks were changed behind
    // the window's back.
    w.PageControl1Change();
    prompt.clear();
    w.BitBtn21Click();
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("下载成功！")});
    EXPECT_EQ(count(store(), "select count(*) from BM_SPLB where BM='L1'"), 1);
    EXPECT_EQ(count(store(), "select count(*) from TJD_ZB where ID='J1'"), 1);
    EXPECT_TRUE(w.Memo2->toPlainText().contains(QStringLiteral("调价(促销)单: 1 条")));

    // A failing table is named and stops the upload.
    store().run(QStringLiteral("update XSD_ZB set ID='S3' where ID='S2'"));
    // Header and line get the same new ID, which makes S3 a complete document that the head office
    // has not seen.
    store().run(QStringLiteral("update XSD_MX set ID='S3' where ID='S2'"));
    ho().run(QStringLiteral("drop table XSD_MX"));
    w.PageControl1->setCurrentIndex(0);
    prompt.clear();
    w.BitBtn11Click();
    ASSERT_EQ(prompt.count(), 1);
    EXPECT_TRUE(prompt.last().text.startsWith(QStringLiteral("上传销售出库单失败！原因：")));
    // The line table is gone at the head office, so the lines cannot be stored. The header must
    // not stay behind without them.
    EXPECT_EQ(count(ho(), "select count(*) from XSD_ZB where ID='S3'"), 0);
}

// Needs no database, only the registry, and so stands outside the engine pairs.
TEST(UpDownDataWindow, IsTheFrontDesksFunctionSix) {
    RegisterPosForms();
    EXPECT_EQ(FormRegistry::instance().mode(QStringLiteral("TFormZT_Up_DownData")),
              FormRegistry::Mode::Modal);
}

INSTANTIATE_TEST_SUITE_P(Engines, UpDownDataWindowTest,
                         ::testing::Values(std::make_tuple(Engine::Sqlite, Engine::Postgres),
                                           std::make_tuple(Engine::Postgres, Engine::Postgres)),
                         [](const auto& info) {
                             // Test names must be unique within the suite, so each is built from
                             // both engines of the pair.
                             return (engineName(std::get<0>(info.param)) + QStringLiteral("To") +
                                     engineName(std::get<1>(info.param)))
                                 .toStdString();
                         });

} // namespace
