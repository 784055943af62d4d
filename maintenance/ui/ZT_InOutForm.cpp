/*
 * Builds a dialog that moves database tables to or from files in one folder. The constructor lays
 * out the controls, then fills the folder from the ini file and the grid from the database. The
 * start button has the folder checked, the operation radio group decides the direction, and both
 * directions meet in one transfer routine that checks the user's right, asks for confirmation and
 * hands the grid's rows to TableTransfer. The radio groups are read by position, so the order of
 * their captions carries meaning. Leaving the dialog stores the folder for next time.
 */
#include "maintenance/ui/ZT_InOutForm.h"

#include "maintenance/TableTransfer.h"
#include "maintenance/ui/MaintenanceForms.h"
#include "maintenance/ui/TableTickGrid.h"
#include "platform/core/IniFile.h"
#include "platform/core/ProgramFolder.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/WaitCursor.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

using PromptCaption::kTip;

QString defaultFolder() {
    return QDir::toNativeSeparators(ProgramFolder::file(QStringLiteral("Backup")));
}

// Returns the buttons in the order of items, and chosen() later reports a position in that list.
// Each set of buttons has its own QGroupBox as parent, which lets Qt keep one button checked per
// group without the groups affecting each other.
QList<QRadioButton*> radioGroup(QWidget* owner, QLayout* into, const QString& title,
                                const QString& name, std::initializer_list<const char*> items) {
    auto* group = new QGroupBox(title, owner);
    group->setObjectName(name);
    auto* box = new QVBoxLayout(group);
    QList<QRadioButton*> out;
    for (const char* item : items) {
        auto* b = new QRadioButton(QString::fromUtf8(item), group);
        box->addWidget(b);
        out << b;
    }
    into->addWidget(group);
    return out;
}

// Gives -1 when nothing is checked. The constructor checks one button in each group, and a click
// on an exclusive radio button cannot clear it.
int chosen(const QList<QRadioButton*>& items) {
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i)->isChecked())
            return i;
    return -1;
}

} // namespace

