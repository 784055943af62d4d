/*
 * Runs the member list window on top of the shared master-data editor, which holds the dataset and
 * does the saving. The constructor installs the member rules as callbacks, and FormCreate then
 * loads the page size, rights, level names and category tree. Category, filter, birthday,
 * condition and page changes all lead to RefreshList, which settles unsaved edits, opens one page
 * and snapshots the account columns. That snapshot lets a save put back account values for
 * ordinary users and log the administrator's changes to them.
 */
#include "frontdesk/ui/HYForm.h"

#include "frontdesk/ui/MemberWindows.h"
#include "masterdata/ui/PartnerListWindow.h"
#include "masterdata/ui/PartnerPaging.h"
#include "platform/core/IniFile.h"
#include "platform/db/DatasetFields.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/BLL_1.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/BLL_1Windows.h"
#include "shell/ui/CX_TJForm.h"
#include "shell/ui/DMFormWindows.h"
#include "trade/ui/CustomerRecordForms.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

namespace {

const QString kTable = QStringLiteral("BM_WLDW");
// Stands for all categories. It is used as the key when the selected tree node has none of its
// own.
const QString kAll = QStringLiteral("%");
// A display column that RefreshList adds to the opened rows and showLevelName fills from the level
// code in HYJB.
const QString kLevelName = QStringLiteral("HYJBMC");

void guarded(QWidget* owner, const std::function<void()>& handler) {
    MasterEditorPanel::guarded(owner, handler);
}

} // namespace

