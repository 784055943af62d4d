/*
 * Shows the enabled BM_YG rows of one department and returns the code and name of the chosen one.
 * The rows are read once, in CreateForDept; typing in the search box then only changes a filter on
 * that dataset. An event filter on the application hands key presses to FormKeyDown, so the
 * operator can search, move and choose without leaving the search box. The choice is kept in code_
 * and name_, because done closes the dataset.
 */
#include "masterdata/ui/ChoiceYGForm.h"

#include "masterdata/PickLists.h"
#include "masterdata/ui/MasterEditorPanel.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/DMForm.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormChoiceYG* TFormChoiceYG::CreateForDept(QWidget* owner, const QString& caption,
                                            const QString& deptCode, const QString& filter) {
    auto* form = new TFormChoiceYG(owner, caption);
    form->SQL_YG.open(QStringLiteral("select * from BM_YG where BMBM=? and QY_FLAG=? order by BM"),
                      {deptCode, QStringLiteral("T")});
    form->DBGridEh1->setDataset(&form->SQL_YG);
    // A non-empty text already filters through textChanged; the direct call covers an empty one,
    // which changes nothing and sends no signal. Both need the dataset open, or
    // Edit_FilterContentChange returns at once.
    form->Edit_FilterContent->setText(filter);
    form->Edit_FilterContentChange();
    return form;
}

TFormChoiceYG::TFormChoiceYG(QWidget* owner, const QString& caption)
    : QDialog(owner), SQL_YG(FormDM ? &FormDM->MainConnection : nullptr) {
    setObjectName(QStringLiteral("FormChoiceYG"));
    setWindowTitle(QStringLiteral("<<") + caption + QStringLiteral(">>选择"));
    auto* root = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    auto* choice = new QPushButton(QStringLiteral("选中[&O]"), this);
    choice->setObjectName(QStringLiteral("tbChoice"));
    auto* exit = new QPushButton(QStringLiteral("退出[&E]"), this);
    exit->setObjectName(QStringLiteral("tbExit"));
    for (QPushButton* b : {choice, exit}) {
        // Push buttons in a dialog would otherwise react to Enter by default; here FormKeyDown
        // decides what Enter does.
        b->setAutoDefault(false);
        tools->addWidget(b);
    }
    tools->addWidget(new QLabel(QStringLiteral("过滤："), this));
    ComboBox_FilterItems = new QComboBox(this);
    // Edit_FilterContentChange compares these captions as text; change them together.
    ComboBox_FilterItems->addItems({QStringLiteral("全部"), QStringLiteral("编码"),
                                    QStringLiteral("名称"), QStringLiteral("登录名称")});
    tools->addWidget(ComboBox_FilterItems);
    Edit_FilterContent = new QLineEdit(this);
    Edit_FilterContent->setObjectName(QStringLiteral("Edit_FilterContent"));
    tools->addWidget(Edit_FilterContent, 1);
    root->addLayout(tools);
    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    if (!InputMethod.isEmpty())
        DBGridEh1->setProperty("InputMethod", InputMethod);
    DBGridEh1->beginUpdate();
    DBGridEh1->addColumn(QStringLiteral("BM"), QStringLiteral("编码"), 90);
    DBGridEh1->addColumn(QStringLiteral("MC"), QStringLiteral("名称"), 120);
    DBGridEh1->addColumn(QStringLiteral("DLMC"), QStringLiteral("登录名称"), 100);
    DBGridEh1->endUpdate();
    root->addWidget(DBGridEh1, 1);
    root->addWidget(new QLabel(QStringLiteral("双击.回车或+ => 选中"), this));
    connect(choice, &QPushButton::clicked, this, &TFormChoiceYG::tbChoiceClick);
    connect(exit, &QPushButton::clicked, this, &TFormChoiceYG::tbExitClick);
    connect(Edit_FilterContent, &QLineEdit::textChanged, this,
            &TFormChoiceYG::Edit_FilterContentChange);
    // Picking a field empties the search box and, through textChanged, the filter. The new field
    // takes effect with the next text typed.
    connect(ComboBox_FilterItems, &QComboBox::activated, Edit_FilterContent, &QLineEdit::clear);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TFormChoiceYG::tbChoiceClick);
    // Installed on the application, not on this window, so that keys are seen before the search
    // box or the grid handles them.
    qApp->installEventFilter(this);
    resize(460, 420);
}

TFormChoiceYG::~TFormChoiceYG() {
    qApp->removeEventFilter(this);
}

void TFormChoiceYG::Edit_FilterContentChange() {
    if (!SQL_YG.isOpen())
        return;
    const QString text = Edit_FilterContent->text();
    if (text.isEmpty()) {
        SQL_YG.clearFilter();
        return;
    }
    const QString field = ComboBox_FilterItems->currentText();
    QList<QPair<QString, bool>> fields;
    if (field == QStringLiteral("全部") || field == QStringLiteral("编码"))
        fields.append({QStringLiteral("BM"), false});
    if (field == QStringLiteral("全部") || field == QStringLiteral("名称"))
        fields.append({QStringLiteral("MC"), false});
    if (field == QStringLiteral("全部") || field == QStringLiteral("登录名称"))
        fields.append({QStringLiteral("DLMC"), false});
    // fields and text are captured by value, because the function stays with the dataset after
    // this method has returned. With 全部 the list holds BM, MC and DLMC; with 名称 only MC.
    SQL_YG.setFilterFunction([fields, text](const Dataset& rows, int raw) {
        return PickLists::matchesSearch(rows, raw, fields, text);
    });
    // Moves to the first match, so that Enter in the search box takes it.
    SQL_YG.first();
}

void TFormChoiceYG::tbChoiceClick() {
    if (!SQL_YG.isOpen() || SQL_YG.isEmpty())
        return;
    // Copied before accept, which runs done and so closes the dataset.
    code_ = SQL_YG.asString(QStringLiteral("BM"));
    name_ = SQL_YG.asString(QStringLiteral("MC"));
    if (!code_.isEmpty())
        accept();
}

// Returns true when the key is used up and must not reach the focused widget. Esc and + work with
// any focus in the window, Enter only in the search box or the grid, and Up and Down only in the
// search box, where they move the current row.
bool TFormChoiceYG::FormKeyDown(QWidget* focus, int key, const QString& text) {
    const bool inSearch = focus == Edit_FilterContent;
    if (key == Qt::Key_Escape) {
        reject();
        return true;
    }
    if (inSearch && (key == Qt::Key_Up || key == Qt::Key_Down)) {
        if (SQL_YG.isOpen())
            key == Qt::Key_Up ? SQL_YG.prior() : SQL_YG.next();
        return true;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (inSearch || focus == DBGridEh1)) {
        tbChoiceClick();
        return true;
    }
    // Compared by text, so the main keys and the keypad both work. The search box is no exception,
    // so a + cannot be typed into it.
    if (text == QLatin1String("+")) {
        tbChoiceClick();
        return true;
    }
    return false;
}

bool TFormChoiceYG::eventFilter(QObject* watched, QEvent* event) {
    // A hidden window must not take keys, since the filter sees those of the whole application.
    // The cast below relies on focusedKeyPress returning a key only when watched is a widget.
    const QKeyEvent* key =
        isVisible() ? MasterEditorPanel::focusedKeyPress(this, watched, event) : nullptr;
    if (!key)
        return QDialog::eventFilter(watched, event);
    return FormKeyDown(static_cast<QWidget*>(watched), key->key(), key->text());
}

// accept and reject both end here, so the dataset is closed whichever way the window is left.
void TFormChoiceYG::done(int result) {
    SQL_YG.close();
    QDialog::done(result);
}
