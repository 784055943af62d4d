/*
 * Moves data between the store's database and head office's, with one table list serving both an
 * upload and a download page. Switching pages writes the pending ticks and reloads the list with
 * that page's tables. Both transfers follow the same path: clear the page's memo, write the ticks,
 * open Con_DB through ConnectSQLServerDB(), hand the ticked tables to the exchange engine, which
 * reports line by line into the memo, and close Con_DB again. Con_DB is therefore open only during
 * a transfer. Closing the window stores the two option ticks and the list.
 */
#include "posapp/ui/ZT_Up_DownDataForm.h"

#include "maintenance/ExchangeDownload.h"
#include "maintenance/ExchangePosting.h"
#include "maintenance/ExchangeTable.h"
#include "maintenance/HeadOfficeConnect.h"
#include "platform/core/IniFile.h"
#include "platform/db/DbError.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "platform/ui/qt/WaitCursor.h"
#include "shell/datamodule/DMForm.h"
#include "shell/security/HeadOfficeSettings.h"
#include "shell/ui/ExchangePageControls.h"
#include "shell/ui/ZT_JK_DatabaseForm.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString& kCaption = PromptCaption::kTip;
// Ini section of the two option ticks. FormCreate() reads and FormClose() writes the same two
// keys, so a renamed key has to change in both.
const QString kSection = QStringLiteral("JK");

using ExchangePageControls::button;
using ExchangePageControls::check;

} // namespace

TFormZT_Up_DownData::TFormZT_Up_DownData(QWidget* owner)
    : QDialog(owner), SQL_TB_ZB(&TFormDM::Instance().MainConnection) {
    setObjectName(QStringLiteral("FormZT_Up_DownData"));
    setWindowTitle(QStringLiteral("门店上传.下载数据"));
    // The list belongs to the account set: rows are never added or removed here.
    SQL_TB_ZB.beforeInsert = [](Dataset&) { return false; };
    SQL_TB_ZB.beforeDelete = [](Dataset&) { return false; };
    buildControls();
    FormCreate();
}

TFormZT_Up_DownData::~TFormZT_Up_DownData() = default;

void TFormZT_Up_DownData::buildControls() {
    auto* root = new QHBoxLayout(this);

    auto* left = new QVBoxLayout;
    // The helper creates the heading, the tick-all box and the grid together. They are kept as
    // members because PageControl1Change() passes them on to have the heading match the page.
    const ExchangePageControls::TableList list =
        ExchangePageControls::addTableList(this, left, &SQL_TB_ZB);
    PanelTs = list.heading;
    CheckBox1 = list.all;
    DBGridEh1 = list.grid;
    btSetup = button(this, "btSetup", QStringLiteral("数据库配置[&S]"));
    btExit = button(this, "btExit", QStringLiteral("退出[&E]"));
    ExchangePageControls::addRow(left, {btSetup}, {btExit});
    root->addLayout(left, 2);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* upload = new QWidget(PageControl1);
    {
        auto* v = new QVBoxLayout(upload);
        const ExchangePageControls::DateRange range = ExchangePageControls::addDateRange(
            upload, v, "DateTimePicker_rq21", "DateTimePicker_rq22");
        DateTimePicker_rq21 = range.from;
        DateTimePicker_rq22 = range.to;
        CheckBox_wldw_upload =
            check(upload, "CheckBox_wldw_upload", QStringLiteral("同时上传新增往来单位(会员)"));
        BitBtn11 = button(upload, "BitBtn11", QStringLiteral("开始上传[&A]"));
        ExchangePageControls::addRow(v, {CheckBox_wldw_upload}, {BitBtn11});
        Memo1 = ExchangePageControls::addMemo(upload, v, QStringLiteral("上传信息："), "Memo1");
    }
    PageControl1->addTab(upload, QStringLiteral("1.门店上传业务数据"));
    auto* download = new QWidget(PageControl1);
    {
        auto* v = new QVBoxLayout(download);
        CheckBox_tjd_download =
            check(download, "CheckBox_tjd_download", QStringLiteral("同时下载调价(促销)单"));
        BitBtn21 = button(download, "BitBtn21", QStringLiteral("开始下载[&A]"));
        ExchangePageControls::addRow(v, {CheckBox_tjd_download}, {BitBtn21});
        Memo2 = ExchangePageControls::addMemo(download, v, QStringLiteral("下载信息："), "Memo2");
    }
    PageControl1->addTab(download, QStringLiteral("2.门店下载基础数据"));
    root->addWidget(PageControl1, 3);
    resize(820, 520);

    // Connected only after both pages were added: the first addTab() already makes a page current
    // and emits currentChanged, which would load the list in the middle of building. FormCreate()
    // does the first load itself.
    connect(PageControl1, &QTabWidget::currentChanged, this,
            &TFormZT_Up_DownData::PageControl1Change);
    // clicked comes only from the user, unlike toggled, so setting the box in code does not tick
    // or untick the whole list.
    connect(CheckBox1, &QCheckBox::clicked, this, &TFormZT_Up_DownData::CheckBox1Click);
    connect(BitBtn11, &QPushButton::clicked, this, &TFormZT_Up_DownData::BitBtn11Click);
    connect(BitBtn21, &QPushButton::clicked, this, &TFormZT_Up_DownData::BitBtn21Click);
    connect(btSetup, &QPushButton::clicked, this, &TFormZT_Up_DownData::btSetupClick);
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
    // A tick is written to the store's dictionary as soon as it is made.
    connect(&SQL_TB_ZB, &Dataset::rowChanged, this, &TFormZT_Up_DownData::writeTicks,
            Qt::QueuedConnection);
}