TFormHY::TFormHY(QWidget* owner) : MasterEditorHost(owner, MasterEditorPanel::Tree) {
    setObjectName(QStringLiteral("FormHY"));
    setWindowTitle(QStringLiteral("VIP会员管理"));
    panel->addToolButton("tbSave", "保存[&S]", [this] { tbSaveClick(); });
    panel->addToolButton("tbImport", "导入[&I]", [this] { tbImportClick(); });
    // Export and print share the right HY_DY_DC. DenyOther returns true when the user lacks it,
    // hence the negation.
    panel->addToolButton("tbDC", "导出[&O]", [this] {
        if (!TFormDM::DenyOther(this, QStringLiteral("HY_DY_DC")))
            tbDCClick();
    });
    panel->addToolButton("tbPrint", "打印[&P]", [this] {
        if (!TFormDM::DenyOther(this, QStringLiteral("HY_DY_DC")))
            tbPrintClick();
    });
    panel->addToolButton("tbBL", "表栏[&B]", [this] {
        DMWindows::EditGridLayout(panel->DBGrid1, objectName(), QString());
    });
    panel->addToolButton("tbTJ", "条件[&T]", [this] { tbTJClick(); });
    panel->addToolButton("tbHZ", "汇总[&H]", [this] {
        // A changed condition can leave fewer pages than before, so a new listing starts from the
        // first page.
        paging_.toFirst();
        RefreshList();
    });
    panel->addToolButton("tbFK", "发卡[&F]", [this] { tbFKClick(); });
    panel->addToolButton("tbCZ", "充值[&C]", [this] { tbCZClick(); });
    panel->addToolButton("tbDF", "兑分[&D]", [this] { tbDFClick(); });
    panel->addToolButton("tbQD", "清单[&L]", [this] { tbQDClick(); });
    panel->addToolButton("tbExit", "退出[&E]", [this] { tbExitClick(); });
    panel->listTitle = [] { return QStringLiteral("会员清单"); };

    DBGrid* grid = panel->DBGrid1;
    grid->beginUpdate();
    const struct {
        const char* field;
        const char* title;
        int width;
    } columns[] = {{"BM", "编码", 90},
                   {"MC", "名称", 120},
                   {"DZ", "地址", 160},
                   {"DH", "电话", 100},
                   {"SJ", "手机", 100},
                   {"CZ", "传真", 90},
                   {"XB", "性别", 40},
                   {"SR", "生日", 80},
                   {"SFZ", "身份证", 130},
                   {"DWZY", "单位职业", 90},
                   {"XQAH", "兴趣爱好", 100},
                   {"HYJB", "会员级别|编码", 50},
                   {"HYJBMC", "会员级别|名称", 70},
                   {"SYJG", "适用价格", 70},
                   {"SYZK", "适用折扣(%)", 70},
                   {"LJXF", "累计消费", 80},
                   {"LJJF", "累计积分", 80},
                   {"DXJF", "兑现积分", 80},
                   {"SYJF", "剩余积分", 80},
                   {"CARD_CZ", "会员卡|累计充值", 80},
                   {"CARD_XF", "会员卡|累计消费", 80},
                   {"CARD_YE", "会员卡|当前余额", 80},
                   {"YUSYE", "往来余额|预收账款", 80},
                   {"YINSYE", "往来余额|应收账款", 80},
                   {"ZJXFRQ", "最近一次消费日期", 90},
                   {"DJRQ", "登记日期", 85},
                   {"SB_FLAG", "双倍积分", 50},
                   {"SJ_FLAG", "自动升级", 50},
                   {"LB", "类别", 60},
                   {"QY_FLAG", "启用", 45}};
    for (const auto& c : columns)
        grid->addColumn(QLatin1String(c.field), QString::fromUtf8(c.title), c.width);
    for (const char* f : {"SB_FLAG", "SJ_FLAG", "QY_FLAG"})
        grid->column(grid->indexOfField(QLatin1String(f))).checkBox = true;
    for (const char* f : {"SJ", "CZ", "XB", "SFZ", "DWZY", "DJRQ"})
        grid->column(grid->indexOfField(QLatin1String(f))).visible = false;
    for (const char* f : {"ZJXFRQ", "DJRQ"})
        grid->column(grid->indexOfField(QLatin1String(f))).displayFormat =
            QStringLiteral("YYYY/MM/DD");
    // The name follows from the level code in HYJB, so the code is what the user edits.
    grid->column(grid->indexOfField(kLevelName)).readOnly = true;
    const int sex = grid->indexOfField(QStringLiteral("XB"));
    grid->column(sex).lookup = {{QStringLiteral("男"), QStringLiteral("男")},
                                {QStringLiteral("女"), QStringLiteral("女")}};
    grid->endUpdate();
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (auto [name, caption, handler] :
         {std::tuple{"N_YGJL", "验光记录(&Y)", &TFormHY::N_YGJLClick},
          std::tuple{"N_XFJL", "消费记录(&X)", &TFormHY::N_XFJLClick}}) {
        auto* action = new QAction(QString::fromUtf8(caption), grid);
        action->setObjectName(QLatin1String(name));
        grid->addAction(action);
        // The init capture h = handler is needed because a structured binding cannot be captured
        // by name before C++20. Each action runs its member function through guarded().
        connect(action, &QAction::triggered, this,
                [this, h = handler] { guarded(this, [&] { (this->*h)(); }); });
    }
    connect(grid, &QAbstractItemView::doubleClicked, this,
            [this] { guarded(this, [this] { N_XFJLClick(); }); });

    // Filter bar over the grid, paging and check boxes below it.
    const PartnerListWindow::FilterBar filter =
        PartnerListWindow::addFilterBar(this, QStringLiteral("Edit_Filter"));
    ComboBox_Filter = filter.fields;
    Edit_Filter = filter.text;

    QHBoxLayout* row = PartnerListWindow::addPagingFooter(this, *panel, paging_);
    QWidget* footer = row->parentWidget();
    // The caption is split around the input: the check box text, the days box and the label after
    // it read as one sentence, "birthday members (N days ahead)".
    CheckBox_SR = new QCheckBox(QStringLiteral("过生日的会员(提前"), footer);
    CheckBox_SR->setObjectName(QStringLiteral("CheckBox_SR"));
    Edit_Days = new QLineEdit(footer);
    Edit_Days->setObjectName(QStringLiteral("Edit_Days"));
    Edit_Days->setMaximumWidth(40);
    CheckBox_Sum = new QCheckBox(QStringLiteral("显示合计"), footer);
    CheckBox_Sum->setObjectName(QStringLiteral("CheckBox_Sum"));
    row->addWidget(CheckBox_SR);
    row->addWidget(Edit_Days);
    row->addWidget(new QLabel(QStringLiteral("天)"), footer));
    row->addWidget(CheckBox_Sum);

    MasterEditor& e = editor();
    e.table = kTable;
    e.seed = QStringLiteral("0001");
    e.filterKind = QStringLiteral("lb");
    e.keyField = QStringLiteral("LB");
    e.shortCodeField = QStringLiteral("JP");
    e.selectedKey = kAll;
    // The same right is tested in RefreshList, where users without it are not offered to save.
    e.guardRight = QStringLiteral("HY_BJ");
    // An empty string accepts the row and any other text is the reason for refusal. The values are
    // trimmed, so a code or category made of blanks counts as missing.
    e.addRowCheck([](const Dataset& rows) {
        if (rows.asString(QStringLiteral("BM")).trimmed().isEmpty())
            return QStringLiteral("当前行的[编码]还没有填呢！");
        if (rows.asString(QStringLiteral("LB")).trimmed().isEmpty())
            return QStringLiteral("当前行的[类别]还没有填呢！");
        return QString();
    });
    // Decides whether a new member may be added under the selected node; an empty string allows
    // it. The node must be a real category at the lowest level, because the new member is filed
    // under it. Imported rows skip the test, as no one picks a node for them.
    e.insertRefusal = [this]() -> QString {
        if (importing_)
            return {};
        QTreeWidgetItem* node = panel->selectedNode();
        const QString caption = node ? node->text(0) : QString();
        if (!node || !node->data(0, CategoryTreeRoles::Image).isValid())
            return QStringLiteral("请先在左侧窗口中选择具体的[") + caption + QStringLiteral("]！");
        // childCount sees only the nodes present in the tree, so the category's children are
        // looked up as well before it is taken for the lowest level.
        if (node->childCount() > 0 ||
            !PartnerCategoryChildren(PartnerRules::Member, MasterEditorPanel::keyOf(node), true)
                 .isEmpty())
            return QStringLiteral("请先在左侧窗口中选择[") + caption +
                   QStringLiteral("]的最下一级类别！");
        return {};
    };
    e.insertDefaults = [this](Dataset& rows) {
        // A new member takes the sex and level of the last row.
        QString sex, level;
        // The inserted row is already counted, so more than one row is needed to copy from. With 5
        // rows, the new one being the fifth, the values come from row 4 and the position then
        // returns to row 5.
        if (rows.recordCount() > 1) {
            const int at = rows.recNo();
            rows.setRecNo(rows.recordCount() - 1);
            sex = rows.asString(QStringLiteral("XB"));
            level = rows.asString(QStringLiteral("HYJB"));
            rows.setRecNo(at);
        }
        // The general defaults go in first so that the copied sex and level win. An empty level is
        // not copied, which leaves the default level in place.
        PartnerRules::insertDefaults(rows, PartnerRules::Member, terms_, ServerDate);
        rows.setValue(QStringLiteral("XB"), sex);
        if (!level.isEmpty())
            rows.setValue(QStringLiteral("HYJB"), level);
        showLevelName(rows);
    };
    // Only the administrator's edits of the account columns are kept, and logged.
    e.prepareRow = [this](Dataset& rows) {
        // Puts the account columns of a stored row back to the values read with the list, whatever
        // the grid holds. New rows are left alone because they have no earlier values. rowStatus
        // counts from 0 while recNo counts from 1.
        if (!isAdmin_ && rows.rowStatus(rows.recNo() - 1) != Dataset::Inserted)
            MemberList::setAccount(rows, readAccounts_.value(rows.bookmark()));
    };
    e.beforeCommit = [this](Connection&, const QList<int>& written) {
        if (!isAdmin_)
            return;
        Dataset& rows = query();
        // Compares each written row with its snapshot and logs a text if there is one. Rows
        // without a snapshot, such as new members, are skipped because there is no earlier value
        // to compare with.
        for (int bookmark : written) {
            if (!rows.gotoBookmark(bookmark) || !readAccounts_.contains(bookmark))
                continue;
            const QString text = MemberList::accountLogText(
                rows.asString(QStringLiteral("BM")), rows.asString(QStringLiteral("MC")),
                readAccounts_.value(bookmark), MemberList::accountOf(rows));
            if (!text.isEmpty())
                TFormDM::WriteLog(text);
        }
    };
    // The saved values become the new baseline. Without this, a second save would compare against
    // the values from before the first one and log the same change again.
    e.afterSave = [this] { takeSnapshot(); };
    panel->declareDecimals(MemberList::accountColumns() + QStringList{QStringLiteral("SYZK"),
                                                                      QStringLiteral("YUSYE"),
                                                                      QStringLiteral("YINSYE")},
                           2);

    Dataset& rows = query();
    // Returning true lets the deletion go ahead. A row that was inserted and not yet saved needs
    // no check against the database; a stored member is tested by refuseDelete.
    rows.beforeDelete = [this](Dataset& r) {
        if (r.rowStatus(r.recNo() - 1) == Dataset::Inserted)
            return true;
        return !PartnerRules::refuseDelete(this, *r.connection(), PartnerRules::Member,
                                           r.asString(QStringLiteral("BM")));
    };
    // Imported rows get their own defaults, with the category taken from the list's current key.
    rows.afterInsert = [this](Dataset& r) {
        if (importing_)
            PartnerRules::importDefaults(r, PartnerRules::Member, editor().selectedKey);
    };
    // Keeps dependent columns in step while a row is edited. A new level code also brings that
    // level's terms and name into the row; field names are compared without regard to case.
    e.fieldChanged = [this](Dataset& r, const QString& field) {
        MemberList::followAccountChange(r, field);
        if (field.compare(QLatin1String("HYJB"), Qt::CaseInsensitive) == 0) {
            MemberList::applyLevel(r);
            showLevelName(r);
        }
    };

    connect(panel, &MasterEditorPanel::treeChanged, this, &TFormHY::tv_lbChange);
    connect(panel, &MasterEditorPanel::treeClicked, this, &TFormHY::tv_lbClick);
    // Text typed for one search field makes no sense for another. Clearing it also lists again
    // when paging is off, through the textChanged handler below.
    connect(ComboBox_Filter, &QComboBox::currentIndexChanged, this,
            [this] { Edit_Filter->clear(); });
    // With paging off (size 0) the list follows each keystroke. With paging on it waits for
    // Return, which then starts at the first page. The isOpen test keeps typing from opening a
    // list that was not yet shown.
    connect(Edit_Filter, &QLineEdit::textChanged, this, [this] {
        if (paging_.size == 0 && query().isOpen())
            guarded(this, [this] { RefreshList(); });
    });
    connect(Edit_Filter, &QLineEdit::returnPressed, this, [this] {
        if (paging_.size == 0) {
            focusNextChild();
            return;
        }
        paging_.toFirst();
        guarded(this, [this] { RefreshList(); });
    });
    for (QCheckBox* box : {CheckBox_SR, CheckBox_Sum})
        connect(box, &QCheckBox::clicked, this, [this] {
            paging_.toFirst();
            guarded(this, [this] { RefreshList(); });
        });
    resize(1100, 680);
}

