/*
 * Runs the exchange between a head office and its stores from a window of four tab pages, two
 * shown on a head-office set and two on a store set. The constructor builds controls and
 * connections; FormCreate must follow to restore settings, pick the page and load the store list.
 * Each page change reopens the one shared table list, SQL_TB_ZB, with the tables that page
 * handles. The action buttons pass the ticked tables, the page's options and a callback that adds
 * lines to the page's memo to the exchange functions. FormClose saves the settings and the stores'
 * file paths, then closes the datasets.
 */
#include "maintenance/ui/ZT_JKForm.h"

#include "maintenance/ExchangeDownload.h"
#include "maintenance/ExchangeExport.h"
#include "maintenance/ExchangeFile.h"
#include "maintenance/ExchangePosting.h"
#include "maintenance/ExchangeReceive.h"
#include "maintenance/ExchangeTable.h"
#include "maintenance/HeadOfficeConnect.h"
#include "platform/core/IniFile.h"
#include "platform/core/ProgramFolder.h"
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
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kSection = QStringLiteral("JK");

using ExchangePageControls::button;
using ExchangePageControls::check;

// "导出数据文件：" with its edit and picker in one row.
QLineEdit* fileRow(QWidget* page, QVBoxLayout* v, const QString& caption, const char* name,
                   QPushButton** picker) {
    // The new button goes back through picker for the caller to connect. Each one made here is
    // named Image2, so the shared handler tells them apart by the current page.
    auto* row = new QHBoxLayout;
    auto* edit = new QLineEdit(page);
    edit->setObjectName(QLatin1String(name));
    *picker = button(page, "Image2", QStringLiteral("..."));
    row->addWidget(new QLabel(caption, page));
    row->addWidget(edit, 1);
    row->addWidget(*picker);
    v->addLayout(row);
    return edit;
}

} // namespace

TFormZT_JK::TFormZT_JK(QWidget* owner)
    : MdiChildForm(owner), SQL_TB_ZB(&TFormDM::Instance().MainConnection),
      SQL_BM_BM(&TFormDM::Instance().MainConnection) {
    setObjectName(QStringLiteral("FormZT_JK"));
    setWindowTitle(QStringLiteral("帐套数据接口"));
    // Both lists have a fixed set of rows: these hooks answer false to inserting and deleting,
    // which leaves the user ticks and file names to edit.
    SQL_TB_ZB.beforeInsert = [](Dataset&) { return false; };
    SQL_TB_ZB.beforeDelete = [](Dataset&) { return false; };
    SQL_BM_BM.beforeInsert = [](Dataset&) { return false; };
    SQL_BM_BM.beforeDelete = [](Dataset&) { return false; };
    // A store is ticked as soon as it has a file, and cleared when its file is.
    SQL_BM_BM.onFieldChange = [](Dataset& ds, const QString& field) {
        // Only DataFile is acted on, so XZ can still be changed by hand or by CheckBox_ALLClick. A
        // path of nothing but spaces counts as cleared and gives F.
        if (field.compare(QLatin1String("DataFile"), Qt::CaseInsensitive) == 0)
            ds.setValue(QStringLiteral("XZ"),
                        ds.asString(QStringLiteral("DataFile")).trimmed().isEmpty()
                            ? QStringLiteral("F")
                            : QStringLiteral("T"));
    };
    buildControls();
    setKeyPreview(true);
}

TFormZT_JK::~TFormZT_JK() = default;