// Both ends of the range start at the server's date, so the default upload covers a single day.
// The two option boxes are ticked when the ini file has no entry for them yet.
void TFormZT_Up_DownData::FormCreate() {
    DateTimePicker_rq21->setDate(ServerDate);
    DateTimePicker_rq22->setDate(ServerDate);
    CheckBox_wldw_upload->setChecked(
        IniDefault->readBool(kSection, QStringLiteral("wldw_upload"), true));
    CheckBox_tjd_download->setChecked(
        IniDefault->readBool(kSection, QStringLiteral("tjd_download"), true));
    {
        // Keeps the page change from running through the signal, so the explicit call below is the
        // one that loads the list.
        const QSignalBlocker quiet(PageControl1);
        PageControl1->setCurrentIndex(0);
    }
    PageControl1Change();
}

// Also reached while the list is closed: the first call comes from FormCreate() before the list
// was ever opened, and a queued one can arrive after FormClose(). writeList() has to cope with
// that.
void TFormZT_Up_DownData::writeTicks() {
    ExchangeTables::writeList(SQL_TB_ZB);
}

void TFormZT_Up_DownData::PageControl1Change() {
    // Must come before the list is closed and reopened below, since the reload replaces the rows
    // that carry the ticks.
    writeTicks();
    ExchangePageControls::showPageHeading({PanelTs, CheckBox1, DBGridEh1}, PageControl1);
    QString sql = QStringLiteral("select * from GG_TB_ZB where ");
    QVariantList binds;
    // The upload page asks for each table by name. Two names give "TableName=? or TableName=?"
    // with two binds in the same order. At least one name is needed, as the where would otherwise
    // have no condition.
    if (PageControl1->currentIndex() == 0) {
        QStringList marks;
        for (const QString& name : ExchangeTables::frontDeskUploadTables()) {
            marks << QStringLiteral("TableName=?");
            binds << name;
        }
        sql += marks.join(QStringLiteral(" or "));
    } else {
        // The ors need no brackets while they are the whole condition; a further "and" would need
        // them.
        sql += QStringLiteral("IsType='1' or IsType='3'");
    }
    SQL_TB_ZB.close();
    SQL_TB_ZB.setSql(sql + QStringLiteral(" order by ID"));
    // Drops the names bound for the upload page; the download statement has no placeholders.
    SQL_TB_ZB.clearParams();
    for (const QVariant& b : binds)
        SQL_TB_ZB.addParam(b);
    SQL_TB_ZB.open();
    ExchangeTables::prepareList(SQL_TB_ZB);
    const QSignalBlocker quiet(CheckBox1);
    CheckBox1->setChecked(true);
}

void TFormZT_Up_DownData::CheckBox1Click() {
    ExchangeTables::tickList(SQL_TB_ZB, CheckBox1->isChecked());
}