// The dataset belongs to the base class and outlives this part of the object. These callbacks
// capture this, so they are removed before the members they use are gone.
TFormHY::~TFormHY() {
    query().beforeDelete = nullptr;
    query().afterInsert = nullptr;
}

void TFormHY::FormCreate() {
    Connection& db = TFormDM::Instance().MainConnection;
    DBGrid* grid = panel->DBGrid1;
    DMWindows::ApplyGridLayout(grid, objectName(), QString());
    editor().shortCodeWidth = PartnerRules::columnWidth(db, kTable, QStringLiteral("JP"));
    paging_.size = MemberList::pageSize(section);
    Edit_PageSize->setText(QString::number(paging_.size));
    // Without an ini file or an entry, the birthday filter starts at 0 days ahead.
    Edit_Days->setText(IniDefault ? IniDefault->readString(QStringLiteral("Public"),
                                                           QStringLiteral("Birthdy_Alert_Days"),
                                                           QStringLiteral("0"))
                                  : QStringLiteral("0"));
    {
        // Filling the combo changes its current index, which would otherwise run the handler that
        // clears the filter text.
        const QSignalBlocker block(ComboBox_Filter);
        FillPartnerSearchFields(ComboBox_Filter, 2);
    }
    terms_ = PartnerRules::defaultMemberTerms();
    // Decides two things that must agree: whether the account columns can be edited here, and
    // whether a save keeps or reverts them in prepareRow.
    isAdmin_ = IsAdministrator(LoginName);
    DMWindows::SetColumnsReadOnly(
        grid, QStringLiteral("LJXF,LJJF,DXJF,SYJF,CARD_CZ,CARD_XF,CARD_YE"), !isAdmin_,
        isAdmin_ ? palette().windowText().color() : QColor(Qt::gray));
    // The two balance columns are read-only for everyone, the administrator included.
    DMWindows::SetColumnsReadOnly(grid, QStringLiteral("YUSYE,YINSYE"), true, QColor(Qt::gray));
    Dataset levels(&db);
    levels.open(QStringLiteral("select BM,MC from BM_HYJB order by BM"));
    // Caches the level names by code so that filling a page needs no query per row. A code missing
    // from the map shows an empty name.
    for (levels.first(); !levels.eof(); levels.next())
        levelNames_.insert(levels.asString(QStringLiteral("BM")),
                           levels.asString(QStringLiteral("MC")));
    // Comes last because a node selected in the tree leads to RefreshList, which uses the page
    // size and the level names set above.
    BuildPartnerCategoryTree(panel->tv, QStringLiteral("VIP会员类别"), PartnerRules::Member, 1);
}

