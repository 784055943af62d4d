/*
 * Tests two settings dialogs. The options window, run on both engines, edits values that live
 * partly in the account set's tables and partly in the workstation's ini file; saving writes them,
 * and the program's global options follow only when LoadOptions runs. The head-office dialog keeps
 * four connection values in the ini file, with the password sealed. Row picks, choosers and the
 * cash drawer are reached through replaceable functions on the form, so the tests answer them
 * without a user.
 */
#include "shell/ui/OptionForms.h"
#include "platform/core/IniFile.h"
#include "shell/datamodule/DMForm.h"
#include "shell/security/SecretStore.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/MainForm.h"
#include "shell/ui/ZT_JK_DatabaseForm.h"
#include "shell/ui/ZT_OptionForm.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedPrompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString kPublic = QStringLiteral("Public");

// Each test builds its own form on a fresh account set, after the rows below are in place, because
// the form reads its values when it is constructed.
class OptionFormTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (GetParam() == Engine::Postgres)
            REQUIRE_PG();
        set = std::make_unique<TestAccountSet>(GetParam());
        // Both short codes begin with H, so typing "H" matches two partners and forces a choice,
        // while G01 and G02 each match exactly.
        db().exec("insert into BM_WLDW(BM,MC,JP,DWLX) values('G01','华光镜片','HGJP',1)");
        db().exec("insert into BM_WLDW(BM,MC,JP,DWLX) values('G02','华美镜架','HMJJ',1)");
        db().exec("update GG_XTBL set DEFAULT_GHS='G01'");
    }
    void TearDown() override {
        FormRegistry::instance().clear();
        set.reset();
    }
    Connection& db() { return set->db(); }
    QVariant value(const QString& sql) { return db().scalar(sql); }
    // Types text into a grid cell as the editor commits it.
    static bool typeCell(QTableView* grid, int row, const QString& field, const QString& text) {
        // Finds the column by its visible title. A title that is not there gives false, and the
        // callers' ASSERT_TRUE reports it; a value the form refuses still gives true, so refusals
        // have to be read from the prompt.
        auto* model = grid->model();
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == field)
                return model->setData(model->index(row, c), text, Qt::EditRole);
        return false;
    }
    // Turns the dataset's record number, which starts at 1, into a grid row starting at 0: the
    // first record gives 0, and -1 means not found. It moves the dataset's current record as a
    // side effect, and it relies on the grid showing rows in dataset order.
    static int rowOf(Dataset& d, const QString& field, const QString& text) {
        return d.locate(field, text) ? d.recNo() - 1 : -1;
    }

    ScriptedPrompt prompt;
    std::unique_ptr<TestAccountSet> set;
};

TEST_P(OptionFormTest, OpensWithTheStoredOptions) {
    TFormZT_Option f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("帐套选项"));
    EXPECT_EQ(prompt.count(), 0);
    // The seed's "7,30," ticks exactly those two.
    EXPECT_EQ(f.tickedPeriods(), (QList<int>{7, 30}));
    // The default supplier's name is shown by its code.
    EXPECT_EQ(f.edGHS->text(), QStringLiteral("G01"));
    // The label is looked up from the code, so the database needs to hold only the code.
    EXPECT_EQ(f.lbGHS->text(), QStringLiteral("华光镜片"));
    // Without [Public] JD the window shows yuan.
    EXPECT_EQ(f.cbJD->currentText(), QStringLiteral("元"));
    EXPECT_TRUE(f.ckDH->isChecked());
    EXPECT_EQ(f.edCodeBar->text(), QStringLiteral("DB_Codebar.mdb"));
    EXPECT_EQ(f.PageControl1->currentIndex(), 0);
    // The account roles are shown only once the set is enabled.
    EXPECT_FALSE(AccountSetEnabled);
    EXPECT_FALSE(f.PageControl1->isTabVisible(f.PageControl1->indexOf(f.tsAccounts)));
    // Filling the boxes from the database must not count as editing, or an untouched window would
    // have something to save.
    EXPECT_FALSE(f.options().hasPendingChanges());
    // Editable grid columns carry blue titles.
    auto* xs = f.DBGridEh1->model();
    // Column 1 can be edited and column 0 cannot; the title colour and the item flags have to
    // agree on that.
    EXPECT_EQ(xs->headerData(1, Qt::Horizontal).toString(), QStringLiteral("保留小数位位数"));
    EXPECT_EQ(xs->headerData(1, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(),
              QColor(Qt::blue));
    EXPECT_FALSE(xs->headerData(0, Qt::Horizontal, Qt::ForegroundRole).isValid());
    EXPECT_FALSE(xs->flags(xs->index(0, 0)) & Qt::ItemIsEditable);
}