// The order of the addTab calls fixes the page numbers that FormCreate, PageControl1Change and
// Image2Click test: 0 and 1 for head office, 2 and 3 for a store. The captions number each pair
// from 1 again, so 2.门店接收总店基础数据 is page 3. A tab inserted in the middle would shift those tests.
void TFormZT_JK::buildControls() {
    auto* root = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    const ExchangePageControls::TableList list =
        ExchangePageControls::addTableList(this, left, &SQL_TB_ZB);
    PanelTs = list.heading;
    CheckBox1 = list.all;
    DBGridEh1 = list.grid;
    root->addLayout(left, 2);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Reused by three pages: each fileRow call overwrites it, so its button is connected before
    // the next call.
    QPushButton* picker = nullptr;
    {
        auto* page = new QWidget(PageControl1);
        auto* v = new QVBoxLayout(page);
        DBGridEh2 = new DBGrid(page);
        DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
        DBGridEh2->setDataset(&SQL_BM_BM);
        DBGridEh2->beginUpdate();
        DBGridEh2
            ->column(DBGridEh2->addColumn(QStringLiteral("XZ"), QStringLiteral("选择"), 40, true))
            .checkBox = true;
        DBGridEh2->addColumn(QStringLiteral("BM"), QStringLiteral("编码"), 60, false);
        DBGridEh2->addColumn(QStringLiteral("MC"), QStringLiteral("门店名称"), 140, false);
        DBGridEh2->addColumn(QStringLiteral("DataFile"), QStringLiteral("门店上传数据文件"), 260,
                             true);
        DBGridEh2->endUpdate();
        v->addWidget(DBGridEh2, 2);
        CheckBox_ALL = check(page, "CheckBox_ALL", QStringLiteral("全选(门店)"));
        CheckBox_wldw_import =
            check(page, "CheckBox_wldw_import", QStringLiteral("同时接收新增往来单位(会员)"));
        auto* choose = button(page, "DBGridEh2Columns2EditButton", QStringLiteral("..."));
        BitBtn11 = button(page, "BitBtn11", QStringLiteral("接收[&R]"));
        ExchangePageControls::addRow(v, {CheckBox_ALL, choose, CheckBox_wldw_import}, {BitBtn11});
        Memo1 = ExchangePageControls::addMemo(page, v, QStringLiteral("接收信息："), "Memo1");
        connect(choose, &QPushButton::clicked, this, &TFormZT_JK::DBGridEh2Columns2EditButtonDown);
        PageControl1->addTab(page, QStringLiteral("1.总店接收门店业务数据"));
    }
    {
        auto* page = new QWidget(PageControl1);
        auto* v = new QVBoxLayout(page);
        Edit2 = fileRow(page, v, QStringLiteral("导出数据文件："), "Edit2", &picker);
        connect(picker, &QPushButton::clicked, this, &TFormZT_JK::Image2Click);
        CheckBox_tjd_export =
            check(page, "CheckBox_tjd_export", QStringLiteral("同时导出调价(促销)单"));
        BitBtn21 = button(page, "BitBtn21", QStringLiteral("导出[&O]"));
        ExchangePageControls::addRow(v, {CheckBox_tjd_export}, {BitBtn21});
        Memo2 = ExchangePageControls::addMemo(page, v, QStringLiteral("导出信息："), "Memo2");
        PageControl1->addTab(page, QStringLiteral("2.总店导出基础数据"));
    }
    {
        auto* page = new QWidget(PageControl1);
        auto* v = new QVBoxLayout(page);
        const ExchangePageControls::DateRange range =
            ExchangePageControls::addDateRange(page, v, "DateTimePicker_rq1", "DateTimePicker_rq2");
        DateTimePicker_rq1 = range.from;
        DateTimePicker_rq2 = range.to;
        Edit3 = fileRow(page, v, QStringLiteral("导出数据文件："), "Edit3", &picker);
        connect(picker, &QPushButton::clicked, this, &TFormZT_JK::Image2Click);
        CheckBox_wldw_export =
            check(page, "CheckBox_wldw_export", QStringLiteral("同时导出或上传新增往来单位(会员)"));
        BitBtn31 = button(page, "BitBtn31", QStringLiteral("导出[&O]"));
        BitBtn32 = button(page, "BitBtn32", QStringLiteral("自动上传[&A]"));
        auto* setup = button(page, "btSetup3", QStringLiteral("总店数据库配置[&S]"));
        connect(setup, &QPushButton::clicked, this, &TFormZT_JK::btSetup3Click);
        ExchangePageControls::addRow(v, {CheckBox_wldw_export}, {BitBtn31, BitBtn32, setup});
        Memo3 = ExchangePageControls::addMemo(page, v, QStringLiteral("导出信息："), "Memo3");
        PageControl1->addTab(page, QStringLiteral("1.门店导出业务数据"));
    }
    {
        auto* page = new QWidget(PageControl1);
        auto* v = new QVBoxLayout(page);
        Edit4 = fileRow(page, v, QStringLiteral("接收数据文件："), "Edit4", &picker);
        connect(picker, &QPushButton::clicked, this, &TFormZT_JK::Image2Click);
        CheckBox_tjd_import =
            check(page, "CheckBox_tjd_import", QStringLiteral("同时接收或自动下载调价(促销)单"));
        BitBtn41 = button(page, "BitBtn41", QStringLiteral("接收[&I]"));
        BitBtn42 = button(page, "BitBtn42", QStringLiteral("自动下载[&A]"));
        auto* setup = button(page, "btSetup4", QStringLiteral("总店数据库配置[&S]"));
        connect(setup, &QPushButton::clicked, this, &TFormZT_JK::btSetup3Click);
        ExchangePageControls::addRow(v, {CheckBox_tjd_import}, {BitBtn41, BitBtn42, setup});
        Memo4 = ExchangePageControls::addMemo(page, v, QStringLiteral("接收信息："), "Memo4");
        PageControl1->addTab(page, QStringLiteral("2.门店接收总店基础数据"));
    }
    root->addWidget(PageControl1, 3);

    // Connected only after the pages are added, because QTabWidget emits currentChanged when its
    // first tab arrives, and the handler would then query the database while the window is still
    // being built.
    connect(PageControl1, &QTabWidget::currentChanged, this, &TFormZT_JK::PageControl1Change);
    // Unlike toggled, clicked is not emitted by setChecked, so setting a box from code does not
    // retick a list.
    connect(CheckBox1, &QCheckBox::clicked, this, &TFormZT_JK::CheckBox1Click);
    connect(CheckBox_ALL, &QCheckBox::clicked, this, &TFormZT_JK::CheckBox_ALLClick);
    connect(BitBtn11, &QPushButton::clicked, this, &TFormZT_JK::BitBtn11Click);
    connect(BitBtn21, &QPushButton::clicked, this, &TFormZT_JK::BitBtn21Click);
    connect(BitBtn31, &QPushButton::clicked, this, &TFormZT_JK::BitBtn31Click);
    connect(BitBtn32, &QPushButton::clicked, this, &TFormZT_JK::BitBtn32Click);
    connect(BitBtn41, &QPushButton::clicked, this, &TFormZT_JK::BitBtn41Click);
    connect(BitBtn42, &QPushButton::clicked, this, &TFormZT_JK::BitBtn42Click);
    // A tick is written to the dictionary as soon as it is made.
    connect(
        &SQL_TB_ZB, &Dataset::rowChanged, this, [this] { ExchangeTables::writeList(SQL_TB_ZB); },
        Qt::QueuedConnection);
}