void TFormHY::FormClose() {
    // The page size is kept in this window's own section, the birthday days in the shared section
    // Public. The base class closes afterwards.
    if (IniDefault) {
        IniDefault->writeInteger(section, QStringLiteral("PageSize"), paging_.size);
        IniDefault->writeString(QStringLiteral("Public"), QStringLiteral("Birthdy_Alert_Days"),
                                Edit_Days->text());
    }
    MasterEditorHost::FormClose();
}

QString TFormHY::selectedKey() const {
    const QString key = MasterEditorPanel::keyOf(panel->selectedNode());
    return key.isEmpty() ? kAll : key;
}

QString TFormHY::currentMember() const {
    // query() is not const, so the cast is needed for this reading access. The result is empty
    // when no list is open or it has no rows.
    Dataset& rows = const_cast<TFormHY*>(this)->query();
    return rows.isOpen() && !rows.isEmpty() ? rows.asString(QStringLiteral("BM")) : QString();
}

void TFormHY::tv_lbChange() {
    // Changes that leave no node selected are ignored, so the list stays as it is.
    if (!panel->selectedNode())
        return;
    paging_.toFirst();
    RefreshList();
}

void TFormHY::tv_lbClick() {
    PartnerListWindow::categoryClicked(this, *panel, PartnerRules::Member, [this] {
        BuildPartnerCategoryTree(panel->tv, QStringLiteral("VIP会员类别"), PartnerRules::Member, 1);
    });
}

