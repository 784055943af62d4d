#include "apps/Brevan/BackOfficeForms.h"
#include "platform/ui/qt/DBGrid.h"
#include "posapp/ui/PosMainForm.h"
#include "posapp/ui/PosProgram.h"
#include "shell/accountsets/EmbeddedDefault.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/LoginForm.h"
#include "shell/ui/MainForm.h"
#include "shell/ui/MainMenu.h"
#include "shell/ui/MdiChildForm.h"
#include "shell/ui/OpenDJForm.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestEnv.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMutex>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>

// Every window of both programs opened in turn on the demo set, as a clerk would: opened and
// closed untouched, then opened again, a row or a bill line entered, and closed with the close
// question answered "stay" first and "leave" then. A crash, a Qt warning, a database error shown
// to the user, a window that does not open or does not close fails the window. The windows come
// from the programs' own registries and menus, so a window added later is visited without a
// new test.

namespace {

// Faults the windows show today, each by its window and a part of the fault's text: the visit
// must still show it (else the entry is stale and fails, so the list shrinks as faults are
// fixed), and any other fault of the window still fails. A window that crashes cannot run at all
// and is skipped (or only the visit that crashes is).
struct KnownFault {
    const char* window; // registry code, bill window class or front-desk button
    // Part of the fault's text; "crash" for a window that crashes, "crash at exit" for one that
    // crashes when freed open.
    const char* fault;
};
// None today; an entry is {window, fault}.
const KnownFault kKnownFaults[] = {
    {nullptr, nullptr},
};

QList<const KnownFault*> knownFaults(const QString& window) {
    QList<const KnownFault*> found;
    for (const KnownFault& k : kKnownFaults)
        if (k.window && window == QLatin1String(k.window))
            found << &k;
    return found;
}

const KnownFault* knownFault(const QString& window, const char* fault) {
    for (const KnownFault* k : knownFaults(window))
        if (qstrcmp(k->fault, fault) == 0)
            return k;
    return nullptr;
}

const KnownFault* knownCrash(const QString& window) {
    return knownFault(window, "crash");
}

// Records every Qt warning, critical and fatal message of the process while it lives; the
// messages still reach the previous handler.
class QtLog {
public:
    QtLog() {
        current_ = this;
        previous_ = qInstallMessageHandler(&QtLog::handle);
    }
    ~QtLog() {
        qInstallMessageHandler(previous_);
        current_ = nullptr;
    }
    QStringList take() {
        QMutexLocker lock(&mutex_);
        QStringList out;
        out.swap(lines_);
        return out;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (QtLog* log = current_) {
            // The offscreen platform tells what it cannot do (raise, grab, size hints); that is
            // the test's platform, not the program.
            const bool platform = text.startsWith(QLatin1String("This plugin does not support"));
            if ((type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) &&
                !platform) {
                QMutexLocker lock(&log->mutex_);
                log->lines_ << QString::fromLatin1(context.category ? context.category : "") +
                                   QStringLiteral(": ") + text;
            }
            if (log->previous_)
                log->previous_(type, context, text);
        }
    }

