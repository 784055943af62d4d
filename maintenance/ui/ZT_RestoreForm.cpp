/*
 * Lists the logged backups, deletes the ticked ones and replaces the current database from a
 * backup file. rows_ is the copy of the log in memory and fill draws it, so grid row r belongs to
 * rows_[r]. A tick is written to the log at once, because the deletion is handed only a connection
 * and folders, not the rows chosen. A restore takes its file from Edit_File alone, whether a tick,
 * a double-click, the browse dialog or typing filled it. Opening the dialog and finishing a
 * restore both go through OpenLog, which begins without ticks.
 */
#include "maintenance/ui/ZT_RestoreForm.h"

#include "maintenance/AccountSetBackup.h"
#include "maintenance/ui/MaintenanceForms.h"
#include "platform/core/IniFile.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/WaitCursor.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"

#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

using PromptCaption::kTip;

Connection& mainConnection() {
    return TFormDM::Instance().MainConnection;
}

void warnText(QWidget* owner, const QString& text) {
    MsgBox(owner, text, kTip, MB::OK | MB::ICONWARNING);
}

} // namespace

TFormZT_Restore::TFormZT_Restore(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormZT_Restore"));
    setWindowTitle(QStringLiteral("数据恢复"));
    auto* root = new QVBoxLayout(this);
    DBGrid1 = new QTableWidget(0, 5, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("选择"), QStringLiteral("备份时间"),
                                        QStringLiteral("备份文件"), QStringLiteral("机器号"),
                                        QStringLiteral("操作员")});
    DBGrid1->setToolTip(QStringLiteral("双击－选择用于恢复的备件文名称"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Stops typing into the cells; the tick boxes still react, since they depend on the flags fill
    // gives their items.
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);
    DBGrid1->setColumnWidth(0, 40);
    DBGrid1->setColumnWidth(1, 130);
    DBGrid1->setColumnWidth(2, 300);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    root->addWidget(DBGrid1, 1);

    auto* bottom = new QHBoxLayout;
    auto* logGroup = new QGroupBox(QStringLiteral("备份日志"), this);
    auto* logBox = new QHBoxLayout(logGroup);
    BitBtn3 = new QPushButton(QStringLiteral("全选"), logGroup);
    BitBtn4 = new QPushButton(QStringLiteral("全撤"), logGroup);
    BitBtn5 = new QPushButton(QStringLiteral("删除备份日志及文件[&D]"), logGroup);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    BitBtn5->setObjectName(QStringLiteral("BitBtn5"));
    for (QPushButton* b : {BitBtn3, BitBtn4, BitBtn5})
        logBox->addWidget(b);
    bottom->addWidget(logGroup);
    auto* restoreGroup = new QGroupBox(QStringLiteral("恢复备份"), this);
    auto* restoreBox = new QVBoxLayout(restoreGroup);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("备件文件："), restoreGroup));
    Edit_File = new QLineEdit(restoreGroup);
    Edit_File->setObjectName(QStringLiteral("Edit_File"));
    fileRow->addWidget(Edit_File, 1);
    BitBtn2 = new QPushButton(QStringLiteral("浏览..."), restoreGroup);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    fileRow->addWidget(BitBtn2);
    restoreBox->addLayout(fileRow);
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    BitBtn1 = new QPushButton(QStringLiteral("恢复[&H]"), restoreGroup);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn6 = new QPushButton(QStringLiteral("退出[&E]"), restoreGroup);
    BitBtn6->setObjectName(QStringLiteral("BitBtn6"));
    actions->addWidget(BitBtn1);
    actions->addWidget(BitBtn6);
    restoreBox->addLayout(actions);
    bottom->addWidget(restoreGroup, 1);
    root->addLayout(bottom);
    for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3, BitBtn4, BitBtn5, BitBtn6})
        b->setAutoDefault(false);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { Choice(true); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { Choice(false); });
    connect(BitBtn5, &QPushButton::clicked, this, [this] { BitBtn5Click(); });
    connect(BitBtn6, &QPushButton::clicked, this, &QDialog::accept);
    // Column 0 holds the ticks. Changes raised while fill is drawing are passed over; otherwise
    // every drawn row would be written back to the log as if the user had ticked it.
    connect(DBGrid1, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!filling_ && item->column() == 0)
            tickChanged(item->row());
    });
    // The grid row is used directly as an index into rows_, so letting the grid sort itself would
    // pick the wrong file.
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (row >= 0 && row < rows_.size())
            Edit_File->setText(rows_[row].file);
    });
    resize(760, 460);
    OpenLog();
}

void TFormZT_Restore::OpenLog() {
    try {
        // Must come before the reading, or rows_ could bring back ticks left from an earlier use.
        BackupLog::ClearTicks(mainConnection());
        rows_ = BackupLog::List(mainConnection());
    } catch (const DbError& e) {
        // Drops entries of an earlier reading, so that the grid is drawn empty after the warning
        // instead of showing an outdated list.
        rows_.clear();
        warnText(this, e.text());
    }
    fill();
}

void TFormZT_Restore::fill() {
    filling_ = true;
    // The rows must exist before setItem can place anything in them; a shorter list also removes
    // the surplus rows here.
    DBGrid1->setRowCount(int(rows_.size()));
    for (int r = 0; r < rows_.size(); ++r) {
        const BackupLog::Entry& e = rows_[r];
        auto* tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        tick->setCheckState(e.ticked ? Qt::Checked : Qt::Unchecked);
        DBGrid1->setItem(r, 0, tick);
        const QString cells[] = {e.time.toString(QStringLiteral("yyyy-MM-dd hh:mm")), e.file,
                                 e.computer, e.user};
        // Column 0 is taken by the tick, so cell c goes to column c + 1: the time lands in column
        // 1, the user in column 4.
        for (int c = 0; c < 4; ++c)
            DBGrid1->setItem(r, c + 1, new QTableWidgetItem(cells[c]));
    }
    filling_ = false;
}

