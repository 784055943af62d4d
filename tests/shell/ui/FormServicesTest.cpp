/*
 * Checks how child forms are placed, tabbed and closed inside an MDI main window, and how key
 * presses and editor states are handled on them. SetUp builds a frame with a tab bar and an MDI
 * area and publishes them to DMWindows together with the measures. The forms and the DMWindows
 * calls then work on what was published, so publishing has to come before the first form opens. An
 * opened form adds a tab tagged with its subwindow, and closing the form takes that tab away
 * again. The placement arithmetic and the enabling of editors by tag need no main window.
 */
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/FormPlacement.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/MdiChildForm.h"
#include "tests/shell/ui/UiTestForms.h"
#include "tests/support/TestEnv.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A main window stand-in: a tab bar with the navigator tab and a client area.
class FormServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame.resize(800, 600);
        auto* layout = new QVBoxLayout(&frame);
        layout->setContentsMargins(0, 0, 0, 0); // the client area is as wide as the measures say
        pc = new QTabBar(&frame);
        pc->addTab(QStringLiteral("导航窗口"));
        area = new QMdiArea(&frame);
        layout->addWidget(pc);
        layout->addWidget(area);
        frame.show();
        DMWindows::PublishMainWindow(&frame, pc, area, FormPlacement::fromClient(800, 600, 60, 26));
    }
    // The published pointers refer to members of this fixture, which are destroyed after TearDown.
    // They are withdrawn first so that DMWindows does not keep pointers to dead widgets.
    void TearDown() override { DMWindows::PublishMainWindow(nullptr, nullptr, nullptr, {}); }

    // Opens a form the way the program does. The form is created without a parent and gets its
    // subwindow and tab from showInMainWindow, so subWindow() is usable as soon as this returns.
    TestChildForm* open(const QString& caption) {
        auto* f = new TestChildForm(caption);
        f->showInMainWindow();
        return f;
    }

    TestFolder folder;
    QWidget frame;
    QTabBar* pc = nullptr;
    QMdiArea* area = nullptr;
};

TEST(FormPlacementTest, PositionsByCode) {
    const FormPlacement p = FormPlacement::fromClient(800, 600, 60, 26);
    const QRect small(5, 7, 300, 200);
    // F fills the client area: the full width of 800, and a height of 510, which is 600 less 60,
    // less 26 and less 4 more. The size passed in does not matter here.
    EXPECT_EQ(p.place(QStringLiteral("F"), small), QRect(0, 0, 800, 510));
    // C centres both ways and then moves up by 60: (800 - 300) / 2 = 250 and (600 - 200) / 2 - 60
    // = 140. L centres only the left edge and keeps the top at 0.
    EXPECT_EQ(p.place(QStringLiteral("C"), small), QRect(250, 200 - 60, 300, 200));
    EXPECT_EQ(p.place(QStringLiteral("L"), small), QRect(250, 0, 300, 200));
    EXPECT_EQ(p.place(QStringLiteral("LT"), small), QRect(0, 0, 300, 200));
    for (const char* other : {"f", "c", "", "X", "CF"})
        EXPECT_FALSE(p.place(QLatin1String(other), small).has_value()) << other;
    // Taller or wider than the client area: negative edges, truncated toward zero.
    const QRect big(0, 0, 901, 1001);
    // (800 - 901) / 2 is -50.5 and (600 - 1001) / 2 is -200.5. Rounding down instead of truncating
    // would give -51 and -201.
    EXPECT_EQ(p.place(QStringLiteral("C"), big), QRect(-50, -200 - 60, 901, 1001));
    EXPECT_EQ(p.place(QStringLiteral("L"), big)->left(), -50);
}

