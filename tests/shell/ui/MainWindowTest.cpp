/*
 * Drives a real main window through its menu, tool buttons, tabs and close logic, with scripted
 * answers standing in for message boxes and modal dialogs. A test registers window factories under
 * menu codes, sets the global login and account-set variables, then builds the window, because
 * enabled items, caption and status bar are worked out from that state. Later changes to the
 * globals or the registry reach the menu through a refresh such as ApplyMenuRights, or through a
 * handler that refreshes by itself. The results are read from the menu items, the tab row, the MDI
 * area and the prompt's record of what was shown.
 */
#include "platform/db/DbError.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/MainForm.h"
#include "shell/ui/MainMenu.h"
#include "shell/ui/ProgramStart.h"
#include "tests/shell/ui/UiTestForms.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Holds one main window per test plus the settings folder and the prompt script it depends on. The
// two helper objects are built before SetUp and outlive TearDown, so they are in force for the
// whole life of the window.
class MainWindowTest : public ::testing::Test {
protected:
    // The registry is one instance for the whole process, so factories left by an earlier test
    // would enable items here that a test expects to be disabled.
    void SetUp() override { FormRegistry::instance().clear(); }
    void TearDown() override {
        // The window goes before the registry is emptied, so no child is still open when its
        // registration disappears. Deleting null is harmless, which covers tests that never built
        // a window or already deleted it.
        delete main;
        FormRegistry::instance().clear();
    }

    // Registers a stand-in window for an item as the menu opens it.
    static void registerWindow(const QString& code, const QString& caption = {}) {
        const MainMenuItem* def = findMainMenuItem(code.toLatin1().constData());
        // A fatal assertion leaves only this helper, not the calling test; a mistyped code is
        // reported here and the test then runs on without that window.
        ASSERT_NE(def, nullptr);
        // Without a caption the menu's own text is used, access key included, so the tab of XS_XSD
        // reads "销售出库单(&C)". Tests that compare plain tab texts pass a caption.
        const QString title = caption.isEmpty() ? QString::fromUtf8(def->caption) : caption;
        // The factory kind must match how the menu opens the item. Codes of any other kind, such
        // as sub-menus, register nothing. The lambdas capture by value because they run long after
        // this call has returned.
        if (def->how == MainMenuItem::OneInstance)
            FormRegistry::instance().registerChild(
                code, [title](QWidget* owner) { return new TestChildForm(title, owner); });
        else if (def->how == MainMenuItem::Modal)
            FormRegistry::instance().registerModal(
                code, [code](QWidget* owner) { return new TestDialog(code, owner); });
    }
    // Covers the two kinds of item that need a factory, so an item still disabled afterwards is
    // disabled by its rights or its own state, not by a missing window.
    static void registerEveryWindow() {
        for (const MainMenuItem& def : mainMenuItems())
            if (def.how == MainMenuItem::OneInstance || def.how == MainMenuItem::Modal)
                registerWindow(QString::fromLatin1(def.code));
    }

    // Set the globals and register the windows before calling this. The navigator is opened
    // explicitly and takes tab 0, which is why the first child is found at tab 1. A test that
    // wants a second window must delete the first and null the pointer, since main is simply
    // overwritten.
    TFormMain* makeMain() {
        main = new TFormMain;
        main->resize(1000, 700);
        main->show();
        main->ShowNavigator();
        return main;
    }
    // Clicks a tab of Pc once its row has settled.
    void clickTab(int index) {
        QApplication::processEvents();
        // A real mouse click also reaches a tab that is already current, where setCurrentIndex
        // would emit no change signal and the handler would not run.
        QTest::mouseClick(main->Pc(), Qt::LeftButton, {}, main->Pc()->tabRect(index).center());
    }
    // Takes one off for the navigator, so the number is right only while the navigator is open.
    // Hidden and minimized children still count, because they stay in the sub-window list.
    int childCount() const { return int(main->clientArea()->subWindowList().size()) - 1; }
    QString childCaption(int tab) const { return main->Pc()->tabText(tab); }
    // Modal windows run so far, by object name.
    QStringList modalsRun() const {
        // The prompt records message boxes and modal dialogs in one list; filtering by kind leaves
        // the dialogs in the order they ran. Clearing the prompt restarts the list.
        QStringList names;
        for (const auto& s : prompt.shown())
            if (s.kind == QLatin1String("modal"))
                names << s.caption;
        return names;
    }

    TestFolder folder;
    ScriptedPrompt prompt;
    TFormMain* main = nullptr;
};

