/*
 * Edits the list of account sets held in the registry table GG_ZT and starts the creation, repair
 * and upgrade of their databases. The form keeps a working copy in rows_, with two companions
 * indexed the same way: savedNames_ holds the name each row has in the table (empty for a row not
 * written yet) and changed_ the rows with unwritten edits. Grid cells and page fields both go
 * through setField(), which works on the current row, and post() writes the changed rows in one
 * transaction. That happens on a row change, before an insert, before a database operation and on
 * closing. Those operations run through withCreator(), which passes on a copy of the row with its
 * password decrypted.
 */
#include "shell/ui/ZT_SetupForm.h"

#include "platform/core/ProgramFolder.h"
#include "platform/db/TransactionScope.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/WaitCursor.h"
#include "shell/accountsets/AccountSetCreator.h"
#include "shell/datamodule/DMForm.h"
#include "shell/security/AccountSetConnect.h"
#include "shell/security/NetroveHelper.h"
#include "shell/security/SecretStore.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/UpgradeForm.h"
#include "shell/ui/UserManagerForm.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHostAddress>
#include <QHostInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString& kCaption = PromptCaption::kTip;

// The order must match the titles array in headerData(). cCount is not a column: it closes the
// list and gives the number of columns.
enum Column { cXH, cMC, cRQ, cAccess, cServer, cTimeOut, cDefault, cZTType, cDetail, cCount };

// The grid over the manager's rows: the database kind shows as two check-box columns, the
// head-office flag is ticked for ZTType 0.
class ZTSetupModel : public QAbstractTableModel {
public:
    // The form is also the QObject parent, so it owns the model and form_ stays valid for as long
    // as the model exists.
    explicit ZTSetupModel(TFormZT_Setup* form) : QAbstractTableModel(form), form_(form) {}

    // A full reset makes the view forget its current cell and selection, so callers that need a
    // selected row must set it again, as refreshGrid() does.
    void refresh() {
        beginResetModel();
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : form_->recordCount();
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : cCount;
    }

    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, o, role);
        static const char* titles[cCount] = {"序号",
                                             "帐套名称",
                                             "建帐日期",
                                             "数据库类型\nAccess",
                                             "数据库类型\nSQLServer",
                                             "链接超时(秒)",
                                             "黙认帐套",
                                             "总店帐套",
                                             "说明"};
        return QString::fromUtf8(titles[section]);
    }

    // The sequence number is read-only because the form assigns it. The four flag columns can be
    // ticked but not edited, so no text editor opens over a check box.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        switch (index.column()) {
        case cXH:
            return f;
        case cAccess:
        case cServer:
        case cDefault:
        case cZTType:
            return f | Qt::ItemIsUserCheckable;
        default:
            return f | Qt::ItemIsEditable;
        }
    }

    // Flag columns answer only the check-state role and the others only the text roles. An empty
    // variant for the check state is what keeps Qt from drawing a box in a text column.
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= form_->recordCount())
            return {};
        const AccountSetEntry& e = form_->entry(index.row());
        if (role == Qt::CheckStateRole) {
            switch (index.column()) {
            case cAccess:
                // Both kind columns are derived from the one DBType field, so exactly one is
                // ticked as long as the value is 0 or 1, which setField() ensures for edits.
                return e.DBType == 0 ? Qt::Checked : Qt::Unchecked;
            case cServer:
                return e.DBType == 1 ? Qt::Checked : Qt::Unchecked;
            case cDefault:
                return e.Default == 1 ? Qt::Checked : Qt::Unchecked;
            case cZTType:
                return e.ZTType == 0 ? Qt::Checked : Qt::Unchecked;
            default:
                return {};
            }
        }
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        switch (index.column()) {
        case cXH:
            return e.XH;
        case cMC:
            return e.MC;
        case cRQ:
            return e.RQ.isValid() ? e.RQ.date().toString(QStringLiteral("yyyy/MM/dd")) : QString();
        case cTimeOut:
            return e.TimeOut;
        case cDetail:
            return e.Detail;
        default:
            return {};
        }
    }

    // A cell may be edited in a row that is not yet current, while setField() writes to the
    // current row only. The row is therefore made current first, which can also write the pending
    // edits of the row left behind.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!index.isValid())
            return false;
        form_->setCurrentRow(index.row());
        if (role == Qt::CheckStateRole) {
            const bool on = value.toInt() == Qt::Checked;
            switch (index.column()) {
            case cAccess:
                // Unticking one kind selects the other: clearing Access gives DBType 1, and
                // clearing SQLServer below gives 0.
                form_->setField(QStringLiteral("DBType"), on ? 0 : 1);
                break;
            case cServer:
                form_->setField(QStringLiteral("DBType"), on ? 1 : 0);
                break;
            case cDefault:
                form_->setField(QStringLiteral("Default"), on ? 1 : 0);
                break;
            case cZTType:
                // The flag is stored inverted: ticked gives 0, unticked gives 1.
                form_->setField(QStringLiteral("ZTType"), on ? 0 : 1);
                break;
            default:
                return false;
            }
        } else if (role == Qt::EditRole) {
            switch (index.column()) {
            case cMC:
                form_->setField(QStringLiteral("MC"), value.toString().trimmed());
                break;
            case cRQ: {
                // Typed as 9999/99/99; a date that does not parse keeps the old one.
                const QDate d =
                    QDate::fromString(value.toString().trimmed(), QStringLiteral("yyyy/MM/dd"));
                if (!d.isValid())
                    return false;
                // The cell carries no time of day, so an edited date is stored at 00:00, whereas a
                // newly inserted row holds the current time until its date is edited.
                form_->setField(QStringLiteral("RQ"), QDateTime(d, QTime(0, 0)));
                break;
            }
            case cTimeOut:
                form_->setField(QStringLiteral("TimeOut"), value.toInt());
                break;
            case cDetail:
                form_->setField(QStringLiteral("Detail"), value.toString());
                break;
            default:
                return false;
            }
        } else {
            return false;
        }
        // The whole grid is announced as changed because one tick can alter other cells: DBType
        // drives two columns, and a new default clears the flag in other rows.
        Q_EMIT dataChanged(this->index(0, 0), this->index(rowCount() - 1, cCount - 1));
        return true;
    }