TFormZT_InOut::TFormZT_InOut(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormZT_InOut"));
    setWindowTitle(QStringLiteral("数据导入导出"));
    auto* root = new QVBoxLayout(this);
    auto* middle = new QHBoxLayout;
    DBGrid1 = new TableTickGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    middle->addWidget(DBGrid1, 1);

    auto* side = new QVBoxLayout;
    auto* group = new QGroupBox(QStringLiteral("数据类型"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    // The second string is the class code that the box carries as IsType. It is not the box's
    // position: the fifth box, 系统数据, carries 9 and the sixth carries 6, so the callback reads the
    // property.
    ClassBoxes =
        AddClassBoxes(group,
                      {{"基础数据", "1"},
                       {"业务数据", "2"},
                       {"库存数据", "3"},
                       {"帐务数据", "4"},
                       {"系统数据", "9"},
                       {"资产数据", "6"},
                       {"工资数据", "7"},
                       {"期初数据", "8"}},
                      [this](QCheckBox* box) {
                          DBGrid1->tickClass(box->property("IsType").toString(), box->isChecked());
                      });
    side->addWidget(group);
    // Position is the contract here: tbStartClick takes 2 as export and Transfer takes 1 as
    // replace, so moving a caption changes what the start button does.
    RadioGroup1 = radioGroup(this, side, QStringLiteral("操作类型"), QStringLiteral("RadioGroup1"),
                             {"导入(添加)", "导入(替换)", "导出"});
    RadioGroup2 = radioGroup(this, side, QStringLiteral("文件类型"), QStringLiteral("RadioGroup2"),
                             {"DBF 文件(dBASE)", "XLS 文件(Excel)", "Dat 文件(Parodox)"});
    RadioGroup1.at(2)->setChecked(true);
    RadioGroup2.at(2)->setChecked(true);
    side->addStretch(1);
    middle->addLayout(side);
    root->addLayout(middle, 1);

    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(new QLabel(QStringLiteral("文件存放位置："), this));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    pathRow->addWidget(Edit1, 1);
    SpeedButton1 = new QPushButton(QStringLiteral("..."), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setFixedWidth(32);
    pathRow->addWidget(SpeedButton1);
    root->addLayout(pathRow);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    root->addWidget(ProgressBar1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    tbStart = new QPushButton(QStringLiteral("开始[&K]"), this);
    tbStart->setObjectName(QStringLiteral("tbStart"));
    tbExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    tbExit->setObjectName(QStringLiteral("tbExit"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // one of them; here Enter is left to keyPressEvent.
    for (QPushButton* b : {SpeedButton1, tbStart, tbExit})
        b->setAutoDefault(false);
    buttons->addWidget(tbStart);
    buttons->addWidget(tbExit);
    root->addLayout(buttons);
    connect(tbStart, &QPushButton::clicked, this, [this] { tbStartClick(); });
    connect(tbExit, &QPushButton::clicked, this, &QDialog::accept);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });

    Edit1->setText(IniDefault ? IniDefault->readString(QStringLiteral("Public"),
                                                       QStringLiteral("InOutPath"), defaultFolder())
                              : defaultFolder());
    // A failed read is reported and construction goes on, so the dialog still opens.
    try {
        DBGrid1->setRows(TableChoice::Read(TFormDM::Instance().MainConnection, true));
    } catch (const DbError& e) {
        MsgBox(this, e.text(), kTip, MB::OK | MB::ICONWARNING);
    }
    resize(680, 520);
}

int TFormZT_InOut::OperationIndex() const {
    return chosen(RadioGroup1);
}

int TFormZT_InOut::FileKindIndex() const {
    return chosen(RadioGroup2);
}

// The picker starts in the typed folder only if that exists; a blank or mistyped path falls back
// to the program's backup folder. A cancelled pick comes back empty and leaves the edit alone.
void TFormZT_InOut::SpeedButton1Click() {
    const QString typed = Edit1->text().trimmed();
    const QString start = typed.isEmpty() || !QDir(typed).exists()
                              ? ProgramFolder::file(QStringLiteral("backup"))
                              : typed;
    const QString folder =
        Prompt::instance().existingFolder(this, QStringLiteral("选择文件存放位置"), start);
    if (!folder.isEmpty())
        Edit1->setText(QDir::toNativeSeparators(folder));
}

void TFormZT_InOut::tbStartClick() {
    const QString refusal = TableTransfer::FolderRefusal(Edit1->text());
    if (!refusal.isEmpty()) {
        MsgBox(this, refusal, kTip, MB::OK | MB::ICONWARNING);
        return;
    }
    // Both import variants go the same way from here; Transfer reads the group again to tell
    // adding (0) from replacing (1).
    if (OperationIndex() == 2)
        ExportData();
    else
        ImportData();
}

void TFormZT_InOut::ExportData() {
    Transfer(true);
}

void TFormZT_InOut::ImportData() {
    Transfer(false);
}

void TFormZT_InOut::Transfer(bool exporting) {
    if (TFormDM::DenyOther(this, TableTransfer::RightCode(exporting)))
        return;
    const QString action = exporting ? QStringLiteral("导出") : QStringLiteral("导入");
    // The second button, No, is the default, so a stray Enter does not start the transfer.
    if (MsgBox(this, QStringLiteral("您确信要") + action + QStringLiteral("吗?"), kTip,
               MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
        return;
    const QList<ListedTable> rows = DBGrid1->rows();
    const QString folder = Edit1->text().trimmed();
    const auto kind = TableTransfer::Kind(FileKindIndex());
    const auto progress = [this](int position) { ProgressBar1->setValue(position); };
    ProgressBar1->setRange(0, int(rows.size()));
    try {
        // The wait object lives only inside the try block, so it is gone before either message box
        // appears.
        WaitCursor wait;
        Connection& conn = TFormDM::Instance().MainConnection;
        if (exporting)
            TableTransfer::Export(conn, folder, rows, kind, progress);
        else
            TableTransfer::Import(conn, folder, rows, kind, OperationIndex() == 1, progress);
    } catch (const DbError& e) {
        ProgressBar1->setValue(0);
        MsgBox(this, action + QStringLiteral("失败！原因：") + e.text(), kTip,
               MB::OK | MB::ICONWARNING);
        return;
    }
    ProgressBar1->setValue(0);
    MsgBox(this, action + QStringLiteral("成功！"), kTip, MB::OK | MB::ICONINFORMATION);
}

void TFormZT_InOut::FormClose() {
    if (IniDefault)
        IniDefault->writeString(QStringLiteral("Public"), QStringLiteral("InOutPath"),
                                Edit1->text());
}

// QDialog's accept and reject both come through here, so the folder is stored whether the user
// presses the exit button, Escape or the window's close box.
void TFormZT_InOut::done(int result) {
    FormClose();
    QDialog::done(result);
}

// Keys that EnterMovesOn does not take go on to QDialog, which closes the dialog on Escape.
void TFormZT_InOut::keyPressEvent(QKeyEvent* event) {
    if (!EnterMovesOn(this, event))
        QDialog::keyPressEvent(event);
}