void TFormZT_JK::FormCreate() {
    DateTimePicker_rq1->setDate(ServerDate);
    DateTimePicker_rq2->setDate(ServerDate);
    const IniFile& ini = *IniDefault;
    CheckBox_wldw_import->setChecked(ini.readBool(kSection, QStringLiteral("wldw_import"), true));
    CheckBox_wldw_export->setChecked(ini.readBool(kSection, QStringLiteral("wldw_export"), true));
    CheckBox_tjd_import->setChecked(ini.readBool(kSection, QStringLiteral("tjd_import"), true));
    CheckBox_tjd_export->setChecked(ini.readBool(kSection, QStringLiteral("tjd_export"), true));
    Edit2->setText(
        ini.readString(kSection, QStringLiteral("File2"), ExchangeFile::defaultBaseDataPath()));
    Edit3->setText(ini.readString(kSection, QStringLiteral("File3"),
                                  ExchangeFile::defaultStorePath(UserDept)));
    Edit4->setText(
        ini.readString(kSection, QStringLiteral("File4"), ExchangeFile::defaultBaseDataPath()));
    // The saved page may belong to the other kind of set. On a store set a saved 0 becomes 2; on a
    // head-office set a saved 3 becomes 0. Otherwise a hidden page would be selected.
    int page = ini.readInteger(kSection, QStringLiteral("ActivePageIndex"), 0);
    const bool store = AccountSetType == 1;
    PageControl1->setTabVisible(0, !store);
    PageControl1->setTabVisible(1, !store);
    PageControl1->setTabVisible(2, store);
    PageControl1->setTabVisible(3, store);
    if (store && page < 2)
        page = 2;
    if (!store && page > 1)
        page = 0;
    {
        // setCurrentIndex emits nothing when the page is already current, for example 0 on a
        // head-office set, so the table list could stay unopened. The signal is muted and the
        // handler called directly, which covers both cases.
        const QSignalBlocker quiet(PageControl1);
        PageControl1->setCurrentIndex(page);
    }
    PageControl1Change();
    SQL_BM_BM.open(QStringLiteral("select * from BM_BM order by BM"));
    // MC and XZ are altered below for display. FormClose writes DataFile with its own statement
    // and cancels what the dataset still holds.
    SQL_BM_BM.setDisplayOnly(QStringLiteral("MC"));
    SQL_BM_BM.setDisplayOnly(QStringLiteral("XZ"));
    {
        ControlsDisabled quiet(SQL_BM_BM);
        // The hook is set aside during the fill and must be put back, or choosing a file would no
        // longer tick its store.
        const auto onChange = SQL_BM_BM.onFieldChange;
        SQL_BM_BM.onFieldChange = {};
        // Record numbers count from 1 here, whereas valueAt, used by BitBtn11Click and FormClose,
        // counts rows from 0.
        for (int r = 1; r <= SQL_BM_BM.recordCount(); ++r) {
            SQL_BM_BM.setRecNo(r);
            SQL_BM_BM.edit();
            // Indents the name by four spaces per CC: CC 2 puts eight in front, CC 0 none. The
            // name is trimmed first so that its own spaces do not add to them.
            SQL_BM_BM.setValue(
                QStringLiteral("MC"),
                QString(4 * SQL_BM_BM.asInteger(QStringLiteral("CC")), QLatin1Char(' ')) +
                    SQL_BM_BM.asString(QStringLiteral("MC")).trimmed());
            // Every store starts unticked, even one whose DataFile was kept from last time; the
            // hook reacts only to a change of the file.
            SQL_BM_BM.setValue(QStringLiteral("XZ"), QStringLiteral("F"));
            SQL_BM_BM.post();
        }
        SQL_BM_BM.onFieldChange = onChange;
    }
    // The loop leaves the last store current, and the file picker works on the current row.
    if (!SQL_BM_BM.isEmpty())
        SQL_BM_BM.first();
}