private:
    TFormZT_Setup* form_;
};

// The creation date is typed through the mask 9999/99/99.
class DateMaskDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        auto* edit = new QLineEdit(parent);
        // Each 9 demands a digit and the slashes are fixed, so a completed entry has the
        // yyyy/MM/dd shape that setData() parses. The mask does not check the calendar: 2024/13/45
        // fits it and is turned down only by the parse.
        edit->setInputMask(QStringLiteral("9999/99/99"));
        return edit;
    }
};

// The model class is local to this namespace, so the form holds it through the base type. The cast
// is valid because buildControls() puts a ZTSetupModel into model_.
ZTSetupModel* modelOf(QAbstractTableModel* m) {
    return static_cast<ZTSetupModel*>(m);
}

const char* kHelpText =
    "操作方法：\n"
    "1. 点击表格上方导航条的[+]按钮增加一个帐套，点击[-]按钮删除选中的帐套（只删除帐套配置，"
    "不删除数据库）。\n"
    "2. 填写[帐套名称]，选择数据库类型（Access 或 SQLServer），并在对应的页面中配置数据库。\n"
    "3. 正式使用请点击[创建正式数据库]；如果只是试用，请点击[创建演示数据库]，演示数据库带有"
    "示例的基础资料。\n"
    "4. 单机使用请选择 Access（本机数据库文件）；多台电脑通过网络共用数据请选择 SQLServer"
    "（数据库服务器）。\n"
    "5. 勾选[黙认帐套]的帐套在登录窗口中自动选中。";

} // namespace

// The controls and the model must exist before FormCreate(), which loads the rows and shows the
// first one in them.
TFormZT_Setup::TFormZT_Setup(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormZT_Setup"));
    setWindowTitle(QStringLiteral("帐套管理(配置)"));
    buildControls();
    FormCreate();
}

TFormZT_Setup::~TFormZT_Setup() = default;