    static inline QtLog* current_ = nullptr;
    QtMessageHandler previous_ = nullptr;
    QMutex mutex_;
    QStringList lines_;
};

// What a message box shown to the user says about the database behind it.
bool looksLikeDatabaseError(const QString& text) {
    static const QRegularExpression re(
        QStringLiteral("no such (table|column|function)|syntax error|does not exist|"
                       "ambiguous column|datatype mismatch|constraint failed|violates|"
                       "Unable to (fetch|execute|prepare)|Parameter count mismatch|ERROR: "),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(text).hasMatch();
}

void settle() {
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QString plainCaption(QString text) {
    static const QRegularExpression accelerator(QStringLiteral("[\\[(]&.[\\])]|&"));
    return text.remove(accelerator).trimmed();
}

// One window's visit and what was seen in it.
struct Visit {
    QString window;
    // Left open with its row and freed with its owner, as at the program's exit, instead of
    // closed.
    bool leftOpen = false;
    bool opened = false;
    bool modal = false;
    bool closed = false;
    bool told = false; // a message was shown
    bool entered = false;
    bool askedOnClose = false;
    QStringList faults;
    QStringList notes;
};

// Answers every question and runs every modal window the programs show. Outside a close a
// question is answered no (nothing is started, saved or added); at a close the question is
// answered "stay" first, then "leave" without saving.
class Clerk {
public:
    enum class Closing { No, Stay, Leave };

    explicit Clerk(ScriptedPrompt& prompt) : prompt_(prompt) {
        prompt_.answerEveryMessage([this](const ScriptedPrompt::Shown& m) { return answer(m); });
        prompt_.answerEveryModal([this](QDialog* d) { return runModal(d); });
    }

    // The codes that entered lines use.
    QString productCode, partnerCode;

    // Runs opener, which opens one window: an MDI child that childAfter returns then, or a
    // modal window run through the prompt. Enters a row when withEdits.
    void visit(Visit& v, bool withEdits, const std::function<void()>& opener,
               const std::function<QWidget*()>& childAfter) {
        visit_ = &v;
        withEdits_ = withEdits;
        modalDepth_ = 0;
        const int shownBefore = prompt_.count();
        try {
            opener();
            settle();
            if (QWidget* child = childAfter ? childAfter() : nullptr) {
                v.opened = true;
                exercise(child);
                QPointer<QWidget> alive(child);
                if (!v.leftOpen) {
                    closeWindow(child);
                    settle();
                }
                v.closed = v.leftOpen || !alive || !alive->isVisible();
            }
        } catch (const std::exception& e) {
            v.faults << QStringLiteral("an error escaped: ") + QString::fromUtf8(e.what());
        }
        for (int i = shownBefore; i < prompt_.count(); ++i) {
            const ScriptedPrompt::Shown& s = prompt_.shown().at(i);
            if (s.kind != QLatin1String("message"))
                continue;
            v.told = true;
            if (looksLikeDatabaseError(s.text))
                v.faults << QStringLiteral("database error shown: ") + s.text;
            else
                v.notes << QStringLiteral("message: ") + s.text;
        }
        visit_ = nullptr;
    }

private:
    int answer(const ScriptedPrompt::Shown& m) {
        const int buttons = Prompt::buttonsOf(m.flags);
        const bool question = buttons != MB::OK;
        if (question && closing_ != Closing::No && visit_)
            visit_->askedOnClose = true;
        switch (buttons) {
        case MB::OKCANCEL:
            return closing_ == Closing::Leave ? ID::OK : ID::CANCEL;
        case MB::YESNOCANCEL:
            return closing_ == Closing::Stay ? ID::CANCEL : ID::NO;
        case MB::YESNO:
            // "Leave anyway?" is left with yes; "save first?" is left with no.
            if (closing_ == Closing::Leave && (m.text.contains(QStringLiteral("退出")) ||
                                               m.text.contains(QStringLiteral("放弃"))))
                return ID::YES;
            return ID::NO;
        case MB::RETRYCANCEL:
        case MB::ABORTRETRYIGNORE:
            return ID::CANCEL;
        default:
            return ID::OK;
        }
    }

    int runModal(QDialog* dialog) {
        if (!visit_)
            return 0;
        ++modalDepth_;
        const bool top = modalDepth_ == 1;
        if (top) {
            visit_->opened = true;
            visit_->modal = true;
        } else {
            visit_->notes << QStringLiteral("opened ") +
                                 QString::fromLatin1(dialog->metaObject()->className());
        }
        dialog->show();
        settle();
        if (top)
            exercise(dialog);
        QPointer<QDialog> alive(dialog);
        if (top && visit_->leftOpen) {
            // Whoever ran it frees it still open.
            visit_->closed = true;
        } else if (top) {
            closeWindow(dialog);
            visit_->closed = !alive || !alive->isVisible();
        } else if (alive && alive->isVisible()) {
            alive->reject();
        }
        --modalDepth_;
        return alive ? alive->result() : 0;
    }

    // Enters a bill line or a list row where the window takes one.
    void exercise(QWidget* window) {
        if (!withEdits_)
            return;
        if (auto* partner = window->findChild<QLineEdit*>(QStringLiteral("DBEdit_DWBM"))) {
            pressAdd(window);
            if (partner->isVisible() && partner->isEnabled() && !partner->isReadOnly() &&
                partner->text().isEmpty() && !partnerCode.isEmpty()) {
                partner->setFocus();
                QTest::keyClicks(partner, partnerCode);
                QTest::keyClick(partner, Qt::Key_Return);
                settle();
            }
        } else {
            pressAdd(window);
        }
        if (typeIntoGrid(window))
            visit_->entered = true;
        // A window freed open takes the focus from a field as it goes: the first field of its
        // tab order holds it then (a bill's number box), with a character typed and not yet
        // taken.
        if (visit_->leftOpen) {
            for (QWidget* w = window->nextInFocusChain(); w && w != window;
                 w = w->nextInFocusChain()) {
                auto* field = qobject_cast<QLineEdit*>(w);
                if (field && field->isVisible() && field->isEnabled() && !field->isReadOnly() &&
                    window->isAncestorOf(w)) {
                    field->setFocus();
                    QTest::keyClick(field, Qt::Key_1);
                    settle();
                    break;
                }
            }
        }
    }

    static QTreeWidgetItem* treeItem(QTreeWidget* tree, const QStringList& path) {
        QTreeWidgetItem* item = nullptr;
        for (const QString& text : path) {
            QTreeWidgetItem* found = nullptr;
            const int n = item ? item->childCount() : tree->topLevelItemCount();
            for (int i = 0; i < n && !found; ++i) {
                QTreeWidgetItem* c = item ? item->child(i) : tree->topLevelItem(i);
                if (c->text(0) == text)
                    found = c;
            }
            if (!found)
                return nullptr;
            item = found;
        }
        return item;
    }

    // The window's own "add" control: a new bill or a new row; in a list by category, in the
    // first category that has no sub-categories.
    static void pressAdd(QWidget* window) {
        for (QTreeWidget* tree : window->findChildren<QTreeWidget*>()) {
            if (!tree->isVisible() || !tree->isEnabled())
                continue;
            // Down the first branch, clicking each item as a clerk would: a click may fill the
            // branch, or build the tree again, so the items are found by their path each time.
            if (tree->topLevelItemCount() == 0)
                continue;
            QStringList path{tree->topLevelItem(0)->text(0)};
            for (int depth = 0; depth < 8; ++depth) {
                QTreeWidgetItem* item = treeItem(tree, path);
                if (!item)
                    break;
                tree->scrollToItem(item);
                tree->setCurrentItem(item);
                settle();
                QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                                  tree->visualItemRect(item).center());
                settle();
                item = treeItem(tree, path);
                if (!item || item->childCount() == 0)
                    break;
                item->setExpanded(true);
                path << item->child(0)->text(0);
            }
            break;
        }
        static const QStringList captions = {QStringLiteral("新增"), QStringLiteral("增加"),
                                             QStringLiteral("添加")};
        static const QStringList names = {QStringLiteral("tbADD"), QStringLiteral("tbAdd"),
                                          QStringLiteral("navInsert")};
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
            if (!b->isVisible() || !b->isEnabled())
                continue;
            if (names.contains(b->objectName()) || captions.contains(plainCaption(b->text()))) {
                b->click();
                settle();
                return;
            }
        }
        for (QAction* a : window->findChildren<QAction*>()) {
            if (!a->isEnabled() || a->isSeparator())
                continue;
            if (captions.contains(plainCaption(a->text())) || captions.contains(a->toolTip())) {
                a->trigger();
                settle();
                return;
            }
        }
    }

    bool typeIntoGrid(QWidget* window) {
        QList<DBGrid*> grids = window->findChildren<DBGrid*>();
        std::stable_sort(grids.begin(), grids.end(), [](DBGrid* a, DBGrid* b) {
            return a->width() * a->height() > b->width() * b->height();
        });
        for (DBGrid* grid : grids) {
            if (!grid->isVisible() || !grid->isEnabled() || !grid->model() ||
                grid->model()->rowCount() == 0)
                continue;
            const int row = std::max(grid->currentIndex().row(), 0);
            int column = grid->indexOfField(QStringLiteral("SPBM"));
            const auto editable = [&](int c) {
                if (c < 0 || c >= grid->columnCount() || grid->isColumnHidden(c))
                    return false;
                const DBGridColumn& def = grid->column(c);
                if (def.checkBox || !def.lookup.isEmpty())
                    return false;
                return bool(grid->model()->flags(grid->model()->index(row, c)) &
                            Qt::ItemIsEditable);
            };
            if (!editable(column)) {
                column = -1;
                for (int c = 0; c < grid->columnCount() && column < 0; ++c)
                    if (editable(c))
                        column = c;
            }
            if (column < 0)
                continue;
            const QModelIndex cell = grid->model()->index(row, column);
            grid->setFocus();
            grid->setCurrentIndex(cell);
            grid->edit(cell);
            settle();
            auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            if (!editor)
                continue;
            const bool code = grid->column(column).fieldName.compare(QLatin1String("SPBM"),
                                                                     Qt::CaseInsensitive) == 0;
            editor->selectAll();
            QTest::keyClicks(editor,
                             code && !productCode.isEmpty() ? productCode : QStringLiteral("1"));
            QTest::keyClick(editor, Qt::Key_Return);
            settle();
            return true;
        }
        return false;
    }

    void closeWindow(QWidget* window) {
        QPointer<QWidget> alive(window);
        closing_ = Closing::Stay;
        window->close();
        settle();
        if (alive && alive->isVisible()) {
            closing_ = Closing::Leave;
            alive->close();
            settle();
        }
        closing_ = Closing::No;
    }

    ScriptedPrompt& prompt_;
    Visit* visit_ = nullptr;
    bool withEdits_ = false;
    int modalDepth_ = 0;
    Closing closing_ = Closing::No;
};

// The verdict of a window's two visits, against the list of known faults.
void judge(const QString& window, const QList<Visit>& visits, const QStringList& warnings) {
    QStringList faults;
    for (const Visit& v : visits) {
        const QString pass = v.leftOpen  ? QStringLiteral("left open at exit")
                             : v.entered ? QStringLiteral("with a row entered")
                                         : QStringLiteral("untouched");
        // A window may refuse to open with a message (a right, a kind of account set), and a
        // modal window may insist on its own buttons (it is freed all the same); an MDI window
        // that stays, or a window that neither opens nor says why, is a fault.
        if (!v.opened && !v.told)
            faults << pass + QStringLiteral(": did not open and said nothing");
        else if (v.opened && !v.closed && !v.modal)
            faults << pass + QStringLiteral(": did not close");
        for (const QString& f : v.faults)
            faults << pass + QStringLiteral(": ") + f;
    }
    for (const QString& w : warnings)
        faults << QStringLiteral("Qt warning: ") + w;
    QStringList notes;
    for (const Visit& v : visits) {
        notes << v.notes;
        if (!v.opened)
            notes << QStringLiteral("did not open");
        else if (!v.closed)
            notes << QStringLiteral("the modal window stayed open after its close");
        if (v.entered && !v.askedOnClose && !v.leftOpen)
            notes << QStringLiteral("closed with a row entered and no question");
    }
    notes.removeDuplicates();
    if (!notes.isEmpty())
        std::cout << window.toStdString() << ":\n  " << notes.join("\n  ").toStdString() << "\n";

    for (const KnownFault* known : knownFaults(window)) {
        if (qstrncmp(known->fault, "crash", 5) == 0)
            continue;
        const QString part = QString::fromUtf8(known->fault);
        const qsizetype before = faults.size();
        faults.erase(std::remove_if(faults.begin(), faults.end(),
                                    [&](const QString& f) { return f.contains(part); }),
                     faults.end());
        EXPECT_LT(faults.size(), before) << window.toStdString() << " no longer shows \""
                                         << known->fault << "\": take it off the known faults";
    }
    EXPECT_TRUE(faults.isEmpty()) << window.toStdString() << ":\n  "
                                  << faults.join("\n  ").toStdString();
}

// The demo set as a first start builds it, logged in as the administrator through the login
// window; the Qt log and the prompts recorded from the start.
class SmokeTest : public ::testing::Test {
protected:
    void start(Engine engine) {
        if (engine == Engine::Postgres)
            REQUIRE_PG();
        set = std::make_unique<TestAccountSet>(engine, TestAccountSet::Demo);
        set->db().close();
        ResetLoginState();
        TFormLogin login;
        login.cbLoginName->setEditText(QStringLiteral("admin"));
        login.edPassword->setText(QStringLiteral(OPTICAL_DEFAULT_ADMIN_PASSWORD));
        login.btLoginClick();
        ASSERT_EQ(login.result(), QDialog::Accepted) << prompt.texts().join('|').toStdString();
        Connection& db = FormDM->MainConnection;
        // A product a sale takes: one in stock, else one made to order, else any.
        for (const char* sql : {"select min(SPBM) from KC_KCDTB where KCSL>0",
                                "select min(BM) from BM_SP where QY_FLAG='T' and YD_FLAG='T'",
                                "select min(BM) from BM_SP where QY_FLAG='T'"}) {
            clerk.productCode = db.scalar(QLatin1String(sql)).toString();
            if (!clerk.productCode.isEmpty())
                break;
        }
        clerk.partnerCode = db.scalar(QStringLiteral("select min(BM) from BM_WLDW")).toString();
    }

