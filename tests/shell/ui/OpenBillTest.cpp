/*
 * Covers the path from a bill's kind and number to the window that shows it. FindBillKind picks
 * the row that names window, menu item and caption, MenuRightDenied checks the operator's right
 * against the staff table, and OpenBill joins the two and loads the number into a registered child
 * window or a modal dialog. The database tests run once for each engine and share the form
 * registry, the BillWindows factories and the login values, which the fixture prepares anew.
 */
#include "shell/datamodule/DMForm.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/OpenDJForm.h"
#include "tests/shell/ui/BillTestForms.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedPrompt.h"

#include <QPointer>
#include <gtest/gtest.h>

namespace {

// The name in brackets is the bill's caption, so this text fits only refusals of the sales bill;
// the modal test spells out its own.
const QString kRefusal = QStringLiteral(
    "对不起，您没有[销售出库单]操作权限！\n\n请在[系统维护->权限设置->菜单]中设置！");

// The given name must be part of a kind's table or caption, not the other way round: "XSD" finds
// XSD_ZB, but a longer caption that merely ends like a known one finds nothing. With several hits
// the first row wins, which is how the single character for "bill" gives TFormQC_KCD. Case counts,
// brackets and dots are ordinary characters, and an empty name matches nothing although it is part
// of every text.
TEST(BillKindTest, KindsMatchByTableCaptionOrAnyPartInTableOrder) {
    struct Case {
        const char* name;
        const char* window; // "" for no match
    } const cases[] = {
        {"XSD_ZB", "TFormXS_XSD"},
        {"销售出库单", "TFormXS_XSD"},
        {"XSD", "TFormXS_XSD"},
        {"单", "TFormQC_KCD"},
        {"调价(促销)单", "TFormKC_TJD"},
        {"库存成本差额调整单", ""},
        {"xsd_zb", ""},
        {"JZPZ_ZB", "TFormZW_Jzpz"},
        {"QCKMD_ZB", "TFormQC_KMD"},
        {"交(接)班单", "TFormXS204"},
        {"取现.存款.转帐单", "TFormJS_ZZD"},
        {"", ""},
    };
    for (const Case& c : cases) {
        const BillKind* kind = FindBillKind(QString::fromUtf8(c.name));
        SCOPED_TRACE(c.name);
        // An empty window name marks a case that must find nothing; the loop moves on here so that
        // the null pointer is not used below.
        if (!*c.window) {
            EXPECT_EQ(kind, nullptr);
            continue;
        }
        ASSERT_NE(kind, nullptr);
        EXPECT_EQ(kind->window, QString::fromLatin1(c.window));
    }
    EXPECT_EQ(FindBillKind(QStringLiteral("调价(促销)单"))->menuItem, QStringLiteral("KC_TJD"));
    EXPECT_EQ(FindBillKind(QStringLiteral("JZPZ_ZB"))->caption, QStringLiteral("登记记帐凭证"));
    EXPECT_TRUE(FindBillKind(QStringLiteral("CZD_ZB"))->menuItem.isEmpty());
    // Pins the number of rows, and since the first match wins, a new row's position matters as
    // well.
    EXPECT_EQ(BillKinds().size(), 30);
}

// Gives each test its own account set with one staff row, and a sales bill window that records how
// often it was made and what it loaded.
class OpenBillTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (GetParam() == Engine::Postgres)
            REQUIRE_PG();
        set = std::make_unique<TestAccountSet>(GetParam());
        // Both registries outlive a single test, so factories left over from another one are
        // removed before new ones are added.
        FormRegistry::instance().clear();
        BillWindows::clear();
        // The rights deliberately leave out XS_XSD, so this operator is refused until a test
        // grants it. The list contains quotes itself and is therefore passed as a parameter.
        set->db().exec(QStringLiteral("insert into BM_YG(BM,MC,QX_CD) values('0101','张三',?)"),
                       {QStringLiteral("'CG_RKD','XS_DHD'")});
        FormRegistry::instance().registerChild(QStringLiteral("XS_XSD"), [this](QWidget* owner) {
            auto* form = new TestBillForm(owner);
            ++created;
            // A guarded pointer: it turns null by itself if the window is deleted, so TearDown
            // cannot delete it twice.
            last = form;
            return form;
        });
    }
    // The window is deleted before the account set it may still be using.
    void TearDown() override {
        if (last)
            delete last.data();
        FormRegistry::instance().clear();
        BillWindows::clear();
        set.reset();
    }
    // The code must be that of a staff row, since the right is looked up by it; the tests use
    // 0101, the row made in SetUp.
    void loginAs(const QString& name, const QString& code) {
        LoginName = name;
        UserCode = code;
        RightsMenu.clear(); // the check reads the staff row, not the rights of the login
    }
    void setMenuRights(const QString& list) {
        set->db().exec(QStringLiteral("update BM_YG set QX_CD=? where BM='0101'"), {list});
    }

    std::unique_ptr<TestAccountSet> set;
    ScriptedPrompt prompt;
    int created = 0;
    QPointer<TestBillForm> last;
};