// Builds the window in dependency order: the grid's model before the connection to its selection,
// and all controls before the event filter is installed on them.
void TFormZT_Setup::buildControls() {
    auto* root = new QVBoxLayout(this);

    auto* nav = new QToolBar(this);
    nav->setObjectName(QStringLiteral("DBNavigator1"));
    const struct {
        const char* text;
        const char* tip;
        void (TFormZT_Setup::*slot)();
    } actions[] = {
        {"|<", "第一条", &TFormZT_Setup::navFirst}, {"<", "上一条", &TFormZT_Setup::navPrior},
        {">", "下一条", &TFormZT_Setup::navNext},   {">|", "最后一条", &TFormZT_Setup::navLast},
        {"+", "增加", &TFormZT_Setup::navInsert},   {"-", "删除", &TFormZT_Setup::navDelete}};
    for (const auto& a : actions) {
        QAction* act = nav->addAction(QString::fromLatin1(a.text));
        act->setToolTip(QString::fromUtf8(a.tip));
        connect(act, &QAction::triggered, this, a.slot);
    }
    root->addWidget(nav);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    model_ = new ZTSetupModel(this);
    DBGrid1->setModel(model_);
    DBGrid1->setItemDelegateForColumn(cRQ, new DateMaskDelegate(DBGrid1));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->setMinimumHeight(160);
    // This must follow setModel(), which gives the view a new selection model. The comparison with
    // current_ ends the loop when the form itself has already moved to that row.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) {
                if (now.isValid() && now.row() != current_)
                    setCurrentRow(now.row());
            });
    root->addWidget(DBGrid1, 1);

    // The tab order is relied on elsewhere: index 0 is Access and 1 is SQLServer, matching DBType,
    // with the help page behind them. A new page belongs after these two.
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    tsAccess = new QWidget;
    auto* access = new QGridLayout(tsAccess);
    edDBName1 = new QLineEdit(tsAccess);
    spBrowse = new QToolButton(tsAccess);
    spBrowse->setText(QStringLiteral("浏览..."));
    lbFolder = new QLabel(tsAccess);
    access->addWidget(new QLabel(QStringLiteral("数据库文件："), tsAccess), 0, 0);
    access->addWidget(edDBName1, 0, 1);
    access->addWidget(spBrowse, 0, 2);
    access->addWidget(lbFolder, 1, 0, 1, 3);
    access->setRowStretch(2, 1);
    PageControl1->addTab(tsAccess, QStringLiteral("Access"));

    tsSQLServer = new QWidget;
    auto* server = new QGridLayout(tsSQLServer);
    edServerName = new QLineEdit(tsSQLServer);
    edServerName->setToolTip(QStringLiteral("-> 请填服务器名称、IP或IP伺服器帐号"));
    edDBName2 = new QLineEdit(tsSQLServer);
    edUserID = new QLineEdit(tsSQLServer);
    edUserPass = new QLineEdit(tsSQLServer);
    edUserPass->setEchoMode(QLineEdit::Password);
    // 42 is the character code of the asterisk, so the typed password shows as asterisks.
    edUserPass->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    mmNote = new QPlainTextEdit(tsSQLServer);
    mmNote->setReadOnly(true);
    mmNote->setMaximumHeight(70);
    btUserManager = new QPushButton(QStringLiteral("SQLServer数据库登录用户维护"), tsSQLServer);
    server->addWidget(new QLabel(QStringLiteral("服务器："), tsSQLServer), 0, 0);
    server->addWidget(edServerName, 0, 1);
    server->addWidget(new QLabel(QStringLiteral("数据库："), tsSQLServer), 1, 0);
    server->addWidget(edDBName2, 1, 1);
    server->addWidget(new QLabel(QStringLiteral("用户名："), tsSQLServer), 2, 0);
    server->addWidget(edUserID, 2, 1);
    server->addWidget(new QLabel(QStringLiteral("密  码："), tsSQLServer), 3, 0);
    server->addWidget(edUserPass, 3, 1);
    server->addWidget(mmNote, 0, 2, 3, 1);
    server->addWidget(btUserManager, 3, 2);
    PageControl1->addTab(tsSQLServer, QStringLiteral("SQLServer"));

    tsHelp = new QWidget;
    auto* help = new QVBoxLayout(tsHelp);
    mmHelp = new QPlainTextEdit(tsHelp);
    mmHelp->setReadOnly(true);
    mmHelp->setPlainText(QString::fromUtf8(kHelpText));
    help->addWidget(mmHelp);
    PageControl1->addTab(tsHelp, QStringLiteral("操作方法"));
    root->addWidget(PageControl1);

    auto* buttons = new QHBoxLayout;
    btCreate = new QPushButton(QStringLiteral("创建正式数据库"), this);
    btCreate->setProperty("Tag", 0);
    btCreateDemo = new QPushButton(QStringLiteral("创建演示数据库"), this);
    btCreateDemo->setProperty("Tag", 1);
    btPublic = new QPushButton(QStringLiteral("压缩修复数据库"), this);
    btUpdate = new QPushButton(QStringLiteral("升级数据库"), this);
    btExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    for (QPushButton* b : {btCreate, btCreateDemo, btPublic, btUpdate})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btExit);
    root->addLayout(buttons);
    // In a QDialog, Enter would otherwise press an auto-default button and could start creating a
    // database, while here Enter is meant to move the focus.
    for (QPushButton* b : {btCreate, btCreateDemo, btPublic, btUpdate, btExit, btUserManager})
        b->setAutoDefault(false);

    connect(btCreate, &QPushButton::clicked, this, [this] { btCreateClick(0); });
    connect(btCreateDemo, &QPushButton::clicked, this, [this] { btCreateClick(1); });
    connect(btPublic, &QPushButton::clicked, this, &TFormZT_Setup::btPublicClick);
    connect(btUpdate, &QPushButton::clicked, this, &TFormZT_Setup::btUpdateClick);
    connect(btUserManager, &QPushButton::clicked, this, &TFormZT_Setup::btUserManagerClick);
    // Leaving by this button does not discard edits: reject() ends in done(), which writes them
    // first.
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(spBrowse, &QToolButton::clicked, this, &TFormZT_Setup::spBrowseClick);

    // Connects a page field to its column in the current row. textEdited fires for typing but not
    // for setText(), so filling the boxes does not count as an edit. The field name is kept as a
    // bare pointer, so it must be a string literal or live as long as the connection. A secret is
    // encrypted before it reaches the row.
    auto bind = [this](QLineEdit* edit, const char* field, bool secret) {
        connect(edit, &QLineEdit::textEdited, this, [this, field, secret](const QString& text) {
            setField(QString::fromLatin1(field),
                     secret ? QVariant(SecretStore::encrypt(text)) : QVariant(text));
        });
    };
    bind(edDBName1, "DBName1", false);
    bind(edServerName, "ServerName", false);
    bind(edDBName2, "DBName2", false);
    bind(edUserID, "UserID", false);
    bind(edUserPass, "UserPass", true);

    // Needs to run after the last control is created, since only widgets existing now get the
    // filter. The pages have been added to the tab widget by this point, so their fields are found
    // too.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    resize(760, 520);
}

