/*
 * Edits the GG_RJYL table, with the questions in a grid and the current row's answer in a text box
 * below. The dataset is the shared state: a change of row fills the box through showAnswer, and
 * typing goes back through takeAnswer, with loading_ keeping the first from setting off the
 * second. Posted rows are written by applyRow in a transaction of their own, called from the state
 * signal or directly by the navigator. FormCreate must open the dataset before the buttons have
 * any effect.
 */
#include "shell/ui/RjylForm.h"

#include "platform/db/TransactionScope.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/DMForm.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

TFormRjyl::TFormRjyl(QWidget* owner)
    : MdiChildForm(owner), query_(FormDM ? &FormDM->MainConnection : nullptr) {
    setObjectName(QStringLiteral("FormRjyl"));
    setWindowTitle(QStringLiteral("日积月累"));
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    DBNavigator1 = new QToolBar(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    // Button text, tooltip and handler of each navigator action, in toolbar order.
    const struct {
        const char* text;
        const char* hint;
        void (TFormRjyl::*handler)();
    } nav[] = {{"|<", "首行", &TFormRjyl::navFirst}, {"<", "上行", &TFormRjyl::navPrior},
               {">", "下行", &TFormRjyl::navNext},   {">|", "尾行", &TFormRjyl::navLast},
               {"+", "增加", &TFormRjyl::navInsert}, {"-", "删除", &TFormRjyl::navDelete},
               {"^", "修改", &TFormRjyl::navEdit},   {"√", "保存", &TFormRjyl::navPost},
               {"×", "取消", &TFormRjyl::navCancel}, {"↻", "刷新", &TFormRjyl::navRefresh}};
    for (const auto& n : nav) {
        QAction* a = DBNavigator1->addAction(QString::fromUtf8(n.text));
        a->setToolTip(QString::fromUtf8(n.hint));
        connect(a, &QAction::triggered, this, n.handler);
    }
    top->addWidget(DBNavigator1);
    top->addStretch();
    auto* exit = new QPushButton(QStringLiteral("退出(&E)"), this);
    exit->setObjectName(QStringLiteral("tbExit"));
    connect(exit, &QPushButton::clicked, this, &TFormRjyl::tbExitClick);
    top->addWidget(exit);
    root->addLayout(top);

    auto* split = new QSplitter(Qt::Vertical, this);
    DBGrid1 = new DBGrid(split);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataset(&query_);
    DBGrid1->beginUpdate();
    DBGrid1->addColumn(QStringLiteral("ID"), QStringLiteral("序号"), 60);
    DBGrid1->addColumn(QStringLiteral("QUESTION"), QStringLiteral("常见问题"), 480);
    DBGrid1->endUpdate();
    DBMemo1 = new QPlainTextEdit(split);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    root->addWidget(split, 1);
    if (!InputMethod.isEmpty()) {
        DBGrid1->setProperty("InputMethod", InputMethod);
        DBMemo1->setProperty("InputMethod", InputMethod);
    }
    // Both signals are needed: one reports a move to another row, the other that the whole set of
    // rows was replaced.
    connect(&query_, &Dataset::currentChanged, this, &TFormRjyl::showAnswer);
    connect(&query_, &Dataset::modelReset, this, &TFormRjyl::showAnswer);
    connect(DBMemo1, &QPlainTextEdit::textChanged, this, &TFormRjyl::takeAnswer);
    // A row posted anywhere (grid, navigator) is written at once.
    connect(&query_, &Dataset::stateChanged, this, [this] {
        // Browse alone does not prove that a row was posted; applyRow returns at once when no
        // changes are pending.
        if (query_.state() == Dataset::Browse)
            applyRow();
    });
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Lets Esc close the form while the focus is in the grid or the text box.
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, this, &TFormRjyl::tbExitClick);
}

TFormRjyl::~TFormRjyl() = default;

void TFormRjyl::FormCreate() {
    query_.open(QStringLiteral("select * from GG_RJYL order by ID"));
    showAnswer();
}

void TFormRjyl::FormClose() {
    query_.close();
}