TEST_P(OpenBillTest, MenuRightIsReadFromTheStaffRowAtEachCall) {
    // The administrator passes without reading anything.
    EXPECT_FALSE(MenuRightDenied(QStringLiteral("XS_XSD"), QStringLiteral("销售出库单")));
    loginAs(QStringLiteral("zhang"), QStringLiteral("0101"));
    // The login's own list grants the item, yet the call below is refused, which proves that only
    // the staff row counts.
    RightsMenu = QStringLiteral("'XS_XSD'");
    EXPECT_TRUE(MenuRightDenied(QStringLiteral("XS_XSD"), QStringLiteral("销售出库单")));
    ASSERT_EQ(prompt.count(), 1);
    EXPECT_EQ(prompt.last().text, kRefusal);
    EXPECT_EQ(prompt.last().caption, QStringLiteral("提示"));
    EXPECT_EQ(prompt.last().icon, PromptIcon::Warning);

    setMenuRights(QStringLiteral("'CG_RKD','XS_XSD'"));
    EXPECT_FALSE(MenuRightDenied(QStringLiteral("XS_XSD"), QStringLiteral("销售出库单")));
    // A code that only contains the item's name does not count.
    setMenuRights(QStringLiteral("'XS_XSDX'"));
    // The names are compared with their quotes, so 'XS_XSDX' does not pass for 'XS_XSD'.
    EXPECT_TRUE(MenuRightDenied(QStringLiteral("XS_XSD"), QStringLiteral("销售出库单")));
    // An empty list allows everything.
    setMenuRights(QString());
    EXPECT_FALSE(MenuRightDenied(QStringLiteral("XS_XSD"), QStringLiteral("销售出库单")));
    // Two refusals gave two messages; the calls that were allowed showed none.
    EXPECT_EQ(prompt.count(), 2);
}

TEST_P(OpenBillTest, OpensTheMenuWindowOnceAndLoadsEachNumber) {
    OpenBill(QStringLiteral("XSD_ZB"), QStringLiteral("2612210001"));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->loaded, QStringList{QStringLiteral("2612210001")});
    // The same instance shows the next bill, by caption or by code.
    OpenBill(QStringLiteral("销售出库单"), QStringLiteral("2612210002"));
    OpenBill(QStringLiteral("XSD"), QStringLiteral("2612210003"));
    EXPECT_EQ(created, 1);
    // The numbers are loaded in the order of the calls, the first one included, so creating the
    // window and reusing it end in the same load step.
    EXPECT_EQ(last->loaded, (QStringList{QStringLiteral("2612210001"), QStringLiteral("2612210002"),
                                         QStringLiteral("2612210003")}));
    EXPECT_EQ(last->Edit_ID->text(), QStringLiteral("2612210003"));
    EXPECT_EQ(FormRegistry::instance().liveChild(QStringLiteral("XS_XSD")), last.data());
    EXPECT_EQ(prompt.count(), 0);
}

TEST_P(OpenBillTest, NothingOpensForEmptyInputsUnmatchedKindsOrMissingWindows) {
    OpenBill(QString(), QStringLiteral("1"));
    OpenBill(QStringLiteral("XSD_ZB"), QString());
    OpenBill(QStringLiteral("库存成本差额调整单"), QStringLiteral("1"));
    // The purchase receipt has no window yet: its right is checked, nothing opens.
    OpenBill(QStringLiteral("RKD_ZB"), QStringLiteral("1"));
    EXPECT_EQ(created, 0);
    // No operator is logged in here, so even the kind whose right is checked passes without a
    // message.
    EXPECT_EQ(prompt.count(), 0);
}