void TFormZT_JK::PageControl1Change() {
    // The ticks belong to the rows about to be closed, so they are written first. The write tied
    // to rowChanged is queued and runs only after control returns to the event loop, when other
    // rows may be loaded.
    ExchangeTables::writeList(SQL_TB_ZB);
    const int page = PageControl1->currentIndex();
    ExchangePageControls::showPageHeading({PanelTs, CheckBox1, DBGridEh1}, PageControl1);
    // Pages 0 and 2 deal in business data and list rows of IsType 2 that carry an UpDownFlag;
    // pages 1 and 3 deal in base data and list types 1 and 3.
    const bool business = page == 0 || page == 2;
    SQL_TB_ZB.close();
    SQL_TB_ZB.open(business ? QStringLiteral("select * from GG_TB_ZB where UpDownFlag<>'' and "
                                             "UpDownFlag is not null and IsType='2' order by ID")
                            : QStringLiteral("select * from GG_TB_ZB where IsType='1' or "
                                             "IsType='3' order by ID"));
    ExchangeTables::prepareList(SQL_TB_ZB);
    const QSignalBlocker quiet(CheckBox1);
    CheckBox1->setChecked(true);
}

void TFormZT_JK::CheckBox1Click() {
    ExchangeTables::tickList(SQL_TB_ZB, CheckBox1->isChecked());
}