// Lets other code choose a category by key, then continues as if the user had clicked it. Returns
// false, with nothing else done, when the tree has no such node.
bool TFormHY::selectCategory(const QString& key) {
    if (!selectPartnerCategoryNode(panel->tv, key))
        return false;
    tv_lbClick();
    return true;
}

// Loads the current page for the selected category and filters. The steps are ordered so that a
// refusal or a cancelled save returns before the key or the rows change, leaving the old list
// intact.
void TFormHY::RefreshList() {
    if (TFormDM::DenyOther(this, QStringLiteral("HY_SEE")))
        return;
    // A cell still being typed in must reach the dataset first, or offerSave would not see that
    // edit.
    panel->commitOpenEditor();
    // Users without the editing right are not asked about saving. For the others, a false answer
    // from offerSave ends the refresh.
    if (!TFormDM::DenyOther(nullptr, QStringLiteral("HY_BJ"), false) && !editor().offerSave(this))
        return;
    const PartnerListWindow::Refreshing refreshing(*panel);
    editor().selectedKey = selectedKey();
    // An invalid date means that the birthday filter is off. Otherwise the target day is worked
    // out from the server's date and the typed number of days.
    const QDate birthday = CheckBox_SR->isChecked()
                               ? MemberList::birthdayTarget(ServerDate, Edit_Days->text())
                               : QDate();
    const QueryCondition::Bound where =
        MemberList::listCondition(editor().selectedKey, ComboBox_Filter->currentText(),
                                  Edit_Filter->text(), birthday, condition);
    Dataset& rows = query();
    OpenPagedQuery(rows, kTable, QStringLiteral("BM"), QStringLiteral("*"), where.sql, paging_.size,
                   paging_.no, paging_.count, paging_.records, where.binds);
    panel->hookDecimalText();
    // The table has no such column, so it is added each time the query is opened and then filled
    // row by row.
    rows.addField(kLevelName);
    for (rows.first(); !rows.eof(); rows.next())
        showLevelName(rows);
    paging_.showPage(rows);
    if (CheckBox_Sum->isChecked())
        DMWindows::SetGridFooter(
            panel->DBGrid1, QStringLiteral("MC"),
            QStringLiteral("LJJF,DXJF,SYJF,CARD_CZ,CARD_XF,CARD_YE,YUSYE,YINSYE"));
    // Taken once the page is complete and before the user can edit, so it holds the values as
    // stored. The loop above left the position at the end, so the list is then moved back to its
    // first row.
    takeSnapshot();
    rows.first();
    panel->syncGrid();
}

