/*
 * Lets the user tick tables, singly or by class, and empties them after several checks; a separate
 * button deletes unused products. The constructor fills the grid from the database, the class
 * boxes change ticks in it, and tbStartClick hands the grid's rows to AccountSetClearing. Both
 * destructive actions test the operator's right first, then ask for confirmation, and report a
 * database error in a message while the dialog stays open.
 */
#include "maintenance/ui/ZT_ClearForm.h"

#include "maintenance/AccountSetClearing.h"
#include "maintenance/ui/MaintenanceForms.h"
#include "maintenance/ui/TableTickGrid.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/WaitCursor.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using PromptCaption::kTip;

} // namespace

TFormZT_Clear::TFormZT_Clear(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormZT_Clear"));
    setWindowTitle(QStringLiteral("帐套数据清理"));
    auto* root = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("    该操作用于清理帐套中现有数据，以便用户重建自己的帐套。"
                                       "为确保数据安全，在清理前您应对现有帐套进行备份，以防万一"
                                       "！！！"),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    root->addWidget(Label1);

    auto* middle = new QHBoxLayout;
    DBGrid1 = new TableTickGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    middle->addWidget(DBGrid1, 1);
    auto* group = new QGroupBox(QStringLiteral("被清理数据类型"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    // The second text is the class compared with each row's IsType. Object names follow position,
    // not class: the codes skip 5, so 资产数据 with class 6 is the fifth box and is named CheckBox5.
    ClassBoxes = AddClassBoxes(group,
                               {{"基础数据", "1"},
                                {"业务数据", "2"},
                                {"库存数据", "3"},
                                {"帐务数据", "4"},
                                {"资产数据", "6"},
                                {"工资数据", "7"},
                                {"期初数据", "8"}},
                               [this](QCheckBox* box) { ClassBoxClick(box); });
    middle->addWidget(group);
    root->addLayout(middle, 1);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    root->addWidget(ProgressBar1);

    auto* buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("删除未启用且未在业务单据中使用的商品资料"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    buttons->addWidget(BitBtn1);
    buttons->addStretch(1);
    tbStart = new QPushButton(QStringLiteral("开始[&K]"), this);
    tbStart->setObjectName(QStringLiteral("tbStart"));
    tbExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    tbExit->setObjectName(QStringLiteral("tbExit"));
    for (QPushButton* b : {BitBtn1, tbStart, tbExit}) {
        b->setAutoDefault(false);
        // BitBtn1 already stands to the left of the stretch. It is in this loop only to lose its
        // auto-default setting, and adding it again would move it to the right.
        if (b != BitBtn1)
            buttons->addWidget(b);
    }
    root->addLayout(buttons);
    connect(tbStart, &QPushButton::clicked, this, [this] { tbStartClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(tbExit, &QPushButton::clicked, this, &QDialog::accept);

    // A failed read is reported here and does not leave the constructor, so the dialog still
    // opens, with an empty grid.
    try {
        DBGrid1->setRows(TableChoice::Read(TFormDM::Instance().MainConnection, false));
    } catch (const DbError& e) {
        MsgBox(this, e.text(), kTip, MB::OK | MB::ICONWARNING);
    }
    resize(640, 480);
}

void TFormZT_Clear::ClassBoxClick(QCheckBox* box) {
    const bool on = box->isChecked();
    const QString isType = box->property("IsType").toString();
    // This is advice, not a refusal: once the message is closed the rows are ticked all the same.
    // Unticking the class shows no message.
    if (on && isType == QLatin1String("1"))
        MsgBox(this,
               QStringLiteral("建议非特殊情况不要选择[基础数据]项,否则会大大增加您建帐的工作量！"),
               kTip, MB::OK | MB::ICONWARNING);
    DBGrid1->tickClass(isType, on);
}

// The checks run from the general to the personal: an enabled account set is refused for everyone,
// then the operator's right is tested, and only then is the question asked. Nothing is changed
// before the answer is yes.
void TFormZT_Clear::tbStartClick() {
    if (AccountSetEnabled) {
        MsgBox(this, QStringLiteral("该帐套已启用，不能再执行数据清理操作！"), kTip,
               MB::OK | MB::ICONWARNING);
        return;
    }
    if (TFormDM::DenyOther(this, AccountSetClearing::RightCode()))
        return;
    // The second button is the default, so pressing Enter without reading does not start the
    // clearing.
    if (MsgBox(this, QStringLiteral("您确信要清理吗?"), kTip,
               MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
        return;
    // All listed rows are passed, ticked or not, with the tick in IsExecute. The bar's range is
    // therefore the length of the whole list: 40 tables with 3 ticked still give a range of 0 to
    // 40.
    const QList<ListedTable> rows = DBGrid1->rows();
    ProgressBar1->setRange(0, int(rows.size()));
    try {
        WaitCursor wait;
        AccountSetClearing::Clear(TFormDM::Instance().MainConnection, rows,
                                  [this](int position) { ProgressBar1->setValue(position); });
    } catch (const DbError& e) {
        // The bar returns to empty after a failure as after a success, so a second attempt does
        // not start from a half-filled bar.
        ProgressBar1->setValue(0);
        MsgBox(this, QStringLiteral("帐套数据清理失败！原因：") + e.text(), kTip,
               MB::OK | MB::ICONWARNING);
        return;
    }
    ProgressBar1->setValue(0);
    MsgBox(this, QStringLiteral("帐套数据清理成功！"), kTip, MB::OK | MB::ICONINFORMATION);
}

// The grid's ticks play no part here, and AccountSetEnabled is not tested, so this action is also
// open to a set already in use. The right required is the same as for clearing.
void TFormZT_Clear::BitBtn1Click() {
    if (TFormDM::DenyOther(this, AccountSetClearing::RightCode()))
        return;
    if (MsgBox(this, QStringLiteral("您确信要删除吗?"), kTip,
               MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
        return;
    try {
        WaitCursor wait;
        AccountSetClearing::DeleteUnusedProducts(TFormDM::Instance().MainConnection);
    } catch (const DbError& e) {
        // What the program's error handler would show.
        MsgBox(this, e.text(), kTip, MB::OK | MB::ICONWARNING);
        return;
    }
    MsgBox(this, QStringLiteral("删除成功！"), kTip, MB::OK | MB::ICONINFORMATION);
}

void TFormZT_Clear::keyPressEvent(QKeyEvent* event) {
    // Enter is offered to the shared rule first; QDialog handles whatever that rule leaves.
    if (!EnterMovesOn(this, event))
        QDialog::keyPressEvent(event);
}