TEST_P(OptionFormTest, DecimalsAreCheckedAsTyped) {
    TFormZT_Option f;
    Dataset& xs = f.options().SQL_XS;
    const int row = rowOf(xs, QStringLiteral("XM"), QStringLiteral("积分"));
    ASSERT_GE(row, 0);
    // Kept to show later that neither refused entry reached the dataset.
    const QVariant before = xs.valueAt(row, QStringLiteral("XSW"));
    const QString field = QStringLiteral("保留小数位位数");
    // The assertion holds although 5 lies outside 0 to 4, since the cell accepts the edit and the
    // refusal comes as a message.
    ASSERT_TRUE(typeCell(f.DBGridEh1, row, field, QStringLiteral("5")));
    EXPECT_EQ(prompt.last().text, QStringLiteral("[保留小数位位数]的值[5]超出允许范围[0 - 4]！"));
    EXPECT_EQ(prompt.last().caption, QStringLiteral("提示："));
    EXPECT_EQ(prompt.last().icon, PromptIcon::Warning);
    ASSERT_TRUE(typeCell(f.DBGridEh1, row, field, QStringLiteral("a")));
    EXPECT_EQ(prompt.last().text, QStringLiteral("[保留小数位位数]的值[a]不是合法的整数！"));
    EXPECT_EQ(xs.valueAt(row, QStringLiteral("XSW")).toInt(), before.toInt());
    EXPECT_EQ(prompt.count(), 2);
    ASSERT_TRUE(typeCell(f.DBGridEh1, row, field, QStringLiteral("3")));
    // The count is unchanged, so 3 went in without a message.
    EXPECT_EQ(prompt.count(), 2);
    f.tbSaveClick();
    EXPECT_EQ(value("select XSW from GG_TB_XS where XM='积分'").toInt(), 3);
    // An emptied cell is saved as null and not as 0, which would be a valid number of decimals.
    ASSERT_TRUE(typeCell(f.DBGridEh1, row, field, QString()));
    f.tbSaveClick();
    EXPECT_TRUE(value("select XSW from GG_TB_XS where XM='积分'").isNull());
}

TEST_P(OptionFormTest, DefaultPartnerTypedAsCodeOrShortCode) {
    TFormZT_Option f;
    QList<QStringList> picks;
    // Replaces the row pick: it records the codes offered and answers 1. Rows count from 0, so the
    // second one, G02, is taken.
    f.pickPartnerRow = [&picks](QWidget*, const QList<SystemOptions::PartnerMatch>& rows) {
        QStringList codes;
        for (const auto& r : rows)
            codes << r.code;
        picks << codes;
        return 1;
    };
    // Several short codes match: the row pick chooses.
    f.SQL_XTBLDEFAULT_GHSSetText(QStringLiteral("H"));
    // Stops here if the pick was not asked, since first() on an empty list is not allowed.
    ASSERT_EQ(picks.size(), 1);
    EXPECT_EQ(picks.first(), (QStringList{QStringLiteral("G01"), QStringLiteral("G02")}));
    EXPECT_EQ(f.edGHS->text(), QStringLiteral("G02"));
    EXPECT_EQ(f.lbGHS->text(), QStringLiteral("华美镜架"));
    EXPECT_EQ(prompt.count(), 0);
    // Nothing matches: the message, and the default is cleared.
    f.SQL_XTBLDEFAULT_KHSetText(QStringLiteral("ZZ"));
    EXPECT_EQ(prompt.last().text, QStringLiteral("无符合条件的客户！"));
    EXPECT_EQ(prompt.last().icon, PromptIcon::Warning);
    f.SQL_XTBLDEFAULT_GHSSetText(QStringLiteral("XX"));
    EXPECT_EQ(prompt.last().text, QStringLiteral("无符合条件的供货商！"));
    EXPECT_TRUE(f.edGHS->text().isEmpty());
    // Clearing the box clears the default without a message.
    f.SQL_XTBLDEFAULT_GHSSetText(QStringLiteral("G01"));
    // Drops the earlier messages, so the zero below speaks for clearing the box alone. The default
    // was set again just before, so that there is something to clear.
    prompt.clear();
    f.SQL_XTBLDEFAULT_GHSSetText(QString());
    EXPECT_EQ(prompt.count(), 0);
    EXPECT_TRUE(f.lbGHS->text().isEmpty());
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_TRUE(value("select DEFAULT_GHS from GG_XTBL").toString().isEmpty());
    // Still one pick: an exact code, a text without a match and an empty box never ask the user.
    EXPECT_EQ(picks.size(), 1);
}

