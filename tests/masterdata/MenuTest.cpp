/*
 * Opens the master data windows from the main window's menu, its navigator links and its click
 * handlers, and checks that the right one appears. The fixture registers the forms, then makeMain
 * builds and publishes the main window. Windows that stay open are looked up through the
 * registry's liveChild under their item name. Modal ones are caught by a callback that must be
 * queued before the click and that records the title.
 */
#include "masterdata/ui/MasterDataForms.h"
#include "masterdata/ui/PriceManagerForm.h"
#include "masterdata/ui/ZL_BMForm.h"
#include "masterdata/ui/ZL_DWLBForm.h"
#include "masterdata/ui/ZL_SPForm.h"
#include "masterdata/ui/ZL_WLDWForm.h"
#include "masterdata/ui/ZL_YGForm.h"
#include "masterdata/ui/ZpcxManagerForm.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/MainForm.h"
#include "shell/ui/NavigatorLinks.h"
#include "shell/ui/ShellForms.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedPrompt.h"

#include <QAction>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// The form registry is one object for the whole process, so it is emptied before the forms are
// registered and again after the test. Otherwise registrations would carry over from one test to
// the next.
class MasterDataMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        FormRegistry::instance().clear();
        RegisterShellForms();
        RegisterMasterDataForms();
    }
    void TearDown() override {
        // The window goes first, while the registry is still filled and the account set and prompt
        // members still exist. If makeMain was not called, main is null and the delete does
        // nothing.
        delete main;
        FormRegistry::instance().clear();
    }
    // Call this once per test, after setting any login name or rights the test needs. TearDown
    // deletes only the window that main points to last.
    TFormMain* makeMain() {
        main = new TFormMain;
        FormMain = main; // as the program's start-up publishes it
        main->resize(1000, 700);
        main->show();
        main->ShowNavigator();
        return main;
    }

    TestAccountSet set;
    ScriptedPrompt prompt;
    TFormMain* main = nullptr;
};

TEST_F(MasterDataMenuTest, TheItemsOpenTheirWindowsFromTheMenuAndTheNavigator) {
    makeMain();
    for (const char* item : {"ZL_BM", "ZL_YG", "ZL_ZW", "ZL_KM", "ZL_JSFS"})
        EXPECT_TRUE(main->menuItem(QLatin1String(item))->isEnabled()) << item;

    main->RunMenuItem(NavigatorLinks::menuItemOf(9101));
    // qobject_cast gives null for a missing window as well as for one of another class, so the
    // assertion below covers both and stops the test before the pointer is used.
    auto* departments =
        qobject_cast<TFormZL_BM*>(FormRegistry::instance().liveChild(QStringLiteral("ZL_BM")));
    ASSERT_NE(departments, nullptr);
    EXPECT_TRUE(departments->query().isOpen());
    // The window is already open, so the click must leave the same object registered; the pointer
    // comparison would expose a replacement.
    main->ZL_BMClick();
    EXPECT_EQ(FormRegistry::instance().liveChild(QStringLiteral("ZL_BM")), departments);

    main->RunMenuItem(NavigatorLinks::menuItemOf(9102));
    auto* staff =
        qobject_cast<TFormZL_YG*>(FormRegistry::instance().liveChild(QStringLiteral("ZL_YG")));
    ASSERT_NE(staff, nullptr);
    // The rights button runs the main window's permission item.
    staff->tbQXClick();
    EXPECT_NE(FormRegistry::instance().liveChild(QStringLiteral("XT_QX")), nullptr);

    QString modal;
    // The callback stands in for the user while the dialog is up. It copies the title out, because
    // the test has no pointer to the dialog afterwards.
    prompt.answerModal([&](QDialog* d) {
        modal = d->windowTitle();
        return 0;
    });
    main->ZL_ZWClick();
    EXPECT_EQ(modal, QStringLiteral("职务资料"));
}