void TFormZT_JK::CheckBox_ALLClick() {
    ControlsDisabled quiet(SQL_BM_BM);
    // Going from the last record down to 1 leaves the first store current. XZ is set without
    // looking at DataFile, so stores with no file are ticked too.
    for (int r = SQL_BM_BM.recordCount(); r >= 1; --r) {
        SQL_BM_BM.setRecNo(r);
        SQL_BM_BM.edit();
        SQL_BM_BM.setValue(QStringLiteral("XZ"),
                           CheckBox_ALL->isChecked() ? QStringLiteral("T") : QStringLiteral("F"));
        SQL_BM_BM.post();
    }
}

// Proposes a name in the program's Backup folder. The callers treat an empty result as a cancelled
// choice and keep the old path.
QString TFormZT_JK::pickFile(const QString& proposed) {
    return Prompt::instance().openFileName(
        this, QStringLiteral("选择文件"), ProgramFolder::file(QStringLiteral("Backup/")) + proposed,
        QStringLiteral("Access文件 (*.mdb)"));
}

void TFormZT_JK::DBGridEh2Columns2EditButtonDown() {
    if (SQL_BM_BM.isEmpty())
        return;
    // With a UserDept of 01 the proposed name is BusinessData01.mdb.
    const QString path =
        pickFile(QStringLiteral("BusinessData") + UserDept + QStringLiteral(".mdb"));
    if (path.isEmpty())
        return;
    // The row changed is the current one in the store grid. Setting DataFile fires the hook from
    // the constructor, so the store is ticked in the same edit.
    SQL_BM_BM.edit();
    SQL_BM_BM.setValue(QStringLiteral("DataFile"), path);
    SQL_BM_BM.post();
}

void TFormZT_JK::Image2Click() {
    const int page = PageControl1->currentIndex();
    // Page 0 has no picker of this kind, so the last branch stands for page 3. Page 2 alone
    // proposes a business file; the other two deal in BaseData.mdb.
    QLineEdit* edit = page == 1 ? Edit2 : page == 2 ? Edit3 : Edit4;
    const QString path =
        pickFile(page == 2 ? QStringLiteral("BusinessData") + UserDept + QStringLiteral(".mdb")
                           : QStringLiteral("BaseData.mdb"));
    if (!path.isEmpty())
        edit->setText(path);
}

void TFormZT_JK::tell(const QString& text, bool warning) {
    Prompt::instance().message(this, text, PromptCaption::kTip,
                               MB::OK | (warning ? MB::ICONWARNING : MB::ICONINFORMATION));
}

void TFormZT_JK::BitBtn11Click() {
    Memo1->clear();
    ExchangeTables::writeList(SQL_TB_ZB);
    // An edit still open in the grid is posted so that the last tick or path counts.
    if (SQL_BM_BM.isOpen() && SQL_BM_BM.state() != Dataset::Browse)
        SQL_BM_BM.post();
    QList<ExchangeReceive::StoreFile> stores;
    // Reads by row index, which leaves the current row where the user had it. A ticked store is
    // passed on even if its path is empty.
    for (int r = 0; r < SQL_BM_BM.recordCount(); ++r)
        if (SQL_BM_BM.valueAt(r, QStringLiteral("XZ")).toString() == QLatin1String("T"))
            stores << ExchangeReceive::StoreFile{
                SQL_BM_BM.valueAt(r, QStringLiteral("BM")).toString(),
                SQL_BM_BM.valueAt(r, QStringLiteral("MC")).toString(),
                SQL_BM_BM.valueAt(r, QStringLiteral("DataFile")).toString().trimmed()};
    QStringList failed;
    {
        WaitCursor wait;
        // Failures are returned as a list, from which storesOutcome words the closing message.
        // During the call, log lines go to the memo while texts for the second callback open a
        // warning box at once.
        failed = ExchangeReceive::receiveStores(
            TFormDM::Instance().MainConnection, stores, ExchangeTables::tickedOf(SQL_TB_ZB),
            CheckBox_wldw_import->isChecked(), TFormDM::options,
            [this](const QString& line) { Memo1->appendPlainText(line); },
            [this](const QString& text) { tell(text, true); });
    }
    tell(ExchangeReceive::storesOutcome(failed), !failed.isEmpty());
}

