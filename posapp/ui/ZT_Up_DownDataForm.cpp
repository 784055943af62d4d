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
const QString kSection = QStringLiteral("JK");

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

QPlainTextEdit* memo(QWidget* parent, const char* name) {
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(QLatin1String(name));
    m->setReadOnly(true);
    return m;
}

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
    auto* heading = new QHBoxLayout;
    PanelTs = new QLabel(this);
    PanelTs->setObjectName(QStringLiteral("PanelTs"));
    CheckBox1 = new QCheckBox(QStringLiteral("选中"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    heading->addWidget(PanelTs, 1);
    heading->addWidget(CheckBox1);
    left->addLayout(heading);
    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataset(&SQL_TB_ZB);
    DBGridEh1->beginUpdate();
    DBGridEh1->addColumn(QStringLiteral("TableName"), QStringLiteral("表名"), 90, false);
    DBGridEh1->addColumn(QStringLiteral("DisplayName"), QStringLiteral("说明"), 140, false);
    DBGridEh1
        ->column(
            DBGridEh1->addColumn(QStringLiteral("IsExecute"), QStringLiteral("选中"), 40, true))
        .checkBox = true;
    DBGridEh1->endUpdate();
    left->addWidget(DBGridEh1, 1);
    auto* buttons = new QHBoxLayout;
    btSetup = button(this, "btSetup", QStringLiteral("数据库配置[&S]"));
    btExit = button(this, "btExit", QStringLiteral("退出[&E]"));
    buttons->addWidget(btSetup);
    buttons->addStretch();
    buttons->addWidget(btExit);
    left->addLayout(buttons);
    root->addLayout(left, 2);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* upload = new QWidget(PageControl1);
    {
        auto* v = new QVBoxLayout(upload);
        auto* range = new QHBoxLayout;
        DateTimePicker_rq21 = new QDateEdit(upload);
        DateTimePicker_rq21->setObjectName(QStringLiteral("DateTimePicker_rq21"));
        DateTimePicker_rq22 = new QDateEdit(upload);
        DateTimePicker_rq22->setObjectName(QStringLiteral("DateTimePicker_rq22"));
        for (QDateEdit* d : {DateTimePicker_rq21, DateTimePicker_rq22}) {
            d->setCalendarPopup(true);
            d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        }
        range->addWidget(new QLabel(QStringLiteral("业务日期范围："), upload));
        range->addWidget(DateTimePicker_rq21);
        range->addWidget(new QLabel(QStringLiteral("至"), upload));
        range->addWidget(DateTimePicker_rq22);
        range->addStretch();
        v->addLayout(range);
        auto* row = new QHBoxLayout;
        CheckBox_wldw_upload = new QCheckBox(QStringLiteral("同时上传新增往来单位(会员)"), upload);
        CheckBox_wldw_upload->setObjectName(QStringLiteral("CheckBox_wldw_upload"));
        BitBtn11 = button(upload, "BitBtn11", QStringLiteral("开始上传[&A]"));
        row->addWidget(CheckBox_wldw_upload);
        row->addStretch();
        row->addWidget(BitBtn11);
        v->addLayout(row);
        v->addWidget(new QLabel(QStringLiteral("上传信息："), upload));
        Memo1 = memo(upload, "Memo1");
        v->addWidget(Memo1, 1);
    }
    PageControl1->addTab(upload, QStringLiteral("1.门店上传业务数据"));
    auto* download = new QWidget(PageControl1);
    {
        auto* v = new QVBoxLayout(download);
        auto* row = new QHBoxLayout;
        CheckBox_tjd_download = new QCheckBox(QStringLiteral("同时下载调价(促销)单"), download);
        CheckBox_tjd_download->setObjectName(QStringLiteral("CheckBox_tjd_download"));
        BitBtn21 = button(download, "BitBtn21", QStringLiteral("开始下载[&A]"));
        row->addWidget(CheckBox_tjd_download);
        row->addStretch();
        row->addWidget(BitBtn21);
        v->addLayout(row);
        v->addWidget(new QLabel(QStringLiteral("下载信息："), download));
        Memo2 = memo(download, "Memo2");
        v->addWidget(Memo2, 1);
    }
    PageControl1->addTab(download, QStringLiteral("2.门店下载基础数据"));
    root->addWidget(PageControl1, 3);
    resize(820, 520);

    connect(PageControl1, &QTabWidget::currentChanged, this,
            &TFormZT_Up_DownData::PageControl1Change);
    connect(CheckBox1, &QCheckBox::clicked, this, &TFormZT_Up_DownData::CheckBox1Click);
    connect(BitBtn11, &QPushButton::clicked, this, &TFormZT_Up_DownData::BitBtn11Click);
    connect(BitBtn21, &QPushButton::clicked, this, &TFormZT_Up_DownData::BitBtn21Click);
    connect(btSetup, &QPushButton::clicked, this, &TFormZT_Up_DownData::btSetupClick);
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
    // A tick is written to the store's dictionary as soon as it is made.
    connect(&SQL_TB_ZB, &Dataset::rowChanged, this, &TFormZT_Up_DownData::writeTicks,
            Qt::QueuedConnection);
}

void TFormZT_Up_DownData::FormCreate() {
    DateTimePicker_rq21->setDate(ServerDate);
    DateTimePicker_rq22->setDate(ServerDate);
    CheckBox_wldw_upload->setChecked(
        IniDefault->readBool(kSection, QStringLiteral("wldw_upload"), true));
    CheckBox_tjd_download->setChecked(
        IniDefault->readBool(kSection, QStringLiteral("tjd_download"), true));
    {
        const QSignalBlocker quiet(PageControl1);
        PageControl1->setCurrentIndex(0);
    }
    PageControl1Change();
}

void TFormZT_Up_DownData::writeTicks() {
    ExchangeTables::writeList(SQL_TB_ZB);
}

void TFormZT_Up_DownData::PageControl1Change() {
    writeTicks();
    PanelTs->setText(QStringLiteral("<<") + PageControl1->tabText(PageControl1->currentIndex()) +
                     QStringLiteral(">>功能相关表："));
    QString sql = QStringLiteral("select * from GG_TB_ZB where ");
    QVariantList binds;
    if (PageControl1->currentIndex() == 0) {
        QStringList marks;
        for (const QString& name : ExchangeTables::frontDeskUploadTables()) {
            marks << QStringLiteral("TableName=?");
            binds << name;
        }
        sql += marks.join(QStringLiteral(" or "));
    } else {
        sql += QStringLiteral("IsType='1' or IsType='3'");
    }
    SQL_TB_ZB.close();
    SQL_TB_ZB.setSql(sql + QStringLiteral(" order by ID"));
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

bool TFormZT_Up_DownData::ConnectSQLServerDB() {
    QString message;
    bool opened = false;
    {
        WaitCursor wait;
        opened = HeadOfficeConnect::open(Con_DB, HeadOfficeSettings::read(*IniDefault), &message);
    }
    if (opened)
        return false;
    if (!message.isEmpty())
        Prompt::instance().message(this, message, kCaption, MB::OK | MB::ICONINFORMATION);
    return true;
}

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
    writeTicks();
    SQL_TB_ZB.close();
    Con_DB.close();
}

void TFormZT_Up_DownData::done(int result) {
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
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !qobject_cast<QPushButton*>(focusWidget()) && focusWidget() != DBGridEh1) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}