TEST_F(MasterDataMenuTest, PartnerItemsOpenTheirWindowsAndTheTreeOpensTheCategories) {
    makeMain();
    for (const char* item : {"ZL_WLDW", "ZL_DWLB", "ZL_HYJB", "ZL_CZLX"})
        EXPECT_TRUE(main->menuItem(QLatin1String(item))->isEnabled()) << item;
    main->ZL_WLDWClick();
    auto* partners =
        qobject_cast<TFormZL_WLDW*>(FormRegistry::instance().liveChild(QStringLiteral("ZL_WLDW")));
    ASSERT_NE(partners, nullptr);
    EXPECT_TRUE(partners->query().isOpen());

    // "新增类别" asks first; No keeps the category window shut.
    prompt.answer(ID::NO);
    // Selecting the node is enough to raise the question, so the answer had to be queued before
    // this call.
    ASSERT_TRUE(partners->selectCategory(QStringLiteral("AddNewCode")));
    EXPECT_EQ(prompt.last().text, QStringLiteral("您确信要新增类别吗?"));
    EXPECT_EQ(FormRegistry::instance().liveChild(QStringLiteral("ZL_DWLB")), nullptr);
    prompt.answer(ID::YES);
    // The node is still current after the No, so a click on the tree asks again without a new
    // selection.
    partners->tv_lbClick();
    EXPECT_NE(
        qobject_cast<TFormZL_DWLB*>(FormRegistry::instance().liveChild(QStringLiteral("ZL_DWLB"))),
        nullptr);

    QStringList modals;
    // Two callbacks are queued, one for each dialog. The list keeps their order, so swapped
    // windows would fail the comparison as well as missing ones.
    for (int i = 0; i < 2; ++i)
        prompt.answerModal([&](QDialog* d) {
            modals << d->windowTitle();
            return 0;
        });
    main->ZL_HYJBClick();
    main->ZL_CZLXClick();
    EXPECT_EQ(modals, QStringList({QStringLiteral("会员级别"), QStringLiteral("充值类型")}));
}

TEST_F(MasterDataMenuTest, TheProductItemsOpenTheirWindows) {
    makeMain();
    for (const char* item : {"ZL_SPZL", "ZL_SPLB", "ZL_YJLX"})
        EXPECT_TRUE(main->menuItem(QLatin1String(item))->isEnabled()) << item;
    main->RunMenuItem(QStringLiteral("ZL_SPZL"));
    auto* products =
        qobject_cast<TFormZL_SP*>(FormRegistry::instance().liveChild(QStringLiteral("ZL_SPZL")));
    ASSERT_NE(products, nullptr);
    EXPECT_TRUE(products->query().isOpen());
    // The tree's "新增类别" node opens the category window after asking.
    for (QTreeWidgetItemIterator it(products->panel->tv); *it; ++it)
        if (MasterEditorPanel::keyOf(*it) == QLatin1String("AddNewCode"))
            products->panel->tv->setCurrentItem(*it);
    // The answer is queued only after the node has become current, so here the question is
    // expected from tv_lbClick itself.
    prompt.answer(ID::YES);
    products->tv_lbClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("您确信要新增类别吗?"));
    EXPECT_NE(FormRegistry::instance().liveChild(QStringLiteral("ZL_SPLB")), nullptr);

    QString modal;
    prompt.answerModal([&](QDialog* d) {
        modal = d->windowTitle();
        return 0;
    });
    main->RunMenuItem(QStringLiteral("ZL_YJLX"));
    EXPECT_EQ(modal, QStringLiteral("眼镜类型"));
}

TEST_F(MasterDataMenuTest, ThePricingAndPromotionItemsOpenTheirWindows) {
    makeMain();
    // The handlers are called directly, without going through the menu actions; the enabled state
    // of these two items is not checked here.
    main->FZ_PriceManagerClick();
    auto* prices = qobject_cast<TFormPriceManager*>(
        FormRegistry::instance().liveChild(QStringLiteral("FZ_PriceManager")));
    ASSERT_NE(prices, nullptr);
    EXPECT_EQ(prices->windowTitle(), QStringLiteral("定价管理"));
    main->FZ_ZpcxManagerClick();
    auto* promotions = qobject_cast<TFormZpcxManager*>(
        FormRegistry::instance().liveChild(QStringLiteral("FZ_ZpcxManager")));
    ASSERT_NE(promotions, nullptr);
    EXPECT_EQ(promotions->windowTitle(), QStringLiteral("赠品促销管理"));
}

TEST_F(MasterDataMenuTest, AnItemWithoutTheMenuRightStaysShut) {
    // A non-administrator whose menu rights name ZL_YG alone. Both globals are in place before the
    // main window is built, and the list holds item names in single quotes.
    LoginName = QStringLiteral("zw");
    RightsMenu = QStringLiteral("'ZL_YG'");
    makeMain();
    EXPECT_FALSE(main->menuItem(QStringLiteral("ZL_BM"))->isEnabled());
    EXPECT_TRUE(main->menuItem(QStringLiteral("ZL_YG"))->isEnabled());
    // Calling the handler directly bypasses the disabled action, so this shows that the handler
    // refuses by itself and does not rely on the greyed item.
    main->ZL_BMClick();
    EXPECT_EQ(FormRegistry::instance().liveChild(QStringLiteral("ZL_BM")), nullptr);
}

} // namespace