// The result reads the other way round from most open functions: true tells the caller to stop.
// After false Con_DB is open and the caller has to close it.
bool TFormZT_Up_DownData::ConnectSQLServerDB() {
    QString message;
    bool opened = false;
    {
        // The block ends the wait cursor before a message box can appear. The settings are read
        // from the ini file on every attempt, not kept in the form.
        WaitCursor wait;
        opened = HeadOfficeConnect::open(Con_DB, HeadOfficeSettings::read(*IniDefault), &message);
    }
    if (opened)
        return false;
    if (!message.isEmpty())
        Prompt::instance().message(this, message, kCaption, MB::OK | MB::ICONINFORMATION);
    return true;
}

// On a DbError the wait cursor is gone by the time the handler runs, and Con_DB is closed before
// the message, so the connection is not held while the box waits. Progress lines already written
// stay in Memo1.
void TFormZT_Up_DownData::BitBtn11Click() {
    Memo1->clear();
    writeTicks();
    if (ConnectSQLServerDB())
        return;
    try {
        WaitCursor wait;
        ExchangePosting::Source source{&TFormDM::Instance().MainConnection, nullptr,
                                       DateTimePicker_rq21->date(), DateTimePicker_rq22->date()};
        ExchangePosting::post(source, Con_DB, ExchangeTables::tickedOf(SQL_TB_ZB),
                              CheckBox_wldw_upload->isChecked(), TFormDM::options,
                              [this](const QString& line) { Memo1->appendPlainText(line); });
    } catch (const DbError& e) {
        Con_DB.close();
        Prompt::instance().message(this, e.text(), kCaption, MB::OK | MB::ICONWARNING);
        return;
    }
    Con_DB.close();
    Prompt::instance().message(this, QStringLiteral("上传成功！"), kCaption,
                               MB::OK | MB::ICONINFORMATION);
}

void TFormZT_Up_DownData::BitBtn21Click() {
    Memo2->clear();
    writeTicks();
    if (ConnectSQLServerDB())
        return;
    // Collected during the download and shown one box at a time after Con_DB is closed. Warnings
    // do not prevent the closing success message. After a DbError only the error is shown, and the
    // warnings gathered so far are dropped.
    QStringList warnings;
    try {
        WaitCursor wait;
        ExchangeDownload::download(
            Con_DB, TFormDM::Instance().MainConnection, ExchangeTables::tickedOf(SQL_TB_ZB),
            CheckBox_tjd_download->isChecked(), ServerDate,
            [this](const QString& line) { Memo2->appendPlainText(line); }, &warnings);
    } catch (const DbError& e) {
        Con_DB.close();
        Prompt::instance().message(this, e.text(), kCaption, MB::OK | MB::ICONWARNING);
        return;
    }
    Con_DB.close();
    for (const QString& w : warnings)
        Prompt::instance().message(this, w, kCaption, MB::OK | MB::ICONWARNING);
    Prompt::instance().message(this, QStringLiteral("下载成功！"), kCaption,
                               MB::OK | MB::ICONINFORMATION);
}

void TFormZT_Up_DownData::btSetupClick() {
    TFormZT_JK_Database settings(this);
    Prompt::instance().runModal(&settings);
}

void TFormZT_Up_DownData::FormClose() {
    IniDefault->writeBool(kSection, QStringLiteral("wldw_upload"),
                          CheckBox_wldw_upload->isChecked());
    IniDefault->writeBool(kSection, QStringLiteral("tjd_download"),
                          CheckBox_tjd_download->isChecked());
    // The ticks have to be written while the list is still open.
    writeTicks();
    SQL_TB_ZB.close();
    Con_DB.close();
}

void TFormZT_Up_DownData::done(int result) {
    // A repeated done() must not run FormClose() again, which would write ticks from a list that
    // is already closed.
    if (!closed_) {
        closed_ = true;
        FormClose();
    }
    QDialog::done(result);
}

void TFormZT_Up_DownData::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    // Enter moves to the next control, except on a button or in the grid, where the keystroke goes
    // on to QDialog. Escape was dealt with above and closes through reject(), so done() still runs
    // the closing work.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !qobject_cast<QPushButton*>(focusWidget()) && focusWidget() != DBGridEh1) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}