TEST_P(OptionFormTest, PickListsAndTheShippedRowPick) {
    TFormZT_Option f;
    // The shipped row pick lists code and name; the chosen row is taken.
    prompt.answerModal([](QDialog* d) {
        // Finds the list by its type, as the dialog offers no member for it. After a failed check
        // the lambda returns 0, which ends the dialog as rejected.
        auto* list = d->findChild<QListWidget*>();
        EXPECT_NE(list, nullptr);
        if (!list)
            return 0;
        EXPECT_EQ(list->count(), 2);
        // A row is the code, two blanks and the name.
        EXPECT_EQ(list->item(1)->text(), QStringLiteral("G02  华美镜架"));
        list->setCurrentRow(1);
        return int(QDialog::Accepted);
    });
    f.SQL_XTBLDEFAULT_GHSSetText(QStringLiteral("H"));
    EXPECT_EQ(f.edGHS->text(), QStringLiteral("G02"));
    // Cancelled, the first row stays current as the list was read.
    f.SQL_XTBLDEFAULT_KHSetText(QStringLiteral("H"));
    EXPECT_EQ(f.edKH->text(), QStringLiteral("G01"));

    QStringList kinds;
    // Stands in for the partner chooser. False means cancelled and leaves both outputs alone, so
    // the supplier keeps G02 from the pick above; for the customer it fills in code and name.
    f.choosePartner = [&kinds](QWidget*, const QString& kind, QString* code, QString* name) {
        kinds << kind;
        if (kind == QLatin1String("GHS"))
            return false;
        *code = QStringLiteral("G02");
        *name = QStringLiteral("华美镜架");
        return true;
    };
    f.btGHSClick();
    f.btKHClick();
    EXPECT_EQ(kinds, (QStringList{QStringLiteral("GHS"), QStringLiteral("KH")}));
    EXPECT_EQ(f.edGHS->text(), QStringLiteral("G02"));
    EXPECT_EQ(f.lbKH->text(), QStringLiteral("华美镜架"));
    f.tbSaveClick();
    EXPECT_EQ(value("select DEFAULT_GHS from GG_XTBL").toString(), QStringLiteral("G02"));
    EXPECT_EQ(value("select DEFAULT_KH from GG_XTBL").toString(), QStringLiteral("G02"));
}