    QtLog log;
    ScriptedPrompt prompt;
    Clerk clerk{prompt};
    std::unique_ptr<TestAccountSet> set;
};

// ---- the back office --------------------------------------------------------------------------

struct BackOfficeCase {
    QString window;
    bool billWindow = false; // a modal bill window by class, else a registry code
    Engine engine = Engine::Sqlite;
};

void PrintTo(const BackOfficeCase& c, std::ostream* os) {
    *os << c.window.toStdString() << '/' << engineName(c.engine).toStdString();
}

std::vector<BackOfficeCase> backOfficeCases() {
    // The registration only fills the tables; the same list the program runs.
    RegisterBackOfficeForms();
    std::vector<BackOfficeCase> cases;
    for (Engine engine : {Engine::Sqlite, Engine::Postgres}) {
        for (const QString& code : FormRegistry::instance().codes())
            cases.push_back({code, false, engine});
        for (const QString& windowClass : BillWindows::classes())
            cases.push_back({windowClass, true, engine});
    }
    return cases;
}

class BackOfficeSmokeTest : public SmokeTest,
                            public ::testing::WithParamInterface<BackOfficeCase> {};

// Through the main window's menu item where there is one, else by its registry name as the
// windows that open it do; a bill window by class as a new bill.
TEST_P(BackOfficeSmokeTest, OpensTakesARowAndCloses) {
    const BackOfficeCase& c = GetParam();
    if (knownCrash(c.window))
        GTEST_SKIP() << "known to crash";
    start(c.engine);
    if (HasFatalFailure() || IsSkipped())
        return;
    RegisterBackOfficeForms();
    // The confirmation of transfers is on the menu only while transfers wait for it.
    TransferNeedsConfirm = c.window == QLatin1String("KC_DRQR");
    std::unique_ptr<TFormMain> main(ShowMainWindow());
    main->setAttribute(Qt::WA_DeleteOnClose, false);
    main->StartupTimer()->stop();
    settle();
    log.take(); // the main window's own start is another test's

    FormRegistry& registry = FormRegistry::instance();
    const MainMenuItem* item = findMainMenuItem(c.window.toLatin1().constData());
    QAction* menuAction = main->menuItem(c.window);
    const bool viaMenu =
        !c.billWindow && item && menuAction &&
        (item->how == MainMenuItem::OneInstance || item->how == MainMenuItem::Modal);
    if (viaMenu) {
        ASSERT_TRUE(menuAction->isEnabled()) << "the menu item of a registered window is off";
    }

    const auto opener = [&] {
        if (viaMenu)
            menuAction->trigger();
        else if (c.billWindow)
            FormRegistry::runAndFree(BillWindows::createDialog(c.window, main.get(), QString()));
        else if (registry.mode(c.window) == FormRegistry::Mode::MdiChild)
            registry.openChild(c.window, main.get());
        else
            registry.runModal(c.window, main.get());
    };
    const auto child = [&]() -> QWidget* {
        return c.billWindow ? nullptr : registry.liveChild(c.window);
    };
    QList<Visit> visits;
    for (bool withEdits : {false, true}) {
        Visit v{c.window};
        clerk.visit(v, withEdits, opener, child);
        visits << v;
    }
    // Then the window is freed open with a row entered, without a close first (as at the
    // program's end); the main window goes after it.
    if (!knownFault(c.window, "crash at exit")) {
        Visit v{c.window, true};
        clerk.visit(v, true, opener, child);
        delete registry.liveChild(c.window);
        settle();
        main.reset();
        settle();
        visits << v;
    } else {
        std::cout << c.window.toStdString() << ": not freed open, known to crash then\n";
    }
    judge(c.window, visits, log.take());
}

INSTANTIATE_TEST_SUITE_P(Windows, BackOfficeSmokeTest, ::testing::ValuesIn(backOfficeCases()),
                         [](const auto& info) {
                             return info.param.window.toStdString() + '_' +
                                    engineName(info.param.engine).toStdString();
                         });

// The start tools/run makes in a fresh program folder: the embedded demo set built and chosen,
// the administrator's login with the default password, the main window with its start-up
// windows, and its close through the exit question.
TEST(FirstStartSmokeTest, TheDemoSetLogsInAndTheMainWindowOpensAndCloses) {
    QtLog log;
    ScriptedPrompt prompt;
    Clerk clerk{prompt};
    TestFolder folder;
    const bool ownsDataModule = !FormDM;
    if (ownsDataModule)
        FormDM = new TFormDM;
    QString error;
    ASSERT_TRUE(EnsureDefaultAccountSet(&error)) << error.toStdString();
    {
        TFormLogin login;
        EXPECT_EQ(login.cbZT->currentText(), defaultAccountSetName());
        login.cbLoginName->setEditText(QStringLiteral("admin"));
        login.edPassword->setText(QStringLiteral(OPTICAL_DEFAULT_ADMIN_PASSWORD));
        login.btLoginClick();
        ASSERT_EQ(login.result(), QDialog::Accepted) << prompt.texts().join('|').toStdString();
    }
    RegisterBackOfficeForms();
    QPointer<TFormMain> main = ShowMainWindow();
    settle();
    Visit start{QStringLiteral("start-up")};
    clerk.visit(start, false,
                [&] {
                    main->StartupTimer()->stop();
                    main->StartupTimerTimer();
                },
                {});
    Visit close{QStringLiteral("FormMain")};
    clerk.visit(
        close, false, [] {}, [&]() -> QWidget* { return main; });
    // The start-up windows come by the options and the day's reminders: only what they say
    // counts; the main window must close.
    start.opened = start.told = start.closed = true;
    judge(QStringLiteral("first start"), {start, close}, log.take());
    EXPECT_TRUE(main.isNull());
    delete main.data();
    TFormDM::CloseAll();
    FormDM->ZTConnection.close();
    if (ownsDataModule) {
        delete FormDM;
        FormDM = nullptr;
    }
    ResetLoginState();
}

// ---- the front desk ---------------------------------------------------------------------------

class FrontDeskSmokeTest : public SmokeTest, public ::testing::WithParamInterface<Engine> {};

// Every function of the front desk's main window in turn, by its button; a button that opens a
// menu has each of the menu's items run.
TEST_P(FrontDeskSmokeTest, EveryFunctionOpensTakesARowAndCloses) {
    start(GetParam());
    if (HasFatalFailure() || IsSkipped())
        return;
    RegisterPosForms();
    TFormPosMain main;
    main.show();
    settle();
    log.take();

    QList<QAbstractButton*> buttons;
    for (QAbstractButton* b : main.findChildren<QAbstractButton*>())
        if (b->isVisible() && b->isEnabled() && b != main.BitBtn0)
            buttons << b;
    ASSERT_FALSE(buttons.isEmpty());
    for (QAbstractButton* button : buttons) {
        const QString name = button->objectName();
        if (knownCrash(name)) {
            std::cout << name.toStdString() << " skipped, known to crash\n";
            continue;
        }
        QList<Visit> visits{Visit{name}};
        clerk.visit(visits[0], false, [&] { button->click(); }, {});
        // A button that pops a menu up opens its windows through the menu's items.
        if (QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            menu->hide();
            settle();
            log.take();
            for (QAction* action : menu->actions()) {
                if (action->isSeparator() || !action->isEnabled())
                    continue;
                const QString item = name + QLatin1Char('/') + action->objectName();
                QList<Visit> menuVisits;
                for (bool leftOpen : {false, false, true}) {
                    Visit v{item, leftOpen};
                    clerk.visit(v, menuVisits.size() > 0, [&] { action->trigger(); }, {});
                    menuVisits << v;
                }
                judge(item, menuVisits, log.take());
            }
            continue;
        }
        visits << Visit{name};
        clerk.visit(visits[1], true, [&] { button->click(); }, {});
        // Then freed open with a row entered, as when the program ends under it.
        if (!knownFault(name, "crash at exit")) {
            visits << Visit{name, true};
            clerk.visit(visits[2], true, [&] { button->click(); }, {});
        } else {
            std::cout << name.toStdString() << ": not freed open, known to crash then\n";
        }
        judge(name, visits, log.take());
    }
    main.reject();
    settle();
    EXPECT_EQ(log.take(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Engines, FrontDeskSmokeTest,
                         ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return engineName(info.param).toStdString(); });

} // namespace
