/*
 * Opens shell windows in a real main window and checks that they and their visible buttons fit its
 * client area. The fixture shows the window, lets the placement measures be taken and then makes
 * it lower, so the measures are larger than the room left. Windows are opened by menu code and
 * found again through FormRegistry, and all rectangles are compared in viewport coordinates.
 */
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/MainForm.h"
#include "shell/ui/MdiChildForm.h"
#include "shell/ui/ShellForms.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedPrompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

namespace {

// The main window on a 1600 x 1000 screen. The child windows' placement measures are taken when
// it comes up; a window manager then takes room for its frame, so the client area ends up smaller
// than measured.
class ChildWindowFit : public ::testing::Test {
protected:
    void SetUp() override {
        // The registry is a single shared instance, so it is emptied before and after each test.
        FormRegistry::instance().clear();
        RegisterShellForms();
        main = new TFormMain;
        main->resize(1600, 1000);
        main->show();
        main->ShowNavigator();
        QApplication::processEvents();
        // Must come after the first showing: resizing earlier would let the measures match the
        // smaller area.
        main->resize(1600, 960);
        QApplication::processEvents();
    }
    void TearDown() override {
        // The window goes first, while the registry entries, the account set and the prompt still
        // exist.
        delete main;
        FormRegistry::instance().clear();
    }
    QRect room() const { return main->clientArea()->viewport()->rect(); }
    QMdiSubWindow* open(const char* code) {
        EXPECT_TRUE(main->RunMenuItem(QLatin1String(code)));
        QApplication::processEvents();
        MdiChildForm* form = FormRegistry::instance().liveChild(QLatin1String(code));
        return form ? form->subWindow() : nullptr;
    }
    // The window and every button in it lie inside the client area.
    void expectInside(QMdiSubWindow* sub) {
        ASSERT_NE(sub, nullptr);
        EXPECT_TRUE(room().contains(sub->geometry())) << sub->geometry().height();
        QWidget* viewport = main->clientArea()->viewport();
        for (QAbstractButton* b : sub->widget()->findChildren<QAbstractButton*>()) {
            // Buttons on hidden pages have no meaningful position, so they are left out.
            if (!b->isVisibleTo(sub))
                continue;
            const QRect at(b->mapTo(viewport, QPoint(0, 0)), b->size());
            EXPECT_TRUE(room().contains(at)) << b->text().toStdString();
        }
    }

    TestAccountSet set{Engine::Sqlite};
    ScriptedPrompt prompt;
    TFormMain* main = nullptr;
};

TEST_F(ChildWindowFit, ChildWindowsAndTheirButtonsStayInsideTheClientArea) {
    // Guards the setup: if the room were not lower than the measured height, the checks below
    // would prove little.
    ASSERT_LT(room().height(), FormWindows::measures().fillHeight);
    for (const char* code : {"XT_QX", "FZ_SystemLog", "Help_Rjyl", "FZ_FXQ"}) {
        SCOPED_TRACE(code);
        QMdiSubWindow* sub = open(code);
        expectInside(sub);
        // The assertion in expectInside leaves only that helper, so a null window can still get
        // here.
        if (sub)
            sub->close();
        QApplication::processEvents();
    }
}

TEST_F(ChildWindowFit, OpenWindowsFollowTheClientAreaWhenItShrinks) {
    expectInside(main->navigatorWindow());
    QMdiSubWindow* sub = open("FZ_SystemLog");
    ASSERT_NE(sub, nullptr);
    // The windows stay open during the resize, so they have to be moved or shrunk, not placed
    // anew.
    main->resize(1200, 700);
    QApplication::processEvents();
    expectInside(sub);
    expectInside(main->navigatorWindow());
}

} // namespace