TEST_P(OptionFormTest, SaveWritesTheWorkstationKeysAndTheOptionsTogether) {
    // Has to be set before the form is made, as the tab for the account roles is shown only for an
    // enabled set.
    AccountSetEnabled = true;
    TFormZT_Option f;
    ASSERT_TRUE(f.PageControl1->isTabVisible(f.PageControl1->indexOf(f.tsAccounts)));
    // The chooser is given the starting point and returns the path from the top account down. Only
    // the last part, 113101, ends up as the role's account code in the check further down.
    f.chooseAccountPath = [](QWidget*, const QString& start, QString* path) {
        EXPECT_EQ(start, QStringLiteral("1"));
        *path = QStringLiteral("1,1131,113101");
        return true;
    };
    const int role = rowOf(f.options().SQL_KM, QStringLiteral("KMMC"), QStringLiteral("应收账款"));
    ASSERT_GE(role, 0);
    // The button handler works on the current row, so the role has to be selected first.
    f.DBGridEh2->setCurrentIndex(f.DBGridEh2->model()->index(role, 1));
    f.DBGridEh2Columns1EditButtonClick();

    // Typing through key events, unlike setText(), makes the box report the change as a user's
    // edit.
    f.edDWMC->setFocus();
    QTest::keyClicks(f.edDWMC, QStringLiteral("Bright Optical"));
    // Goes through every period, so the seed's 7 and 30 are unticked as well and exactly "15,365,"
    // is stored, with its closing comma.
    for (int days : SystemOptions::RecheckPeriods())
        f.setPeriodTicked(days, days == 15 || days == 365);
    f.ckALLOW_FKC->setChecked(true);
    // The file stores the position in the list, not the text shown: index 2 becomes "2".
    f.cbJD->setCurrentIndex(2);
    f.cbQXFS->setCurrentText(QStringLiteral("COM3"));
    f.ckBX->setChecked(true);
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(prompt.last().caption, QStringLiteral("提示："));

    EXPECT_EQ(value("select DWMC from GG_XTBL").toString(), QStringLiteral("Bright Optical"));
    EXPECT_EQ(value("select DEFAULT_FCZQ from GG_XTBL").toString(), QStringLiteral("15,365,"));
    EXPECT_EQ(value("select ALLOW_FKC from GG_XTBL").toString(), QStringLiteral("T"));
    EXPECT_EQ(value("select KMBM from GG_KM where KMMC='应收账款'").toString(),
              QStringLiteral("113101"));
    EXPECT_EQ(IniDefault->readString(kPublic, QStringLiteral("JD")), QStringLiteral("2"));
    EXPECT_EQ(IniDefault->readString(kPublic, QStringLiteral("QXFS")), QStringLiteral("COM3"));
    // Read with false as the fallback, so true can only come from a key that was really written.
    EXPECT_TRUE(IniDefault->readBool(QStringLiteral("POS"), QStringLiteral("BX"), false));
    EXPECT_TRUE(IniDefault->readBool(QStringLiteral("POS"), QStringLiteral("DH"), false));
    // Nothing takes effect before the reload.
    EXPECT_FALSE(AllowNegativeStock);
    // Already 2 before the reload and 2 again after it, as index 2 was saved; the switch for
    // negative stock is what shows the reload taking effect.
    EXPECT_EQ(AmountDecimals, 2);
    TFormDM::LoadOptions();
    EXPECT_TRUE(AllowNegativeStock);
    EXPECT_EQ(AmountDecimals, 2);
    EXPECT_EQ(DrawerPort, QStringLiteral("COM3"));
    EXPECT_EQ(DefaultRecheckPeriods, QStringLiteral("15,365,"));
}

// The save involves two stores with different fates. The table changes belong together, so when
// the company's short name cannot be written, the valid decimals entry is undone too. The ini file
// is outside that transaction and keeps its new key.
TEST_P(OptionFormTest, AFailedSaveRollsBackAndKeepsTheFileKeys) {
    TFormZT_Option f;
    f.edDWJC->setFocus();
    QTest::keyClicks(f.edDWJC, QStringLiteral("MY"));
    const int row = rowOf(f.options().SQL_XS, QStringLiteral("XM"), QStringLiteral("数量"));
    ASSERT_TRUE(typeCell(f.DBGridEh1, row, QStringLiteral("保留小数位位数"), QStringLiteral("4")));
    f.cbTC->setCurrentIndex(1);
    // Changes the row behind the open form, so the value the form read is no longer the stored one
    // and its save of the same field fails.
    db().exec("update GG_XTBL set DWJC='other'");
    f.tbSaveClick();
    EXPECT_TRUE(prompt.last().text.startsWith(QStringLiteral("保存失败！原因：")));
    EXPECT_EQ(prompt.last().icon, PromptIcon::Warning);
    EXPECT_NE(value("select XSW from GG_TB_XS where XM='数量'").toInt(), 4);
    EXPECT_EQ(value("select DWJC from GG_XTBL").toString(), QStringLiteral("other"));
    EXPECT_EQ(IniDefault->readInteger(kPublic, QStringLiteral("TC"), 0), 1);
}