// The file is checked before the memo is cleared, so a refusal leaves the previous log on view.
void TFormZT_JK::BitBtn41Click() {
    const QString refusal = ExchangeReceive::baseDataRefusal(Edit4->text());
    if (!refusal.isEmpty()) {
        tell(refusal, true);
        return;
    }
    Memo4->clear();
    // Collected during the run and shown one box at a time once the wait cursor's scope has ended.
    // After a DbError only the error itself is shown.
    QStringList warnings;
    try {
        WaitCursor wait;
        ExchangeReceive::receiveBaseData(
            TFormDM::Instance().MainConnection, Edit4->text().trimmed(),
            ExchangeTables::tickedOf(SQL_TB_ZB), CheckBox_tjd_import->isChecked(),
            [this](const QString& line) { Memo4->appendPlainText(line); }, &warnings);
    } catch (const DbError& e) {
        tell(e.text(), true);
        return;
    }
    for (const QString& w : warnings)
        tell(w, true);
    tell(QStringLiteral("接收成功！"), false);
}

// A DbError returns early, so the success text appears only after a completed call; log lines
// written until then stay in the memo.
void TFormZT_JK::BitBtn21Click() {
    Memo2->clear();
    try {
        WaitCursor wait;
        ExchangeExport::baseData(TFormDM::Instance().MainConnection, Edit2->text().trimmed(),
                                 ExchangeTables::tickedOf(SQL_TB_ZB),
                                 CheckBox_tjd_export->isChecked(), ServerDate,
                                 [this](const QString& line) { Memo2->appendPlainText(line); });
    } catch (const DbError& e) {
        tell(e.text(), true);
        return;
    }
    tell(QStringLiteral("导出成功！"), false);
}

void TFormZT_JK::BitBtn31Click() {
    Memo3->clear();
    try {
        WaitCursor wait;
        // BL is read from the ini file at each export and counts as 1 when absent. FormClose does
        // not write it, so a value set there is kept.
        ExchangeExport::storeData(TFormDM::Instance().MainConnection, Edit3->text().trimmed(),
                                  ExchangeTables::tickedOf(SQL_TB_ZB), DateTimePicker_rq1->date(),
                                  DateTimePicker_rq2->date(), CheckBox_wldw_export->isChecked(),
                                  IniDefault->readFloat(kSection, QStringLiteral("BL"), 1),
                                  [this](const QString& line) { Memo3->appendPlainText(line); });
    } catch (const DbError& e) {
        tell(e.text(), true);
        return;
    }
    tell(QStringLiteral("导出成功！"), false);
}

// The settings are read anew on each call and not kept in the window. The result is the reverse of
// what one might expect: true tells the caller to stop. An open that fails without a message also
// gives true, with no box.
bool TFormZT_JK::ConnectSQLServerDB() {
    QString message;
    bool opened = false;
    {
        WaitCursor wait;
        opened = HeadOfficeConnect::open(Con_DB, HeadOfficeSettings::read(*IniDefault), &message);
    }
    if (opened)
        return false;
    if (!message.isEmpty())
        tell(message, false);
    return true;
}