TEST_F(FormServicesTest, PlaceFormMovesTheChildsWindow) {
    TestChildForm* child = open(QStringLiteral("采购入库单"));
    EXPECT_EQ(child->subWindow()->geometry(), QRect(0, 0, 800, 510));
    // The window opened filling the area, so it is made smaller first; otherwise centring could
    // not be told apart from the opening position.
    child->subWindow()->resize(300, 200);
    DMWindows::PlaceForm(child, QStringLiteral("C"), QStringLiteral("H"));
    EXPECT_EQ(child->subWindow()->geometry(), QRect(250, 140, 300, 200));
    EXPECT_FALSE(child->subWindow()->windowFlags().testFlag(Qt::FramelessWindowHint));
    // An unknown position code leaves the geometry alone, but the border code is still applied.
    DMWindows::PlaceForm(child, QStringLiteral("?"), QStringLiteral("N"));
    EXPECT_EQ(child->subWindow()->geometry(), QRect(250, 140, 300, 200));
    EXPECT_TRUE(child->subWindow()->windowFlags().testFlag(Qt::FramelessWindowHint));
    // Qt hides a widget when its window flags change, so the window must have been shown again
    // after losing its frame.
    EXPECT_TRUE(child->subWindow()->isVisible());
}

TEST_F(FormServicesTest, TabsFollowTheChildren) {
    TestChildForm* a = open(QStringLiteral("盘点单"));
    TestChildForm* b = open(QStringLiteral("盘点单"));
    ASSERT_EQ(pc->count(), 3);
    // Captions may repeat, so the tag, which holds the subwindow's address, is what tells two tabs
    // apart.
    EXPECT_EQ(FormWindows::tabTag(1), quintptr(a->subWindow()));
    EXPECT_EQ(FormWindows::tabTag(2), quintptr(b->subWindow()));

    // Same caption: either window selects the later tab.
    pc->setCurrentIndex(0);
    DMWindows::ActivateFormTab(a);
    EXPECT_EQ(pc->currentIndex(), 2);

    // Renamed after its tab was made: not found, nothing changes.
    pc->setCurrentIndex(0);
    a->setWindowTitle(QStringLiteral("盘点单 2"));
    DMWindows::ActivateFormTab(a);
    EXPECT_EQ(pc->currentIndex(), 0);

    // Removing a window that has no tab leaves the selection and brings its window forward.
    TestChildForm stray(QStringLiteral("无"));
    // Tab 1 belongs to a while b is made the active window, so the two disagree. The removal call
    // then activates the window of the selected tab, which is a's.
    pc->setCurrentIndex(1);
    area->setActiveSubWindow(b->subWindow());
    DMWindows::RemoveFormTab(&stray);
    EXPECT_EQ(pc->count(), 3);
    EXPECT_EQ(pc->currentIndex(), 1);
    EXPECT_EQ(area->activeSubWindow(), a->subWindow());

    // The navigator's tab is never removed, even for a window tagged on it.
    FormWindows::setTabTag(0, quintptr(b->subWindow()));
    b->close();
    EXPECT_EQ(pc->count(), 2);
    EXPECT_EQ(pc->tabText(0), QStringLiteral("导航窗口"));
}

TEST_F(FormServicesTest, ChildStepsRunOnce) {
    TestChildForm* child = open(QStringLiteral("报损单"));
    QMdiSubWindow* sub = child->subWindow();
    bool cleared = false;
    child->setInstanceReference([&cleared] { cleared = true; });
    EXPECT_EQ(child->showInMainWindow(), sub); // a second show only brings it forward
    EXPECT_EQ(pc->count(), 2);

    // A refused close must leave everything in place: the tab stays and the instance reference is
    // not cleared.
    child->allowClose = false;
    EXPECT_FALSE(sub->close());
    EXPECT_EQ(pc->count(), 2);
    EXPECT_FALSE(cleared);

    child->allowClose = true;
    QPointer<QMdiSubWindow> watch(sub);
    EXPECT_TRUE(sub->close());
    EXPECT_EQ(child->closeCount, 1);
    EXPECT_TRUE(cleared);
    EXPECT_EQ(pc->count(), 1);
    EXPECT_TRUE(area->subWindowList().isEmpty());
    // The closed subwindow is deleted later, through a posted event. No event loop runs here, so
    // the event is delivered by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
}