TEST_P(OptionFormTest, DrawerTestTakesTheShownSettings) {
    TFormZT_Option f;
    int opened = 0;
    // Stands in for the drawer. By the time it is called the global port, speed and command must
    // already hold what the form shows, here COM5, 4800 and the entry beginning with "03:".
    f.openCashDrawer = [&opened] {
        ++opened;
        EXPECT_EQ(DrawerPort, QStringLiteral("COM5"));
        EXPECT_EQ(DrawerBaudRate, QStringLiteral("4800"));
        EXPECT_TRUE(DrawerCommand.startsWith(QStringLiteral("03:")));
    };
    f.cbQXFS->setCurrentText(QStringLiteral("COM5"));
    f.cbQXBTL->setCurrentText(QStringLiteral("4800"));
    f.cbQXSTR->setCurrentIndex(2);
    f.BitBtn1Click();
    // Makes sure the hook ran, because its checks would otherwise pass by not being made.
    EXPECT_EQ(opened, 1);
    // Not saved: the file keeps what it had.
    EXPECT_FALSE(IniDefault->valueExists(kPublic, QStringLiteral("QXFS")));
}

// The dialog is scripted to save and then end as rejected, so the reload must follow the window
// whatever its result.
TEST_P(OptionFormTest, TheMenuItemReloadsTheOptionsAfterTheWindow) {
    RegisterOptionForms();
    TFormMain main;
    prompt.answerModal([](QDialog* dialog) {
        auto* f = qobject_cast<TFormZT_Option*>(dialog);
        EXPECT_NE(f, nullptr);
        if (!f)
            return 0;
        // Flips the current value, so the comparison at the end cannot succeed by chance.
        f->ckLIMIT_GHS->setChecked(!LimitItemsBySupplier);
        f->cbJD->setCurrentIndex(1);
        f->tbSaveClick();
        return int(QDialog::Rejected);
    });
    // Read before the click, because the scripted answer runs inside XT_OptionClick and the reload
    // follows it.
    const bool before = LimitItemsBySupplier;
    main.XT_OptionClick();
    EXPECT_EQ(LimitItemsBySupplier, !before);
    EXPECT_EQ(AmountDecimals, 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, OptionFormTest,
                         ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return engineName(info.param).toStdString(); });

// ---- head-office connection ------------------------------------------------------------------

class HeadOfficeFormTest : public ::testing::Test {
protected:
    // The key is forgotten here and again in TearDown, so no test works with a key held over from
    // another.
    void SetUp() override {
        SecretStore::forgetKey();
        OpenIniFiles();
    }
    // Closes the ini files while the test folder still exists, since members are destroyed only
    // after TearDown.
    void TearDown() override {
        CloseIniFiles();
        SecretStore::forgetKey();
    }
    // Reads through a new IniFile on the same path, not the open IniDefault, so it shows what has
    // reached the file.
    QString jk(const char* key) {
        return IniFile(IniDefault->fileName())
            .readString(QStringLiteral("JK"), QString::fromLatin1(key));
    }

    TestFolder folder;
    ScriptedPrompt prompt;
};

// Follows the password all the way round: shown as dots, sealed in the file without its clear
// text, and readable again both by decrypt() and in a second dialog. It mixes Chinese and Latin
// characters, so the encoding is tested too.
TEST_F(HeadOfficeFormTest, SavesTheFourValuesWithThePasswordSealed) {
    TFormZT_JK_Database f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("总店数据库服务器(SQLServer)配置"));
    EXPECT_TRUE(f.edServer->text().isEmpty() && f.edPassword->text().isEmpty());
    EXPECT_EQ(f.edPassword->echoMode(), QLineEdit::Password);
    f.edServer->setText(QStringLiteral("10.0.0.5"));
    f.edUser->setText(QStringLiteral("sa"));
    f.edPassword->setText(QStringLiteral("总店Pw1"));
    f.edDbname->setText(QStringLiteral("HQ"));
    f.btSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(prompt.last().caption, QStringLiteral("提示："));
    EXPECT_EQ(jk("Server"), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(jk("User"), QStringLiteral("sa"));
    EXPECT_EQ(jk("Dbname"), QStringLiteral("HQ"));
    // The raw text from the file, taken before any decryption.
    const QString stored = jk("Password");
    EXPECT_TRUE(SecretStore::isEncrypted(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("Pw1")));
    EXPECT_EQ(SecretStore::decrypt(stored), QStringLiteral("总店Pw1"));
    // The dialog stays open, and a new one shows the password read back.
    EXPECT_EQ(f.result(), 0);
    TFormZT_JK_Database again;
    EXPECT_EQ(again.edPassword->text(), QStringLiteral("总店Pw1"));
    EXPECT_EQ(again.edDbname->text(), QStringLiteral("HQ"));
}