// Window systems follow a top-level caption with the application's display name, when one is set
// and the caption does not already end with it; the product title is the caption's own start.
TEST_F(MainWindowTest, TheCaptionShowsTheProductTitleOnce) {
    ProductTitle = QStringLiteral("明镜眼镜连锁管理系统");
    CompanyName = QStringLiteral("光明眼镜");
    // Runs once the names are set and before the window exists, so an application display name set
    // by it is already in force when the caption is read.
    PrepareApplication();
    makeMain();
    EXPECT_EQ(main->windowTitle(), ProductTitle + QLatin1Char(' ') + TFormDM::SoftVersion() +
                                       QStringLiteral(" － 光明眼镜专用"));
    const QString displayName = QGuiApplication::applicationDisplayName();
    QString shown = main->windowTitle();
    // Qt returns the application name when no display name is set, so equal names count as "not
    // set". Were the display name the product title, the caption would not end with it, the suffix
    // would be added, and the title would appear twice.
    if (displayName != QCoreApplication::applicationName() && !shown.endsWith(displayName))
        shown += QStringLiteral(" \u2014 ") + displayName;
    EXPECT_EQ(shown.count(ProductTitle), 1) << shown.toStdString();
}

// A window that cannot be made is reported like every other error, and the main window stays.
TEST_F(MainWindowTest, AWindowThatFailsToOpenIsReported) {
    // These factories bypass registerWindow because they have to throw. One is modal and the other
    // a child, and one is started from the menu and the other from the tool bar, so both opening
    // paths are covered.
    FormRegistry::instance().registerModal(QStringLiteral("ZL_PY"), [](QWidget*) -> QDialog* {
        throw DbError(QStringLiteral("no such table: GG_HZ"));
    });
    FormRegistry::instance().registerChild(QStringLiteral("XS_XSD"), [](QWidget*) -> MdiChildForm* {
        throw DbError(QStringLiteral("数据集没有打开"));
    });
    LoginName = QStringLiteral("admin");
    makeMain();
    main->menuItem(QStringLiteral("ZL_PY"))->trigger();
    main->toolButton(QStringLiteral("XS_XSD"))->trigger();
    // The exceptions must be caught inside the window's own handlers: one escaping from trigger
    // would end the test before this count is reached.
    ASSERT_EQ(prompt.count(), 2);
    EXPECT_EQ(prompt.texts(), (QStringList{QStringLiteral("no such table: GG_HZ"),
                                           QStringLiteral("数据集没有打开")}));
    for (const auto& shown : prompt.shown()) {
        EXPECT_EQ(shown.caption, QStringLiteral("提示："));
        EXPECT_EQ(shown.icon, PromptIcon::Warning);
    }
    EXPECT_TRUE(main->isVisible());
    // The failed child must leave no empty sub-window behind in the MDI area.
    EXPECT_EQ(childCount(), 0);
}