// A form with key preview whose hot key "*" on the keypad is action 315.
class KeyForm : public TestChildForm {
public:
    KeyForm() : TestChildForm(QStringLiteral("采购订货单")) {
        auto* layout = new QVBoxLayout(this);
        first = new QLineEdit(this);
        keeper = new QLineEdit(this);
        keeper->setProperty("Tag", ControlTag::KeepsEnter);
        last = new QLineEdit(this);
        grid = new QTableView(this);
        layout->addWidget(first);
        layout->addWidget(keeper);
        layout->addWidget(last);
        layout->addWidget(grid);
        setKeyPreview(true);
    }
    // Returns the action number for a hot key and 0 for other keys. The keypad modifier is part of
    // the test, so the asterisk of the main keyboard stays ordinary text.
    int FormKeyDown(QKeyEvent* e) override {
        const bool star = e->key() == Qt::Key_Asterisk && e->modifiers() & Qt::KeypadModifier;
        if (star)
            ++actions;
        return star ? 315 : 0;
    }
    QLineEdit* first;
    QLineEdit* keeper;
    QLineEdit* last;
    QTableView* grid;
    int actions = 0;
};

TEST_F(FormServicesTest, EnterMovesToTheNextFieldUnlessTheControlKeepsIt) {
    auto* form = new KeyForm;
    form->showInMainWindow();
    frame.activateWindow();
    // Qt reports a focus widget only for an active window, so the focus checks below would fail
    // without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    form->first->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), form->first);

    QTest::keyClick(form->first, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form->keeper);
    // Tag 8 keeps Enter.
    QTest::keyClick(form->keeper, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form->keeper);

    // The hot key's character never reaches the field; other characters do.
    form->last->setFocus();
    QTest::keyClick(form->last, Qt::Key_Asterisk, Qt::KeypadModifier);
    QTest::keyClick(form->last, Qt::Key_A);
    QTest::keyClick(form->last, Qt::Key_Asterisk);
    EXPECT_EQ(form->last->text(), QStringLiteral("a*"));
    EXPECT_EQ(form->actions, 1);

    // Shift+Tab sent as a chord moves the focus back one field.
    DMWindows::SendKeyChord(0x10, 0x09, 0, 0);
    EXPECT_EQ(QApplication::focusWidget(), form->keeper);

    // The routine itself.
    int key = 13;
    // The key is passed by reference and set to 0 when it has been used up. A nonzero last
    // argument consumes it whatever it is; with 0, a key other than Enter passes through, and so
    // does Enter when there is no control.
    DMWindows::EnterToTab(form, form->grid, key, 0);
    EXPECT_EQ(key, 13); // grids keep Enter
    key = 'x';
    DMWindows::EnterToTab(form, form->first, key, 7);
    EXPECT_EQ(key, 0);
    key = 'x';
    DMWindows::EnterToTab(form, form->first, key, 0);
    EXPECT_EQ(key, 'x');
    key = 13;
    DMWindows::EnterToTab(form, nullptr, key, 0);
    EXPECT_EQ(key, 13);
}

TEST(FormServicesEditorsTest, SetEditorsEnabledByTag) {
    QWidget form;
    auto* edit = new QLineEdit(&form);
    edit->setProperty("Tag", ControlTag::Lockable);
    auto* combo = new QComboBox(&form);
    combo->setProperty("Tag", ControlTag::HeaderEditor);
    auto* check = new QCheckBox(&form);
    check->setProperty("Tag", ControlTag::Lockable);
    auto* button = new QPushButton(&form);
    // The tag given to SetEditorsEnabled is a lower limit: Lockable and Lockable + 1 are switched,
    // Lockable - 1 is not. A label is left alone even with a matching tag.
    button->setProperty("Tag", ControlTag::Lockable + 1);
    auto* low = new QLineEdit(&form);
    low->setProperty("Tag", ControlTag::Lockable - 1);
    auto* label = new QLabel(&form);
    label->setProperty("Tag", ControlTag::Lockable);
    DMWindows::SetEditorsEnabled(&form, false, ControlTag::Lockable);
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(combo->isEnabled());
    EXPECT_FALSE(check->isEnabled());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(low->isEnabled());
    EXPECT_TRUE(label->isEnabled());
    DMWindows::SetEditorsEnabled(&form, true, ControlTag::Lockable);
    EXPECT_TRUE(edit->isEnabled());
}

} // namespace