// The key holds plain text without the mark of a sealed value, and the form shows it as it stands.
// Saving seals it although nobody touched the box, and the other values are written back
// unchanged.
TEST_F(HeadOfficeFormTest, AClearPasswordOfAnOlderProgramIsReadAndSealedOnSave) {
    IniDefault->writeString(QStringLiteral("JK"), QStringLiteral("Password"),
                            QStringLiteral("old"));
    IniDefault->writeString(QStringLiteral("JK"), QStringLiteral("Server"), QStringLiteral("hq"));
    TFormZT_JK_Database f;
    EXPECT_EQ(f.edPassword->text(), QStringLiteral("old"));
    f.btSaveClick();
    EXPECT_TRUE(SecretStore::isEncrypted(jk("Password")));
    EXPECT_EQ(jk("Server"), QStringLiteral("hq"));
}

TEST_F(HeadOfficeFormTest, ClosingWithoutSavingKeepsTheOldValuesAndEmptyBoxesSaveEmpty) {
    IniDefault->writeString(QStringLiteral("JK"), QStringLiteral("Dbname"), QStringLiteral("HQ"));
    {
        TFormZT_JK_Database f;
        f.show();
        f.edDbname->setText(QStringLiteral("Other"));
        // Escape closes the dialog, and the file must still hold HQ although the box already said
        // Other.
        QTest::keyClick(&f, Qt::Key_Escape);
        EXPECT_EQ(f.result(), int(QDialog::Rejected));
        EXPECT_EQ(jk("Dbname"), QStringLiteral("HQ"));
    }
    TFormZT_JK_Database f;
    f.edDbname->clear();
    f.btSaveClick();
    const IniFile ini(IniDefault->fileName());
    for (const char* key : {"Server", "User", "Password", "Dbname"}) {
        // Presence and emptiness are checked separately, because an empty result alone would not
        // tell a cleared value from a missing key.
        EXPECT_TRUE(ini.valueExists(QStringLiteral("JK"), QString::fromLatin1(key))) << key;
        EXPECT_TRUE(jk(key).isEmpty()) << key;
    }
}

TEST_F(HeadOfficeFormTest, EnterMovesToTheNextBox) {
    TFormZT_JK_Database f;
    f.show();
    // The window must be shown and active first, otherwise no widget holds the application's
    // focus.
    QApplication::setActiveWindow(&f);
    f.edServer->setFocus();
    QTest::keyClick(f.edServer, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f.edUser);
    // The result is still 0 and not Accepted, which is 1, so Enter moved the focus without closing
    // the dialog as confirmed.
    EXPECT_EQ(f.result(), 0);
}

TEST_F(HeadOfficeFormTest, RegisteredForTheWindowsThatOpenIt) {
    // Starts from an empty registry, so the modes found below come from RegisterOptionForms()
    // alone.
    FormRegistry::instance().clear();
    RegisterOptionForms();
    EXPECT_EQ(FormRegistry::instance().mode(QStringLiteral("ZT_JK_Database")),
              FormRegistry::Mode::Modal);
    EXPECT_EQ(FormRegistry::instance().mode(QStringLiteral("XT_Option")),
              FormRegistry::Mode::Modal);
    QString caption;
    // The callback receives the dialog while it still exists, so the title is copied there for the
    // check afterwards.
    EXPECT_TRUE(FormRegistry::instance().runModal(
        QStringLiteral("ZT_JK_Database"), nullptr,
        [&caption](QDialog* d, int) { caption = d->windowTitle(); }));
    EXPECT_EQ(caption, QStringLiteral("总店数据库服务器(SQLServer)配置"));
    FormRegistry::instance().clear();
}

} // namespace