void TFormHY::showLevelName(Dataset& rows) {
    if (!rows.hasField(kLevelName))
        return;
    // Setting a value on a browsed row puts it into editing, so the row is posted again to leave
    // it as found. A row already being inserted or edited is not posted, since that is up to the
    // caller.
    const bool browsing = rows.state() == Dataset::Browse;
    rows.setValue(kLevelName, levelNames_.value(rows.asString(QStringLiteral("HYJB"))));
    if (browsing)
        rows.post();
}

void TFormHY::takeSnapshot() {
    PartnerListWindow::snapshot(query(), readAccounts_, MemberList::accountOf);
}

void TFormHY::tbSaveClick() {
    MasterEditorHost::tbSaveClick();
}

void TFormHY::tbImportClick() {
    // importing_ goes along because insertRefusal and afterInsert act on it: while it is set, rows
    // are accepted without a selected node and receive the import defaults.
    PartnerListWindow::importList(this, *panel, query(), importing_, false);
}

// Accepting the dialog stores the condition without listing again. It takes effect at the next
// RefreshList, and tbQDClick passes it to the card list too.
void TFormHY::tbTJClick() {
    std::unique_ptr<TFormCX_TJ> dialog(TFormCX_TJ::CreateForReport(this, QStringLiteral("HYGL")));
    if (Prompt::instance().runModal(dialog.get()) == QDialog::Accepted)
        condition = dialog->ConditionText;
}

// The right is tested first, so a user without it is told even when no window is installed. An
// empty hook is skipped because calling an empty std::function throws. The next three handlers
// follow the same pattern.
void TFormHY::tbFKClick() {
    if (!TFormDM::DenyOther(this, QStringLiteral("HY_FK")) && MemberWindows::issueCards)
        MemberWindows::issueCards(this, currentMember());
}

void TFormHY::tbCZClick() {
    if (!TFormDM::DenyOther(this, QStringLiteral("HY_CZ")) && MemberWindows::topUp)
        MemberWindows::topUp(this, currentMember());
}

void TFormHY::tbDFClick() {
    if (!TFormDM::DenyOther(this, QStringLiteral("HY_DXJF")) && MemberWindows::redeemPoints)
        MemberWindows::redeemPoints(this, currentMember());
}

void TFormHY::tbQDClick() {
    // The card list asks for HY_FK, the same right as issuing cards.
    if (!TFormDM::DenyOther(this, QStringLiteral("HY_FK")) && MemberWindows::cardList)
        MemberWindows::cardList(this, condition);
}

// Opens the record dialog for the current member; with no current row there is no code to look up,
// so nothing happens.
void TFormHY::N_YGJLClick() {
    const QString code = currentMember();
    if (code.isEmpty())
        return;
    TFormCX_YGJL dialog(this, code);
    Prompt::instance().runModal(&dialog);
}

void TFormHY::N_XFJLClick() {
    const QString code = currentMember();
    if (code.isEmpty())
        return;
    TFormCX_XFJL dialog(this, code);
    Prompt::instance().runModal(&dialog);
}

// The four paging handlers move the page number first and then list again. If the refresh is
// refused or cancelled, the rows on screen stay as they were.
void TFormHY::spFirstClick() {
    paging_.toFirst();
    RefreshList();
}

void TFormHY::spPriorClick() {
    paging_.toPrior();
    RefreshList();
}

void TFormHY::spNextClick() {
    paging_.toNext();
    RefreshList();
}

void TFormHY::spLastClick() {
    paging_.toLast();
    RefreshList();
}

// Leaving the page size box lists again only when takeTypedSize reports true, so passing through
// the box need not cost a query.
void TFormHY::Edit_PageSizeExit() {
    if (paging_.takeTypedSize())
        RefreshList();
}