// With at least one row, load() has already shown the database page through setCurrentRow(). An
// empty list never gets there, so the page is set up here.
void TFormZT_Setup::FormCreate() {
    load();
    if (rows_.isEmpty())
        ShowDatabase();
    // Handed to the creator later by withCreator(). Without an ini file or an entry it is 0.
    cmMax_ = IniDefault
                 ? IniDefault->readInteger(QStringLiteral("Public"), QStringLiteral("CM_MAX"), 0)
                 : 0;
    mmNote->setPlainText(QStringLiteral("计算机名：") + GetComputeName() +
                         QStringLiteral("\n本  地IP：") + GetIp(false) +
                         QStringLiteral("\n互联网IP：") + GetIp(true));
    lbFolder->setText(QStringLiteral("系统默认的数据库存放位置是 ") + ProgramFolder::path() +
                      QStringLiteral("data"));
    DBGrid1->setFocus();
    // The row is already current, so the selection handler does nothing. The call only puts the
    // grid cursor in the name column.
    if (!rows_.isEmpty())
        DBGrid1->setCurrentIndex(model_->index(current_, cMC));
}

// Starts from empty state, so a closed registry or a failed read leaves an empty list rather than
// old rows. current_ must be -1 before setCurrentRow(0), which would otherwise take row 0 as
// already shown and return.
void TFormZT_Setup::load() {
    rows_.clear();
    savedNames_.clear();
    changed_.clear();
    current_ = -1;
    if (FormDM && FormDM->ZTConnection.isOpen()) {
        try {
            rows_ = AccountSetRegistry::list(FormDM->ZTConnection);
        } catch (const DbError& e) {
            Prompt::instance().message(this, e.text(), kCaption, MB::OK | MB::ICONWARNING);
        }
    }
    // Built in the same order as rows_. Every later insert or removal has to touch both lists, or
    // post() would compare a row with another row's name.
    for (const AccountSetEntry& e : std::as_const(rows_))
        savedNames_ << e.MC;
    refreshGrid();
    if (!rows_.isEmpty())
        setCurrentRow(0);
}