// Checks one right against each way of starting an item: menu, tool button, direct handler call,
// short-cut key and navigator link. The denied CG_RKD has a registered window as well, so only the
// missing right can stop it.
TEST_F(MainWindowTest, OneMenuRightGivesThatItemOnly) {
    registerWindow(QStringLiteral("XS_XSD"));
    registerWindow(QStringLiteral("CG_RKD"));
    LoginName = QStringLiteral("zhang");
    // The list holds item codes, each in single quotes and separated by commas. It is read when
    // the rights are applied, so it is set before the window is built.
    RightsMenu = QStringLiteral("'XS_XSD'");
    makeMain();

    EXPECT_TRUE(main->menuItem(QStringLiteral("XS_XSD"))->isEnabled());
    EXPECT_FALSE(main->menuItem(QStringLiteral("CG_RKD"))->isEnabled());
    EXPECT_FALSE(main->menuItem(QStringLiteral("BB_CG"))->isEnabled());
    EXPECT_FALSE(main->menuItem(QStringLiteral("XT_Option"))->isEnabled());
    // Top menus stay enabled even when nothing beneath them is granted; rights apply to the items
    // inside.
    for (QAction* top : main->mainMenu()->actions())
        EXPECT_TRUE(top->isEnabled()) << top->objectName().toStdString();

    // Tool button and handler of the denied item do nothing; the granted one opens.
    main->toolButton(QStringLiteral("CG_RKD"))->trigger();
    // A direct call goes past the disabled menu action, so this shows that the handler checks the
    // right itself.
    main->CG_RKDClick();
    EXPECT_EQ(childCount(), 0);
    main->toolButton(QStringLiteral("XS_XSD"))->trigger();
    ASSERT_EQ(childCount(), 1);
    EXPECT_EQ(childCaption(1), QStringLiteral("销售出库单(&C)"));
    FormRegistry::instance().liveChild(QStringLiteral("XS_XSD"))->close();
    ASSERT_EQ(childCount(), 0);

    // Short-cut keys.
    main->activateWindow();
    // Qt delivers short-cuts to the active window only. Without this wait the denied key would
    // seem to pass and the granted one would fail for the wrong reason.
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    // Ctrl+Alt+R belongs to the denied CG_RKD and Ctrl+Alt+C to the granted XS_XSD.
    QTest::keyClick(main, Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(childCount(), 0);
    QTest::keyClick(main, Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(childCount(), 1);

    // A navigator link reaches the same handlers.
    FormRegistry::instance().liveChild(QStringLiteral("XS_XSD"))->close();
    main->RunMenuItem(QStringLiteral("CG_RKD"));
    EXPECT_EQ(childCount(), 0);
    main->RunMenuItem(QStringLiteral("XS_XSD"));
    EXPECT_EQ(childCount(), 1);
}

// Builds a fresh window for each spelling of the name. The rights list is emptied each time, so
// the enabled items can come only from the administrator name.
TEST_F(MainWindowTest, AdministratorInAnyCaseHasEveryItemThatHasAWindow) {
    registerEveryWindow();
    TransferNeedsConfirm = true; // else KC_DRQR is hidden
    for (const char* name : {"admin", "Admin", "ADMIN"}) {
        SCOPED_TRACE(name);
        LoginName = QLatin1String(name);
        RightsMenu.clear();
        makeMain();
        for (const MainMenuItem& def : mainMenuItems()) {
            if (def.how == MainMenuItem::Separator || def.how == MainMenuItem::TopMenu)
                continue;
            EXPECT_TRUE(main->menuItem(QLatin1String(def.code))->isEnabled()) << def.code;
        }
        // The next pass overwrites the pointer, so the window must be deleted here. Nulling it
        // keeps TearDown from deleting it twice after the last pass.
        delete main;
        main = nullptr;
    }
}

// Rights match whole codes and are not passed between a sub-menu and its items, in either
// direction. CG_DD_HZB is granted while its parent BB_CG is not; BB_KC is granted while its item
// KC_KCMX is not. JS_YSYFKMXB and JS_YSYFKFXB differ by a single letter, and only the first is
// granted.
TEST_F(MainWindowTest, ItemsFollowTheirOwnNameOnly) {
    registerEveryWindow();
    LoginName = QStringLiteral("li");
    // Children listed, parent not: the parent stays disabled. A neighbour's right is not enough.
    RightsMenu = QStringLiteral("'CG_DD_HZB','CG_DD_MXB','JS_YSYFKMXB','BB_KC'");
    makeMain();
    EXPECT_FALSE(main->menuItem(QStringLiteral("BB_CG"))->isEnabled());
    EXPECT_TRUE(main->menuItem(QStringLiteral("CG_DD_HZB"))->isEnabled());
    EXPECT_TRUE(main->menuItem(QStringLiteral("BB_KC"))->isEnabled());
    EXPECT_FALSE(main->menuItem(QStringLiteral("KC_KCMX"))->isEnabled());
    EXPECT_TRUE(main->menuItem(QStringLiteral("JS_YSYFKMXB"))->isEnabled());
    EXPECT_FALSE(main->menuItem(QStringLiteral("JS_YSYFKFXB"))->isEnabled());
    main->JS_YSYFKFXBClick();
    EXPECT_EQ(childCount(), 0);
    main->JS_YSYFKMXBClick();
    EXPECT_EQ(childCount(), 1);

    // An empty list leaves everything disabled, yet the items without a rights check in their
    // handler still run from a link or a tool button.
    RightsMenu.clear();
    // Changing the list alone leaves the menu as it was; the items follow once the rights are
    // applied again.
    main->ApplyMenuRights();
    EXPECT_FALSE(main->menuItem(QStringLiteral("JS_YSYFKMXB"))->isEnabled());
    EXPECT_FALSE(main->menuItem(QStringLiteral("Help_About"))->isEnabled());
    main->FZ_MSGClick();
    main->Help_AboutClick();
    main->Help_OperationGuideClick();
    EXPECT_EQ(modalsRun(),
              QStringList({QStringLiteral("Help_About"), QStringLiteral("Help_OperationGuide")}));
    main->FZ_SystemLogClick();
    // The JS_YSYFKMXB window opened earlier is still there, since losing a right does not close
    // it. The calls above have therefore added exactly one child.
    EXPECT_EQ(childCount(), 2);
}

// TransferNeedsConfirm is not set here, so the item is hidden. RunMenuItem looks the handler up by
// code and pays no attention to visibility.
TEST_F(MainWindowTest, HiddenTransferConfirmationStillAnswersItsLink) {
    registerWindow(QStringLiteral("KC_DRQR"));
    LoginName = QStringLiteral("admin");
    makeMain();
    EXPECT_FALSE(main->menuItem(QStringLiteral("KC_DRQR"))->isVisible());
    main->RunMenuItem(QStringLiteral("KC_DRQR"));
    EXPECT_EQ(childCount(), 1);
}

// Even the administrator gets an item only when its window is registered. BB_CG is a sub-menu and
// XT_UpdateSoft opens no registered window, so both are enabled without one. The handlers of items
// lacking a window return silently, with neither a child nor a message.
TEST_F(MainWindowTest, ItemWithoutAWindowStaysDisabledAndOpensNothing) {
    LoginName = QStringLiteral("admin");
    makeMain();
    EXPECT_FALSE(main->menuItem(QStringLiteral("XS_XSD"))->isEnabled());
    EXPECT_FALSE(main->menuItem(QStringLiteral("XT_Option"))->isEnabled());
    EXPECT_TRUE(main->menuItem(QStringLiteral("BB_CG"))->isEnabled());
    EXPECT_TRUE(main->menuItem(QStringLiteral("XT_UpdateSoft"))->isEnabled());
    main->XS_XSDClick();
    main->XT_OptionClick();
    EXPECT_EQ(childCount(), 0);
    EXPECT_EQ(prompt.count(), 0);

    // A window registered later counts once the rights are applied again.
    registerWindow(QStringLiteral("XS_XSD"));
    main->ApplyMenuRights();
    EXPECT_TRUE(main->menuItem(QStringLiteral("XS_XSD"))->isEnabled());
}

// Three tabs mean the navigator at 0, XS_XSD at 1 and CG_RKD at 2. Opening XS_XSD again must reuse
// its window: the counts stay the same, while the active sub-window and the current tab move back
// to it.
TEST_F(MainWindowTest, OneLiveInstanceAndOneTab) {
    registerWindow(QStringLiteral("XS_XSD"), QStringLiteral("销售出库单"));
    registerWindow(QStringLiteral("CG_RKD"), QStringLiteral("采购入库单"));
    LoginName = QStringLiteral("admin");
    makeMain();

    main->XS_XSDClick();
    MdiChildForm* first = FormRegistry::instance().liveChild(QStringLiteral("XS_XSD"));
    main->CG_RKDClick();
    ASSERT_EQ(main->Pc()->count(), 3);
    EXPECT_EQ(main->Pc()->currentIndex(), 2);
    EXPECT_EQ(FormWindows::tabName(1), QStringLiteral("ts_FormTest"));

    main->XS_XSDClick();
    EXPECT_EQ(FormRegistry::instance().liveChild(QStringLiteral("XS_XSD")), first);
    EXPECT_EQ(childCount(), 2);
    EXPECT_EQ(main->Pc()->count(), 3);
    EXPECT_EQ(main->clientArea()->activeSubWindow(), first->subWindow());
    EXPECT_EQ(main->Pc()->currentIndex(), 1);

    // Closing and opening again makes a new window.
    first->close();
    // Deletions queued by close are not carried out by ordinary event processing outside an event
    // loop, so they are flushed by name. From here on first must not be dereferenced.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FormRegistry::instance().liveChild(QStringLiteral("XS_XSD")), nullptr);
    main->XS_XSDClick();
    // Compared with null rather than with first, because the new window may be allocated at the
    // address of the deleted one.
    EXPECT_NE(FormRegistry::instance().liveChild(QStringLiteral("XS_XSD")), nullptr);
    EXPECT_EQ(childCount(), 2);
    EXPECT_EQ(main->Pc()->count(), 3);
}

// Tabs start as navigator 0, XS_XSD 1, CG_RKD 2, KC_DBD 3, with 3 selected. Closing 3 selects 2.
// Closing 1 then moves CG_RKD from 2 to 1 without changing which window is selected, and closing
// that one falls back to 0.
TEST_F(MainWindowTest, ClosingAChildSelectsTheTabToItsLeft) {
    registerWindow(QStringLiteral("XS_XSD"), QStringLiteral("销售出库单"));
    registerWindow(QStringLiteral("CG_RKD"), QStringLiteral("采购入库单"));
    registerWindow(QStringLiteral("KC_DBD"), QStringLiteral("调拨单"));
    LoginName = QStringLiteral("admin");
    makeMain();
    main->XS_XSDClick();
    main->CG_RKDClick();
    main->KC_DBDClick();
    FormRegistry& r = FormRegistry::instance();

    r.liveChild(QStringLiteral("KC_DBD"))->close();
    ASSERT_EQ(main->Pc()->count(), 3);
    EXPECT_EQ(main->Pc()->currentIndex(), 2);
    EXPECT_EQ(childCaption(2), QStringLiteral("采购入库单"));
    // The MDI area must follow the tab row, otherwise the selected tab and the window in front
    // would differ.
    EXPECT_EQ(main->clientArea()->activeSubWindow(),
              r.liveChild(QStringLiteral("CG_RKD"))->subWindow());

    // A closing tab left of the selected one: the selected tab stays.
    r.liveChild(QStringLiteral("XS_XSD"))->close();
    ASSERT_EQ(main->Pc()->count(), 2);
    EXPECT_EQ(main->Pc()->currentIndex(), 1);
    EXPECT_EQ(childCaption(1), QStringLiteral("采购入库单"));

    // The only child: the navigator tab is selected.
    r.liveChild(QStringLiteral("CG_RKD"))->close();
    EXPECT_EQ(main->Pc()->count(), 1);
    EXPECT_EQ(main->Pc()->currentIndex(), 0);
}

TEST_F(MainWindowTest, ChoosingATabBringsItsWindowForward) {
    registerWindow(QStringLiteral("XS_XSD"), QStringLiteral("销售出库单"));
    registerWindow(QStringLiteral("CG_RKD"), QStringLiteral("采购入库单"));
    LoginName = QStringLiteral("admin");
    makeMain();
    main->XS_XSDClick();
    main->CG_RKDClick();
    QMdiSubWindow* sales =
        FormRegistry::instance().liveChild(QStringLiteral("XS_XSD"))->subWindow();
    // Minimized as well as behind CG_RKD, so the click has to restore the window and not merely
    // activate it.
    sales->showMinimized();
    clickTab(1);
    EXPECT_EQ(main->Pc()->currentIndex(), 1);
    EXPECT_FALSE(sales->isMinimized());
    EXPECT_EQ(main->clientArea()->activeSubWindow(), sales);
}

TEST_F(MainWindowTest, NavigatorTabComesBackWhenClicked) {
    registerWindow(QStringLiteral("XS_XSD"), QStringLiteral("销售出库单"));
    LoginName = QStringLiteral("admin");
    makeMain();
    QMdiSubWindow* navigator = main->navigatorWindow();
    ASSERT_NE(navigator, nullptr);
    // A tab finds its window through a tag holding the window's address as an integer. The tag
    // must be renewed whenever the navigator is rebuilt, which is checked again further down.
    EXPECT_EQ(FormWindows::tabTag(0), quintptr(navigator));
    EXPECT_EQ(navigator->geometry().topLeft(), QPoint(0, 0));
    main->XS_XSDClick();
    QMdiSubWindow* sales =
        FormRegistry::instance().liveChild(QStringLiteral("XS_XSD"))->subWindow();

    // While the navigator lives, clicking its tab only brings it forward.
    clickTab(0);
    EXPECT_EQ(main->navigatorWindow(), navigator);
    EXPECT_TRUE(sales->isVisible());

    navigator->close();
    // The navigator has to be really gone, not just waiting for deletion, before the click;
    // otherwise the branch that builds a new one would not be reached.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main->navigatorWindow(), nullptr);
    clickTab(0);
    ASSERT_NE(main->navigatorWindow(), nullptr);
    EXPECT_EQ(FormWindows::tabTag(0), quintptr(main->navigatorWindow()));
    EXPECT_EQ(main->Pc()->currentIndex(), 0);
    // Rebuilding the navigator hides the other children, unlike the first click, which left them
    // visible. The sub-window is not deleted, so sales remains a valid pointer and the tab count
    // stays at 2.
    EXPECT_FALSE(sales->isVisible()); // hidden, still open
    EXPECT_EQ(childCount(), 1);
    EXPECT_EQ(main->Pc()->count(), 2);

    // Its tab brings the hidden window back.
    clickTab(1);
    EXPECT_TRUE(sales->isVisible());
}

// Each of the three handlers must stop at its warning before its dialog runs. The empty list of
// modals proves that nothing got past the check.
TEST_F(MainWindowTest, SwitchingSetUserOrShiftIsRefusedWhileAChildIsOpen) {
    registerWindow(QStringLiteral("XS_XSD"));
    registerWindow(QStringLiteral("XT_ChangeZT"));
    registerWindow(QStringLiteral("XT_ReLogin"));
    registerWindow(QStringLiteral("FZ_JB"));
    LoginName = QStringLiteral("admin");
    makeMain();
    main->XS_XSDClick();

    main->XT_ChangeZTClick();
    main->XT_ReLoginClick();
    // The shift handover changes the operator too: no window may keep the outgoing one's rights.
    main->FZ_JBClick();
    // Fatal because the lines below index three entries; the order of the texts is the order of
    // the calls.
    ASSERT_EQ(prompt.count(), 3);
    EXPECT_EQ(prompt.shown()[0].text, QStringLiteral("[切换帐套]前，请先关闭所有已打开的窗口!"));
    EXPECT_EQ(prompt.shown()[1].text, QStringLiteral("[切换用户]前，请先关闭所有已打开的窗口!"));
    EXPECT_EQ(prompt.shown()[2].text, QStringLiteral("[交(接)班]前，请先关闭所有已打开的窗口!"));
    EXPECT_TRUE(modalsRun().isEmpty());
    for (const auto& s : prompt.shown()) {
        EXPECT_EQ(s.caption, QStringLiteral("提示"));
        EXPECT_EQ(s.icon, PromptIcon::Warning);
    }

    // With only the navigator open both proceed to their dialogs.
    prompt.clear();
    // No queued deletions are flushed after this close, so the check must already regard a closed
    // child as gone.
    FormRegistry::instance().liveChild(QStringLiteral("XS_XSD"))->close();
    main->XT_ChangeZTClick();
    main->XT_ReLoginClick();
    main->FZ_JBClick();
    EXPECT_EQ(modalsRun(), QStringList({QStringLiteral("XT_ChangeZT"), QStringLiteral("XT_ReLogin"),
                                        QStringLiteral("FZ_JB")}));
}

TEST_F(MainWindowTest, SwitchOutcomesAndReLogin) {
    registerWindow(QStringLiteral("XT_ChangeZT"));
    registerWindow(QStringLiteral("XT_ReLogin"));
    registerWindow(QStringLiteral("XT_Backup"));
    registerWindow(QStringLiteral("XS_XSD"));
    LoginName = QStringLiteral("admin");
    makeMain();

    // A successful re-login as a user with one right.
    prompt.answerModal([](QDialog*) {
        LoginName = QStringLiteral("wang");
        OperatorName = QStringLiteral("王五");
        RightsMenu = QStringLiteral("'XS_XSD'");
        return int(QDialog::Accepted);
    });
    main->XT_ReLoginClick();
    EXPECT_EQ(main->statusPanel(1), QStringLiteral("操作员:王五"));
    EXPECT_TRUE(main->menuItem(QStringLiteral("XS_XSD"))->isEnabled());
    // Its window is registered, so the item is disabled purely because the new user lacks the
    // right.
    EXPECT_FALSE(main->menuItem(QStringLiteral("XT_ChangeZT"))->isEnabled());

    // A failed switch closes the program without any question.
    LoginName = QStringLiteral("admin");
    main->ApplyMenuRights();
    prompt.clear();
    prompt.answerModal([](QDialog* d) {
        // The handler reads this property as well as the dialog result. Rejected with outcome 1
        // closes the program, so a plain cancel must not leave 1 here.
        d->setProperty("SwitchOutcome", 1);
        return int(QDialog::Rejected);
    });
    main->XT_ChangeZTClick();
    EXPECT_FALSE(main->isVisible());
    // The backup item is switched off on this path, and the window closes without the usual backup
    // offer; the prompt count confirms that nothing was asked.
    EXPECT_FALSE(main->menuItem(QStringLiteral("XT_Backup"))->isEnabled());
    EXPECT_EQ(prompt.count(), 1); // the dialog only
}

TEST_F(MainWindowTest, SwitchIntoASetOfANewerProgramEndsTheProgram) {
    TestAccountSet set(Engine::Sqlite);
    registerWindow(QStringLiteral("XT_ChangeZT"));
    makeMain();
    prompt.answerModal([&set](QDialog* d) {
        // The version is raised while the dialog is running, because the set is checked against
        // the program after the dialog returns. Ver99.0101 stands for a set newer than this
        // program.
        set.db().exec(QStringLiteral("update GG_XTBL set SoftVersion='Ver99.0101'"));
        d->setProperty("SwitchOutcome", 2);
        return int(QDialog::Accepted);
    });
    main->XT_ChangeZTClick();
    EXPECT_TRUE(LoginRefused);
    EXPECT_FALSE(main->isVisible());
    // Entry 0 is the dialog itself and entry 1 the upgrade notice. Further messages are allowed,
    // hence "at least two".
    ASSERT_GE(prompt.count(), 2);
    EXPECT_EQ(prompt.shown()[1].caption, QStringLiteral("升级提示"));
}

// First checks the texts of a set that is not enabled, then changes the globals and lets
// UpdateCaption bring the period panel, the XT_ZTQY caption and the visibility of KC_DRQR up to
// date in one call.
TEST_F(MainWindowTest, CaptionAndStatusBar) {
    ProductTitle = QStringLiteral("慧视眼镜店管理系统");
    CompanyName = QStringLiteral("光明眼镜");
    AccountSetName = QStringLiteral("测试帐套");
    OperatorName = QStringLiteral("管理员");
    ComputerName = QStringLiteral("PC-01");
    LoginName = QStringLiteral("admin");
    makeMain();
    EXPECT_EQ(main->windowTitle(), QStringLiteral("慧视眼镜店管理系统 ") + TFormDM::SoftVersion() +
                                       QStringLiteral(" － 光明眼镜专用"));
    EXPECT_EQ(main->statusPanel(0), QStringLiteral("帐套名称：测试帐套"));
    EXPECT_EQ(main->statusPanel(1), QStringLiteral("操作员：管理员"));
    EXPECT_EQ(main->statusPanel(2), QStringLiteral("机器号：PC-01"));
    EXPECT_EQ(main->statusPanel(3), QStringLiteral("会计期间：帐套未启用"));
    EXPECT_FALSE(main->menuItem(QStringLiteral("KC_DRQR"))->isVisible());

    AccountSetEnabled = true;
    StartYear = 2026;
    CurrentMonth = 7;
    TransferNeedsConfirm = true;
    main->UpdateCaption();
    EXPECT_EQ(main->menuItem(QStringLiteral("XT_ZTQY"))->text(), QStringLiteral("帐套取消启用"));
    // The month is written without a leading zero: year 2026 and month 7 give 2026年7月.
    EXPECT_EQ(main->statusPanel(3), QStringLiteral("会计期间：2026年7月"));
    EXPECT_TRUE(main->menuItem(QStringLiteral("KC_DRQR"))->isVisible());
}

// FormCloseQuery only returns the decision and does not close anything, so one window can be asked
// again and again with different answers. Each answer is queued before the call that uses it.
TEST_F(MainWindowTest, ExitQuestions) {
    LoginName = QStringLiteral("admin");
    registerWindow(QStringLiteral("XT_Backup"));
    makeMain();

    // Embedded set: the backup offer; Cancel keeps the window, Yes backs up and closes.
    prompt.answer(ID::CANCEL);
    EXPECT_FALSE(main->FormCloseQuery());
    EXPECT_EQ(prompt.last().text,
              QStringLiteral("退出时备份数据吗(是-备份；否-不备份；取消-不退出)?"));
    // The second button is the default, so pressing Enter means No: leave without a backup.
    EXPECT_EQ(prompt.last().flags, MB::YESNOCANCEL | MB::DEFBUTTON2 | MB::ICONQUESTION);
    prompt.answer(ID::NO);
    EXPECT_TRUE(main->FormCloseQuery());
    prompt.clear();
    prompt.answer(ID::YES);
    EXPECT_TRUE(main->FormCloseQuery());
    EXPECT_EQ(modalsRun(), QStringList{QStringLiteral("XT_Backup")});

    // A server set reached from another machine: the plain question only.
    DBType = 1;
    ComputerName = QStringLiteral("till-2");
    prompt.clear();
    prompt.answer(ID::NO);
    EXPECT_FALSE(main->FormCloseQuery());
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("您确认要退出系统吗?")});
    // Back to the embedded set, so that the missing right is the only possible reason for the
    // silence below.
    DBType = 0;

    // Without the backup right the window closes without a question.
    LoginName = QStringLiteral("zhao");
    RightsMenu = QStringLiteral("'XS_XSD'");
    prompt.clear();
    EXPECT_TRUE(main->FormCloseQuery());
    EXPECT_EQ(prompt.count(), 0);
}