void TFormZT_JK::BitBtn32Click() {
    Memo3->clear();
    // Written before connecting, so the ticks are kept even when head office cannot be reached.
    ExchangeTables::writeList(SQL_TB_ZB);
    if (ConnectSQLServerDB())
        return;
    try {
        WaitCursor wait;
        ExchangePosting::post(
            ExchangePosting::Source{&TFormDM::Instance().MainConnection, nullptr,
                                    DateTimePicker_rq1->date(), DateTimePicker_rq2->date()},
            Con_DB, ExchangeTables::tickedOf(SQL_TB_ZB), CheckBox_wldw_export->isChecked(),
            TFormDM::options, [this](const QString& line) { Memo3->appendPlainText(line); });
    } catch (const DbError& e) {
        // Con_DB is closed before the box opens, so the connection is not held while the user
        // reads it; the success path below does the same.
        Con_DB.close();
        tell(e.text(), true);
        return;
    }
    Con_DB.close();
    tell(QStringLiteral("自动上传成功！"), false);
}

void TFormZT_JK::BitBtn42Click() {
    Memo4->clear();
    ExchangeTables::writeList(SQL_TB_ZB);
    if (ConnectSQLServerDB())
        return;
    QStringList warnings;
    try {
        WaitCursor wait;
        // The opposite direction to BitBtn32Click: Con_DB comes first, as the source, and the main
        // connection receives.
        ExchangeDownload::download(
            Con_DB, TFormDM::Instance().MainConnection, ExchangeTables::tickedOf(SQL_TB_ZB),
            CheckBox_tjd_import->isChecked(), ServerDate,
            [this](const QString& line) { Memo4->appendPlainText(line); }, &warnings);
    } catch (const DbError& e) {
        Con_DB.close();
        tell(e.text(), true);
        return;
    }
    Con_DB.close();
    for (const QString& w : warnings)
        tell(w, true);
    tell(QStringLiteral("自动下载成功！"), false);
}

// Leaves Con_DB alone; the next upload or download reads the settings through ConnectSQLServerDB.
void TFormZT_JK::btSetup3Click() {
    TFormZT_JK_Database settings(this);
    Prompt::instance().runModal(&settings);
}

void TFormZT_JK::FormKeyPress(int& key) {
    // 27 is Escape. The key is passed by reference, and zeroing it tells the caller that it has
    // been used up.
    if (key == 27) {
        close();
        key = 0;
        return;
    }
    MdiChildForm::FormKeyPress(key);
}

void TFormZT_JK::FormClose() {
    IniFile& ini = *IniDefault;
    ini.writeString(kSection, QStringLiteral("File2"), Edit2->text());
    ini.writeString(kSection, QStringLiteral("File3"), Edit3->text());
    ini.writeString(kSection, QStringLiteral("File4"), Edit4->text());
    ini.writeBool(kSection, QStringLiteral("wldw_import"), CheckBox_wldw_import->isChecked());
    ini.writeBool(kSection, QStringLiteral("wldw_export"), CheckBox_wldw_export->isChecked());
    ini.writeBool(kSection, QStringLiteral("tjd_import"), CheckBox_tjd_import->isChecked());
    ini.writeBool(kSection, QStringLiteral("tjd_export"), CheckBox_tjd_export->isChecked());
    // The next set opened may not show this page; FormCreate corrects the number on reading.
    ini.writeInteger(kSection, QStringLiteral("ActivePageIndex"), PageControl1->currentIndex());
    if (SQL_BM_BM.isOpen()) {
        // Without this, a path still being edited would be missing from the rows read below.
        if (SQL_BM_BM.state() != Dataset::Browse)
            SQL_BM_BM.post();
        Connection& c = TFormDM::Instance().MainConnection;
        // A cleared DataFile is not written back.
        for (int r = 0; r < SQL_BM_BM.recordCount(); ++r) {
            const QString file = SQL_BM_BM.valueAt(r, QStringLiteral("DataFile")).toString();
            if (!file.isEmpty())
                c.run(QStringLiteral("update BM_BM set DataFile=? where BM=?"),
                      {file, SQL_BM_BM.valueAt(r, QStringLiteral("BM"))});
        }
        // Must follow the loop, which still reads the edited rows. It drops the pending changes,
        // among them the indented names and the ticks.
        SQL_BM_BM.cancelUpdates();
        SQL_BM_BM.close();
    }
    ExchangeTables::writeList(SQL_TB_ZB);
    SQL_TB_ZB.close();
    Con_DB.close();
}