// Resets the model and then puts the selection back on current_. The blocker keeps this from being
// taken as a row change by the user.
void TFormZT_Setup::refreshGrid() {
    modelOf(model_)->refresh();
    if (current_ >= 0 && current_ < rows_.size()) {
        const QSignalBlocker quiet(DBGrid1->selectionModel());
        DBGrid1->selectionModel()->setCurrentIndex(model_->index(current_, cMC),
                                                   QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
    }
}

// The one way to change the current row. An index outside the list is ignored, so callers may pass
// current_ - 1 or size - 1 unchecked, and the row already current is not shown again.
void TFormZT_Setup::setCurrentRow(int row) {
    if (row < 0 || row >= rows_.size() || row == current_)
        return;
    // Edits are written when the row changes.
    if (current_ >= 0 && !changed_.isEmpty())
        post();
    current_ = row;
    // When the user clicked in the grid, the view is already on the row and this is skipped. It
    // serves moves that come from the code or the navigator.
    if (DBGrid1->currentIndex().row() != row) {
        const QSignalBlocker quiet(DBGrid1->selectionModel());
        DBGrid1->selectionModel()->setCurrentIndex(model_->index(row, cMC),
                                                   QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
    }
    showRow();
    ShowDatabase();
}

// Copies the current row into the page fields. Without a row they are emptied and disabled.
// showingRow_ makes setField() ignore calls in the meantime, so showing a row cannot mark it as
// changed.
void TFormZT_Setup::showRow() {
    showingRow_ = true;
    const bool has = current_ >= 0 && current_ < rows_.size();
    const AccountSetEntry e = has ? rows_.at(current_) : AccountSetEntry();
    edDBName1->setText(e.DBName1);
    edServerName->setText(e.ServerName);
    edDBName2->setText(e.DBName2);
    edUserID->setText(e.UserID);
    // The row keeps the password encrypted, and only the box gets the plain text. The typing
    // handler encrypts it again on the way back.
    edUserPass->setText(SecretStore::decrypt(e.UserPass));
    for (QLineEdit* ed : {edDBName1, edServerName, edDBName2, edUserID, edUserPass})
        ed->setEnabled(has);
    showingRow_ = false;
}

// Sets one column of the current row, matching the name without regard to case, and marks the row
// for post(). Nothing is written to the table here. An unknown name returns before the mark, so it
// causes no write.
void TFormZT_Setup::setField(const QString& field, const QVariant& value) {
    if (current_ < 0 || current_ >= rows_.size() || showingRow_)
        return;
    AccountSetEntry& e = rows_[current_];
    const QString f = field.toLower();
    bool page = false;
    if (f == QLatin1String("mc")) {
        e.MC = value.toString();
        page = true;
    } else if (f == QLatin1String("rq")) {
        e.RQ = value.toDateTime();
    } else if (f == QLatin1String("dbtype")) {
        // Any value but 0 counts as SQLServer: 5 is stored as 1. The kind and the name also
        // refresh the database page, because its visible tab and caption depend on them.
        e.DBType = value.toInt() == 0 ? 0 : 1;
        page = true;
    } else if (f == QLatin1String("dbname1")) {
        e.DBName1 = value.toString();
    } else if (f == QLatin1String("dbname2")) {
        e.DBName2 = value.toString();
    } else if (f == QLatin1String("servername")) {
        e.ServerName = value.toString();
    } else if (f == QLatin1String("userid")) {
        e.UserID = value.toString();
    } else if (f == QLatin1String("userpass")) {
        e.UserPass = value.toString();
    } else if (f == QLatin1String("timeout")) {
        e.TimeOut = value.toInt();
    } else if (f == QLatin1String("default")) {
        // Only 1 sets the flag, and any other value, such as 2, clears it.
        e.Default = value.toInt() == 1 ? 1 : 0;
    } else if (f == QLatin1String("ztype") || f == QLatin1String("zttype")) {
        e.ZTType = value.toInt() == 0 ? 0 : 1;
    } else if (f == QLatin1String("detail")) {
        e.Detail = value.toString();
    } else {
        return;
    }
    changed_.insert(current_);
    // Only setting the flag affects other rows. Clearing it leaves the list without a default, and
    // no other row is chosen instead.
    if (f == QLatin1String("default") && e.Default == 1)
        SQL_GG_ZTDefaultChange();
    if (page)
        ShowDatabase();
    modelOf(model_)->dataChanged(model_->index(0, 0),
                                 model_->index(int(rows_.size()) - 1, cCount - 1));
}

// Writes the changed rows together and returns true when nothing is left to write. On any failure
// it returns false and keeps changed_ and savedNames_ as they were, so the same rows can be tried
// again.
bool TFormZT_Setup::post() {
    if (changed_.isEmpty())
        return true;
    if (!FormDM || !FormDM->ZTConnection.isOpen())
        return false;
    Connection& reg = FormDM->ZTConnection;
    QList<int> order = changed_.values();
    // A QSet has no defined order, so the indexes are sorted to write the rows from top to bottom.
    std::sort(order.begin(), order.end());
    try {
        TransactionScope tx(reg);
        for (int i : order) {
            if (i < 0 || i >= rows_.size())
                continue;
            AccountSetEntry& e = rows_[i];
            // The name is the key used in the table, so a changed row without one stops the whole
            // batch. Throwing here leaves before commit() and reuses the message below.
            if (e.MC.trimmed().isEmpty())
                throw DbError(QStringLiteral("[帐套名称]没有填写！"));
            // No saved name means the row was never written, so it is added instead of updated.
            if (savedNames_.at(i).isEmpty()) {
                AccountSetRegistry::add(reg, e);
            } else {
                // The key itself may have been edited. Going from A to B, the table row is renamed
                // first, because update() receives only the entry, which already carries B.
                if (savedNames_.at(i) != e.MC)
                    reg.exec(QStringLiteral("update GG_ZT set MC=? where MC=?"),
                             {e.MC, savedNames_.at(i)});
                AccountSetRegistry::update(reg, e);
            }
        }
        tx.commit();
    } catch (const DbError& e) {
        Prompt::instance().message(this, e.text(), kCaption, MB::OK | MB::ICONWARNING);
        return false;
    }
    // Done only after the commit, so savedNames_ never holds a name that a failed batch did not
    // store.
    for (int i : order)
        if (i >= 0 && i < rows_.size())
            savedNames_[i] = rows_.at(i).MC;
    changed_.clear();
    return true;
}

// Shows only the page of the current row's database kind. For DBType 1, page is 1: tab 0 is
// hidden, tab 1 names the account set, and tab 0 gets its plain Access caption back. Without a
// row, Access is assumed and the name is empty.
void TFormZT_Setup::ShowDatabase() {
    const bool has = current_ >= 0 && current_ < rows_.size();
    const int dbType = has ? rows_.at(current_).DBType : 0;
    const QString name = has ? rows_.at(current_).MC : QString();
    const int page = dbType == 0 ? 0 : 1;
    PageControl1->setTabVisible(0, page == 0);
    PageControl1->setTabVisible(1, page == 1);
    PageControl1->setTabText(page, QStringLiteral("请配置[") + name + QStringLiteral("]数据库"));
    PageControl1->setTabText(1 - page,
                             page == 0 ? QStringLiteral("SQLServer") : QStringLiteral("Access"));
    PageControl1->setCurrentIndex(page);
    // One button serves both kinds, so its caption has to follow the page.
    btPublic->setText(page == 0 ? QStringLiteral("压缩修复数据库")
                                : QStringLiteral("清除数据库日志"));
    btPublic->setProperty("Tag", page);
}

void TFormZT_Setup::navFirst() {
    setCurrentRow(0);
}

// On the first row this asks for -1, which setCurrentRow() ignores. navNext() relies on the same
// check past the last row.
void TFormZT_Setup::navPrior() {
    setCurrentRow(current_ - 1);
}

void TFormZT_Setup::navNext() {
    setCurrentRow(current_ + 1);
}

void TFormZT_Setup::navLast() {
    setCurrentRow(int(rows_.size()) - 1);
}

// Pending edits are written first, and a failed write stops the insert. The model is refreshed
// before the move because the grid cannot select a row it does not know yet.
void TFormZT_Setup::navInsert() {
    if (!changed_.isEmpty() && !post())
        return;
    rows_.push_back(AccountSetEntry());
    savedNames_.push_back(QString());
    refreshGrid();
    setCurrentRow(int(rows_.size()) - 1);
    SQL_GG_ZTAfterInsert();
    // Filling the new row reset the model and lost the cursor. This puts it back on the name, the
    // field that has to be filled before the row can be written.
    DBGrid1->setCurrentIndex(model_->index(current_, cMC));
}

void TFormZT_Setup::SQL_GG_ZTAfterInsert() {
    if (current_ < 0)
        return;
    // Before a login the server date is not known yet: this computer's date stands in.
    const QDate today = ServerDate.isValid() ? ServerDate : QDate::currentDate();
    // The new row is already in the list, so size - 1 is the number of rows before it: as the
    // fourth row it passes 3 and then gets the sequence number 4.
    AccountSetEntry e = AccountSetRegistry::newEntry(int(rows_.size()) - 1, today);
    e.RQ = QDateTime::currentDateTime();
    e.XH = int(rows_.size());
    rows_[current_] = e;
    changed_.remove(current_); // nothing to write until the row gets a name
    showRow();
    ShowDatabase();
    modelOf(model_)->refresh();
}

// Clears the default flag in the other rows, which are marked as changed too. If row 0 was the
// default and row 2 is ticked, both enter changed_ and post() writes them in the same transaction.
void TFormZT_Setup::SQL_GG_ZTDefaultChange() {
    const QString name = rows_.at(current_).MC;
    for (int i = 0; i < rows_.size(); ++i)
        if (i != current_ && rows_.at(i).MC != name && rows_.at(i).Default != 0) {
            rows_[i].Default = 0;
            changed_.insert(i);
        }
}

// Removes the current row at once, from the table and then from the lists. A row never written
// skips the table, and a failed removal leaves everything in place.
void TFormZT_Setup::navDelete() {
    if (current_ < 0 || current_ >= rows_.size())
        return;
    const int row = current_;
    const QString saved = savedNames_.at(row);
    if (!saved.isEmpty() && FormDM) {
        try {
            // The saved name is used, since an edited name may not have reached the table yet.
            AccountSetRegistry::remove(FormDM->ZTConnection, saved);
        } catch (const DbError& e) {
            Prompt::instance().message(this, e.text(), kCaption, MB::OK | MB::ICONWARNING);
            return;
        }
    }
    rows_.removeAt(row);
    savedNames_.removeAt(row);
    // Indexes behind the removed row move up by one: with 1, 3 and 4 changed and row 3 removed, 1
    // and 3 remain. Without this, post() would write the wrong rows.
    QSet<int> shifted;
    for (int i : std::as_const(changed_))
        if (i != row)
            shifted.insert(i > row ? i - 1 : i);
    changed_ = shifted;
    // With no current row, the next setCurrentRow() neither returns early for an equal index nor
    // writes edits before the renumbering is done.
    current_ = -1;
    SQL_GG_ZTAfterDelete(row);
}

void TFormZT_Setup::SQL_GG_ZTAfterDelete(int removedRow) {
    // The row that moved into the gap becomes current, or the new last one when the end was
    // removed: taking row 4 of five gives min(4, 3) = 3. An empty list gives -1.
    const int now = rows_.isEmpty() ? -1 : std::min(removedRow, int(rows_.size()) - 1);
    // The rows from the new current one to the last are numbered by their position again.
    for (int i = std::max(now, 0); i < rows_.size(); ++i) {
        // Removing the second of five leaves 3, 4 and 5 behind it, which become 2, 3 and 4. Only
        // rows whose number differs are marked for writing.
        if (rows_.at(i).XH != i + 1) {
            rows_[i].XH = i + 1;
            changed_.insert(i);
        }
    }
    refreshGrid();
    if (now >= 0)
        setCurrentRow(now);
    else
        showRow();
    ShowDatabase();
    // Writes the new numbers now, along with any edits that were pending before the removal.
    if (!changed_.isEmpty())
        post();
}

// A cancelled choice returns an empty path and changes nothing. Since setText() does not emit
// textEdited, the path has to be passed to setField() explicitly.
void TFormZT_Setup::spBrowseClick() {
    if (current_ < 0)
        return;
    const QString path = Prompt::instance().openFileName(
        this, QStringLiteral("选择数据库"), ProgramFolder::path() + QStringLiteral("data"),
        QStringLiteral("Access 数据库 (*.mdb)"));
    if (path.isEmpty())
        return;
    edDBName1->setText(path);
    setField(QStringLiteral("DBName1"), path);
}

// Prepares a copy of the current row for connecting, so neither the plain password nor the
// rewritten server name gets back into rows_ or the table. It returns false, leaving out
// untouched, when there is no row or when ResolveServerAddress() returns true.
bool TFormZT_Setup::workingEntry(AccountSetEntry* out) {
    if (current_ < 0 || current_ >= rows_.size())
        return false;
    AccountSetEntry e = rows_.at(current_);
    e.DBType = PageControl1->currentIndex() == 1 ? 1 : 0;
    e.UserPass = SecretStore::decrypt(e.UserPass);
    if (e.DBType == 1 && !e.ServerName.trimmed().isEmpty()) {
        QString server = e.ServerName;
        if (ResolveServerAddress(server))
            return false;
        QString host;
        int port = 0;
        AccountSetConnect::splitServer(server, &host, &port);
        // The port is joined again only when there is one and the host has no colon: srv with 5000
        // becomes srv:5000, while port 0 leaves just srv.
        e.ServerName = port > 0 && !host.contains(QLatin1Char(':'))
                           ? host + QLatin1Char(':') + QString::number(port)
                           : host;
    }
    *out = e;
    return true;
}

// The shared start of all database operations. Edits are written first, and the step is skipped if
// that fails or no entry can be prepared. The creator lives only for this call, so a step must not
// keep a reference to it.
template <typename Step> void TFormZT_Setup::withCreator(Step step) {
    if (!FormDM || !post())
        return;
    AccountSetEntry e;
    if (!workingEntry(&e))
        return;
    AccountSetCreator creator(FormDM->ZTConnection, FormDM->MainConnection);
    creator.setOwner(this);
    creator.setCmMax(cmMax_);
    step(creator, e);
}

void TFormZT_Setup::btCreateClick(int tag) {
    withCreator([tag](AccountSetCreator& creator, const AccountSetEntry& e) {
        // The wait cursor lasts until the end of the step, also when it is left by an exception.
        const WaitCursor wait;
        creator.createAccountSet(e, tag == 1);
    });
}

void TFormZT_Setup::btPublicClick() {
    withCreator([](AccountSetCreator& creator, const AccountSetEntry& e) { creator.compact(e); });
}

// The upgrade window opens only after a successful connection, and DBType is set in between, so a
// failed attempt leaves it unchanged.
void TFormZT_Setup::btUpdateClick() {
    withCreator([this](AccountSetCreator& creator, const AccountSetEntry& e) {
        const bool connected =
            e.DBType == 1 ? creator.ConnectSQLServerDB(e, 2) : creator.ConnectAccessDB(e, true);
        if (!connected)
            return;
        DBType = e.DBType;
        // Opened from here the script stays editable for any user.
        TFormZT_UpdateDB upgrade(this);
        Prompt::instance().runModal(&upgrade);
    });
}

// Always connects to SQL Server, which fits because the button sits on the page shown only for
// that kind. The window then works on MainConnection, so the connection has to succeed first.
void TFormZT_Setup::btUserManagerClick() {
    withCreator([this](AccountSetCreator& creator, const AccountSetEntry& e) {
        if (!creator.ConnectSQLServerDB(e, 1))
            return;
        TFormUserManager logins(this, FormDM->MainConnection);
        Prompt::instance().runModal(&logins);
    });
}

QString TFormZT_Setup::GetComputeName() {
    return QHostInfo::localHostName();
}

// Returns the first or second IPv4 address found for this computer's name, or an empty text if
// there are not that many. The lookup is synchronous and holds up the window until it ends.
QString TFormZT_Setup::GetIp(bool second) {
    const QHostInfo info = QHostInfo::fromName(QHostInfo::localHostName());
    QStringList v4;
    for (const QHostAddress& a : info.addresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            v4 << a.toString();
    return v4.value(second ? 1 : 0);
}

// The result of post() is ignored, so a failed write shows its message but does not keep the
// window open.
void TFormZT_Setup::FormClose() {
    post();
}

// Accepting, rejecting, Esc and the window's close button all end here in a QDialog, which makes
// it the one place to write the last edits.
void TFormZT_Setup::done(int result) {
    FormClose();
    QDialog::done(result);
}

// Turns Enter, on the main keys or the keypad, into a move to the next control.
bool TFormZT_Setup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            QWidget* focus = QApplication::focusWidget();
            // An unhandled key press travels up to the parent widgets, which carry this filter as
            // well. Taking only the event of the focused widget keeps one key press from moving
            // the focus more than once.
            if (focus && watched == focus && isAncestorOf(focus)) {
                int code = 13;
                // EnterToTab() sets code to 0 when it has used the key. Only then is the event
                // stopped; otherwise the control handles Enter as usual.
                DMWindows::EnterToTab(this, focus, code, 0);
                if (code == 0)
                    return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