TEST_F(MainWindowTest, ChildWithUnsavedWorkKeepsTheProgramOpen) {
    LoginName = QStringLiteral("admin");
    registerWindow(QStringLiteral("XS_XSD"));
    makeMain();
    main->XS_XSDClick();
    // The cast holds because registerWindow creates a TestChildForm for every child item.
    auto* child =
        static_cast<TestChildForm*>(FormRegistry::instance().liveChild(QStringLiteral("XS_XSD")));
    child->allowClose = false;
    EXPECT_FALSE(main->FormCloseQuery());
    // The child's refusal settles the matter before any backup or exit question is put, so the
    // user is not asked about an exit that cannot happen.
    EXPECT_EQ(prompt.count(), 0);
    EXPECT_FALSE(child->close());
    EXPECT_EQ(main->Pc()->count(), 2);
}

// Declining leaves the window open and no update requested. Accepting takes two answers in order,
// one for the upgrade and one for the exit, and only then is the update flagged and the window
// closed.
TEST_F(MainWindowTest, SoftwareUpdateAsksFirst) {
    LoginName = QStringLiteral("admin");
    makeMain();
    prompt.answer(ID::NO);
    main->XT_UpdateSoftClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("升级前必须选关闭软件。\n\n您确信要升级吗？"));
    EXPECT_EQ(prompt.last().flags, MB::YESNO | MB::DEFBUTTON2 | MB::ICONQUESTION);
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(main->updateRequested());

    prompt.answer(ID::YES); // upgrade
    prompt.answer(ID::YES); // and exit
    main->XT_UpdateSoftClick();
    EXPECT_TRUE(main->updateRequested());
    EXPECT_EQ(main->menuItem(QStringLiteral("XT_UpdateSoft"))->property("Tag").toInt(), 88);
    EXPECT_FALSE(main->isVisible());
}