// setPlainText emits textChanged at once, and loading_ keeps takeAnswer from treating the loaded
// text as typing. With no current row the box is cleared.
void TFormRjyl::showAnswer() {
    loading_ = true;
    DBMemo1->setPlainText(query_.isOpen() && !query_.isEmpty()
                              ? query_.asString(QStringLiteral("ANSWER"))
                              : QString());
    loading_ = false;
}

void TFormRjyl::takeAnswer() {
    if (loading_ || !query_.isOpen() || query_.isEmpty())
        return;
    // Writes only on a real difference: with "a" stored, a box holding "a" leaves the row alone,
    // while "ab" is set in the field.
    if (query_.asString(QStringLiteral("ANSWER")) != DBMemo1->toPlainText())
        query_.setValue(QStringLiteral("ANSWER"), DBMemo1->toPlainText());
}

// Returns false only when saving failed. Having nothing to save, or being called again during a
// save, counts as true.
bool TFormRjyl::applyRow() {
    if (applying_ || !query_.hasPendingChanges())
        return true;
    applying_ = true;
    // The destructor lowers the flag on every way out, including a return from the catch block;
    // otherwise one failed save would block all later ones.
    const struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{applying_};
    try {
        TransactionScope tx(FormDM->MainConnection);
        query_.applyUpdates();
        // Reached only when applyUpdates did not throw.
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        Prompt::instance().message(this,
                                   QStringLiteral("保存失败！原因：") + QString::fromUtf8(e.what()),
                                   QStringLiteral("提示："), MB::OK | MB::ICONWARNING);
        return false;
    }
}

// Moving off an edited row posts it, as the grid does.
#define RJYL_MOVE(name, call)                                                                      \
    void TFormRjyl::name() {                                                                       \
        if (!query_.isOpen())                                                                      \
            return;                                                                                \
        if (query_.state() == Dataset::Edit || query_.state() == Dataset::Insert)                  \
            navPost();                                                                             \
        query_.call();                                                                             \
        showAnswer();                                                                              \
    }
// Each line defines one handler: RJYL_MOVE(navPrior, prior) gives navPrior, which ends with
// query_.prior() and showAnswer().
RJYL_MOVE(navFirst, first)
RJYL_MOVE(navPrior, prior)
RJYL_MOVE(navNext, next)
RJYL_MOVE(navLast, last)
#undef RJYL_MOVE

void TFormRjyl::navInsert() {
    if (!query_.isOpen())
        return;
    // A row still being edited is posted before the new one is begun.
    if (query_.state() == Dataset::Edit || query_.state() == Dataset::Insert)
        navPost();
    query_.append();
    showAnswer();
}

void TFormRjyl::navDelete() {
    if (!query_.isOpen() || query_.isEmpty())
        return;
    // A row still being inserted is not in the table yet, so cancelling it is enough. For an
    // existing row, unsaved edits are dropped first, then the row is removed and the deletion
    // written.
    if (query_.state() == Dataset::Insert) {
        query_.cancel();
    } else {
        query_.cancel();
        query_.remove();
        applyRow();
    }
    showAnswer();
}

void TFormRjyl::navEdit() {
    if (query_.isOpen() && !query_.isEmpty())
        query_.edit();
}

void TFormRjyl::navPost() {
    if (!query_.isOpen() || query_.isEmpty())
        return;
    if (query_.state() == Dataset::Edit || query_.state() == Dataset::Insert)
        query_.post();
    // Posting can already have saved the row through the state signal, and this call then finds
    // nothing to do. It also picks up changes left pending while no edit is open.
    applyRow();
}

void TFormRjyl::navCancel() {
    if (!query_.isOpen())
        return;
    query_.cancel();
    // Puts the stored answer back in place of the cancelled typing.
    showAnswer();
}

void TFormRjyl::navRefresh() {
    if (!query_.isOpen())
        return;
    // Reads the rows again from the database, so the answer shown has to be renewed as well.
    query_.requery();
    showAnswer();
}

void TFormRjyl::tbExitClick() {
    close();
}