TEST_P(OpenBillTest, ARefusedRightShowsTheMessageAndOpensNothing) {
    loginAs(QStringLiteral("zhang"), QStringLiteral("0101"));
    OpenBill(QStringLiteral("XSD_ZB"), QStringLiteral("2612210001"));
    EXPECT_EQ(created, 0);
    ASSERT_EQ(prompt.count(), 1);
    EXPECT_EQ(prompt.last().text, kRefusal);
    // Granted in the staff row: the window opens without a new login.
    setMenuRights(QStringLiteral("'XS_XSD'"));
    OpenBill(QStringLiteral("XSD_ZB"), QStringLiteral("2612210001"));
    EXPECT_EQ(created, 1);
    EXPECT_EQ(prompt.count(), 1);
}

// This window has no load call of the usual kind: the number must be in the combo before its
// change handler runs, and the exit handler follows. Both recorded calls carry the number, which
// fixes that order.
TEST_P(OpenBillTest, OpeningStockTakesTheNumberInItsComboThenChangeAndExit) {
    QPointer<TestComboBillForm> form;
    FormRegistry::instance().registerChild(QStringLiteral("ZT_SPKC"), [&form](QWidget* owner) {
        form = new TestComboBillForm(owner);
        return form.data();
    });
    OpenBill(QStringLiteral("QCKCD_ZB"), QStringLiteral("QC0001"));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->calls,
              (QStringList{QStringLiteral("Change:QC0001"), QStringLiteral("Exit:QC0001")}));
    // TearDown deletes only the sales bill window, so this one is deleted here.
    delete form.data();
}

// Modal factories receive the number when the dialog is made, unlike child windows, which are made
// first and loaded afterwards.
TEST_P(OpenBillTest, ModalKindsRunADialogMadeForTheNumberAndFreeIt) {
    QString madeFor;
    QPointer<QDialog> made;
    BillWindows::registerModal(QStringLiteral("TFormXS_BHD"),
                               [&](QWidget* owner, const QString& billNo) -> QDialog* {
                                   madeFor = billNo;
                                   made = new TestBillDialog(billNo, owner);
                                   return made.data();
                               });
    prompt.answerModal([](QDialog* d) {
        // EXPECT is used because ASSERT returns without a value and would not compile in a lambda
        // that returns one.
        EXPECT_EQ(d->windowTitle(), QStringLiteral("BH0007"));
        return int(QDialog::Accepted);
    });
    // The replenishment bill needs no menu right, even for an operator without the item.
    loginAs(QStringLiteral("zhang"), QStringLiteral("0101"));
    OpenBill(QStringLiteral("BHD_ZB"), QStringLiteral("BH0007"));
    EXPECT_EQ(madeFor, QStringLiteral("BH0007"));
    // The guarded pointer is null, so OpenBill has deleted the dialog after it closed.
    EXPECT_TRUE(made.isNull());
    // The dialog itself is the only prompt recorded, so no refusal came before it.
    ASSERT_EQ(prompt.count(), 1);
    EXPECT_EQ(prompt.last().kind, QStringLiteral("modal"));

    // A modal kind with a menu right is refused before any dialog is made.
    BillWindows::registerModal(QStringLiteral("TFormXS_YGD"),
                               [&](QWidget* owner, const QString& billNo) -> QDialog* {
                                   madeFor = billNo;
                                   return new TestBillDialog(billNo, owner);
                               });
    OpenBill(QStringLiteral("验光制镜单"), QStringLiteral("YG0001"));
    // Still the earlier number: the second factory was never called.
    EXPECT_EQ(madeFor, QStringLiteral("BH0007"));
    EXPECT_EQ(
        prompt.last().text,
        QStringLiteral(
            "对不起，您没有[验光制镜单]操作权限！\n\n请在[系统维护->权限设置->菜单]中设置！"));
}

// The suffix becomes part of the test name, so engineName must give a distinct word of letters and
// digits for each engine.
INSTANTIATE_TEST_SUITE_P(Engines, OpenBillTest, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return engineName(info.param).toStdString(); });

} // namespace