// The handler is called directly instead of waiting for the 100 ms timer. The two settings work in
// opposite senses: the guide runs when ShowOperationGuide is 0, the reminder when Show is 1. The
// first call has both off, the second both on, with the guide first.
TEST_F(MainWindowTest, StartupTimerShowsGuideThenReminder) {
    LoginName = QStringLiteral("admin");
    registerWindow(QStringLiteral("Help_OperationGuide"));
    registerWindow(QStringLiteral("FZ_Remind"));

    folder.setIni(QStringLiteral("Public"), QStringLiteral("ShowOperationGuide"),
                  QStringLiteral("1"));
    folder.setIni(QStringLiteral("Remind"), QStringLiteral("Show"), QStringLiteral("0"));
    makeMain();
    EXPECT_TRUE(main->StartupTimer()->isSingleShot());
    EXPECT_EQ(main->StartupTimer()->interval(), 100);
    main->StartupTimerTimer();
    EXPECT_TRUE(modalsRun().isEmpty());

    folder.setIni(QStringLiteral("Public"), QStringLiteral("ShowOperationGuide"),
                  QStringLiteral("0"));
    folder.setIni(QStringLiteral("Remind"), QStringLiteral("Show"), QStringLiteral("1"));
    main->StartupTimerTimer();
    EXPECT_EQ(modalsRun(),
              QStringList({QStringLiteral("Help_OperationGuide"), QStringLiteral("FZ_Remind")}));

    // The reminder follows its menu right.
    prompt.clear();
    // This user is not the administrator and is granted nothing, so the reminder drops out while
    // the guide still runs; the guide depends on its setting alone.
    LoginName = QStringLiteral("qian");
    main->ApplyMenuRights();
    main->StartupTimerTimer();
    EXPECT_EQ(modalsRun(), QStringList{QStringLiteral("Help_OperationGuide")});
}