// Reached by a click on a tick box and by Choice, through the itemChanged handler. The item read
// here exists because fill gives every row one in column 0.
void TFormZT_Restore::tickChanged(int row) {
    if (row < 0 || row >= rows_.size())
        return;
    const bool ticked = DBGrid1->item(row, 0)->checkState() == Qt::Checked;
    try {
        // The log is written first; rows_ and Edit_File follow only when that succeeded.
        BackupLog::SetTick(mainConnection(), rows_[row], ticked);
        rows_[row].ticked = ticked;
    } catch (const DbError& e) {
        warnText(this, e.text());
        return;
    }
    // The file ticked last becomes the one offered for restoring. Taking a tick away leaves
    // Edit_File as it is.
    if (ticked)
        Edit_File->setText(rows_[row].file);
}

// Writes nothing itself: setCheckState raises itemChanged, and tickChanged then stores each row,
// so filling_ has to be false here. Rows already in the wanted state are left out. With three rows
// of which the second is ticked, Choice(true) stores the first and third, and Edit_File ends with
// the third row's file.
void TFormZT_Restore::Choice(bool ticked) {
    for (int r = 0; r < rows_.size(); ++r) {
        QTableWidgetItem* item = DBGrid1->item(r, 0);
        if ((item->checkState() == Qt::Checked) != ticked)
            item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
}

void TFormZT_Restore::BitBtn2Click() {
    const QString file = Prompt::instance().openFileName(this, QStringLiteral("选择备份文件"),
                                                         BackupLog::DefaultFolder(),
                                                         QStringLiteral("备份文件(*.bak)|*.bak"));
    if (file.isEmpty())
        return;
    // Only a name without any suffix is completed: "set2024" becomes "set2024.bak", while
    // "set.2024" stays, as "2024" counts as its suffix.
    Edit_File->setText(QFileInfo(file).suffix().isEmpty() ? file + QStringLiteral(".bak") : file);
}

void TFormZT_Restore::BitBtn5Click() {
    if (MsgBox(this, QStringLiteral("您确信要删除吗?"), kTip,
               MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
        return;
    // IniDefault may be null; the path then counts as empty and only the default folder is passed
    // on.
    const QString typed =
        IniDefault ? IniDefault->readString(QStringLiteral("Backup"), QStringLiteral("BackupPath"))
                   : QString();
    // Tells the deletion where backup files are kept. A ticked file it reports as kept loses only
    // its log entry, which the last message explains. The folder from the settings is added only
    // when it is not blank.
    QStringList folders{BackupLog::DefaultFolder()};
    if (!typed.trimmed().isEmpty())
        folders << BackupLog::TargetFolder(typed);
    // Declared outside the try block so that after a failed deletion it is still empty and no
    // message about kept files follows.
    BackupLog::DeleteResult result;
    try {
        result = BackupLog::DeleteTicked(mainConnection(), folders);
    } catch (const DbError& e) {
        warnText(this, e.text());
    }
    // Read again after a failure too, so the grid shows what the log now holds. OpenLog is not
    // used here because it would also clear the ticks still standing.
    try {
        rows_ = BackupLog::List(mainConnection());
    } catch (const DbError&) {
        rows_.clear();
    }
    fill();
    if (!result.kept.isEmpty())
        MsgBox(this,
               QStringLiteral("以下文件不在备份文件存放位置或不是备份文件，只删除了备份日志，"
                              "文件已保留：\n") +
                   result.kept.join(QLatin1Char('\n')),
               kTip, MB::OK | MB::ICONINFORMATION);
}

void TFormZT_Restore::BitBtn1Click() {
    const QString file = Edit_File->text().trimmed();
    // Asked before the confirmation, so the user is not made to agree to a restore that cannot
    // start.
    const QString refusal = BackupLog::CheckRestore(file);
    if (!refusal.isEmpty()) {
        warnText(this, refusal);
        return;
    }
    if (MsgBox(this,
               QStringLiteral("执行恢复后，当前数据库[") + DBFileName +
                   QStringLiteral("]的数据将被删除！\n\n您确信要恢复吗?"),
               kTip, MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
        return;
    // The list came from the data about to be replaced, so grid and rows_ are emptied together
    // before the restore begins.
    DBGrid1->setRowCount(0);
    rows_.clear();
    // Carries the error text out of the try block: the message then opens after the wait cursor
    // has ended, and both outcomes go on to OpenLog.
    QString failure;
    try {
        WaitCursor wait;
        auto restore = AccountSetBackup::create(mainConnection());
        restore->restore(file);
    } catch (const DbError& e) {
        failure = e.text();
    }
    if (failure.isEmpty())
        MsgBox(this, QStringLiteral("数据恢复成功！"), kTip, MB::OK | MB::ICONINFORMATION);
    else
        warnText(this, QStringLiteral("数据恢复失败！原因：") + failure);
    // Needed after a failure as well, since the list was emptied before the attempt.
    OpenLog();
}

void TFormZT_Restore::keyPressEvent(QKeyEvent* event) {
    if (!EnterMovesOn(this, event))
        QDialog::keyPressEvent(event);
}