// Shows that handlers reread the state after their dialog is accepted: the lambdas change globals
// or settings only, and the test never refreshes the window itself.
TEST_F(MainWindowTest, ModalFollowUps) {
    LoginName = QStringLiteral("admin");
    registerWindow(QStringLiteral("XT_ZTQY"));
    registerWindow(QStringLiteral("XT_Option"));
    makeMain();
    EXPECT_EQ(main->statusPanel(3), QStringLiteral("会计期间：帐套未启用"));
    prompt.answerModal([](QDialog*) {
        AccountSetEnabled = true;
        StartYear = 2026;
        CurrentMonth = 1;
        return int(QDialog::Accepted);
    });
    main->XT_ZTQYClick();
    EXPECT_EQ(main->statusPanel(3), QStringLiteral("会计期间：2026年1月"));

    // The options editor refreshes the transfer-confirmation item.
    EXPECT_FALSE(main->menuItem(QStringLiteral("KC_DRQR"))->isVisible());
    prompt.answerModal([](QDialog*) {
        // Only the settings file is written, not the variable, so AmountDecimals can become 3 only
        // if XT_OptionClick loads the settings again.
        IniDefault->writeString(QStringLiteral("Public"), QStringLiteral("JD"),
                                QStringLiteral("3"));
        return int(QDialog::Accepted);
    });
    main->XT_OptionClick();
    EXPECT_EQ(AmountDecimals, 3);
}

// Needs no window because the rule is a static function of DBType and the data module's
// connection. An embedded set gets the offer at once; a server set needs an open connection to a
// server on this machine.
TEST(MainWindowBackupOffer, ServerSetOnlyOnTheServersMachine) {
    TestFolder folder;
    DBType = 0;
    EXPECT_TRUE(TFormMain::OffersBackupOnExit());
    DBType = 1;
    EXPECT_FALSE(TFormMain::OffersBackupOnExit()); // no data module: no offer
    REQUIRE_PG();
    TFormDM dm;
    FormDM = &dm;
    dm.MainConnection.open(PgServer::params());
    EXPECT_TRUE(TFormMain::OffersBackupOnExit()); // the test server runs on this machine
    dm.MainConnection.close();
    // The global points at a local object, so it is reset before dm goes out of scope; otherwise
    // later code would follow a dangling pointer.
    FormDM = nullptr;
    DBType = 0;
}

} // namespace
