/*
 * Maintains business partners of four kinds, shown as a category tree, a paged grid and detail
 * pages bound to the current row. Choosing a kind rebuilds the tree; a tree change, paging, the
 * filter or the totals box leads to RefreshList, which offers to save pending rows and then loads
 * one page. Balances get special care: a snapshot taken after each load and save lets prepareRow
 * restore them for ordinary users and lets beforeCommit log an administrator's changes. The
 * constructor wires widgets and rules without loading data; FormCreate restores settings and
 * rights before it triggers the first list.
 */
#include "masterdata/ui/ZL_WLDWForm.h"

#include "masterdata/MemberBirthday.h"
#include "masterdata/ui/ListImport.h"
#include "masterdata/ui/PartnerListWindow.h"
#include "masterdata/ui/PartnerPaging.h"
#include "masterdata/ui/RowFieldBinder.h"
#include "platform/db/Connection.h"
#include "platform/db/DatasetFields.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/BLL_1.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/BLL_1Windows.h"
#include "shell/ui/DMFormWindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kTable = QStringLiteral("BM_WLDW");
const QString kSection = QStringLiteral("FormZL_WLDW");
// Key used when the selected node carries none, so the list is not tied to one category.
const QString kAll = QStringLiteral("%");

const char* const kHelp =
    "1、先在左侧选择往来单位的类型和最下一级类别，再点击[+]增加往来单位；\n"
    "2、往来单位的编码由系统按所选类别自动生成，也可以手工修改，但不能与其它往来单位重复；\n"
    "3、修改完毕后点击[保存]，所有增加、修改和删除的数据才写入数据库；\n"
    "4、被单据、结算、会员卡、储值或积分使用过的往来单位不能删除；\n"
    "5、往来余额由单据审核时自动计算，只有系统管理员才能直接修改；\n"
    "6、会员生日可以填写农历（如19850305、850305、0305）或公历（如1985-03-05、85-03-05、03-05）。";

// The birthday text as the field keeps it; the refusal names both forms.
QString birthdayRefusal(const QString& text) {
    return QStringLiteral("[生日]的值[") + text +
           QStringLiteral(
               "]不是日期！农历如19850305、850305、0305，公历如1985-03-05、85-03-05、03-05");
}

// Short form for the connected lambdas below, so that these signal handlers run through the
// panel's common guard.
void guarded(QWidget* owner, const std::function<void()>& handler) {
    MasterEditorPanel::guarded(owner, handler);
}

} // namespace

// The lookup datasets accept a null connection here, so the window can be constructed before the
// data module exists. FormCreate does need the data module.
TFormZL_WLDW::TFormZL_WLDW(QWidget* owner)
    : MasterEditorHost(owner, MasterEditorPanel::Tree),
      departments_(FormDM ? &FormDM->MainConnection : nullptr),
      staff_(FormDM ? &FormDM->MainConnection : nullptr) {
    setObjectName(QStringLiteral("FormZL_WLDW"));
    setWindowTitle(QStringLiteral("往来单位"));
    panel->addToolButton("tbSave", "保存[&S]", [this] { tbSaveClick(); });
    tbImport = panel->addToolButton("tbImport", "导入[&I]", [this] { tbImportClick(); });
    panel->addToolButton("tbDC", "导出[&O]", [this] { tbDCClick(); });
    panel->addToolButton("tbPrint", "打印[&P]", [this] { tbPrintClick(); });
    panel->addToolButton("tbJP", "简拼[&J]", [this] { tbJPClick(); });
    panel->addToolButton("tbBL", "表栏[&B]", [this] { tbBLClick(); });
    panel->addToolButton("tbExit", "退出[&E]", [this] { tbExitClick(); });

    DBGrid* grid = panel->DBGrid1;
    grid->setToolTip(QStringLiteral("Ctrl+C 复制 ；Ctrl+V 粘贴"));
    grid->beginUpdate();
    const struct {
        const char* field;
        const char* title;
        int width;
    } columns[] = {{"BM", "编码", 90},
                   {"MC", "名称", 160},
                   {"DZ", "地址", 180},
                   {"DH", "电话", 100},
                   {"SJ", "手机", 100},
                   {"CZ", "传真", 90},
                   {"EMAIL", "邮箱", 120},
                   {"YUSYE", "往来余额|预收账款", 80},
                   {"YUFYE", "往来余额|预付账款", 80},
                   {"YINSYE", "往来余额|应收账款", 80},
                   {"YINFYE", "往来余额|应付账款", 80},
                   {"WLYE", "往来余额|合计", 80},
                   {"XYTS", "信用天数", 60},
                   {"XYJE", "信用金额", 80},
                   {"DJRQ", "登记日期", 85},
                   {"JP", "简拼", 70},
                   {"LB", "类别", 60},
                   {"QY_FLAG", "启用", 45}};
    for (const auto& c : columns)
        grid->addColumn(QLatin1String(c.field), QString::fromUtf8(c.title), c.width);
    // Columns are looked up by field name, so reordering the table above does not disturb these
    // settings; they must still come after the loop that adds the columns.
    grid->column(grid->indexOfField(QStringLiteral("QY_FLAG"))).checkBox = true;
    grid->column(grid->indexOfField(QStringLiteral("DJRQ"))).displayFormat =
        QStringLiteral("YYYY/MM/DD");
    grid->endUpdate();

    buildFilterBar();
    buildDetailPages();
    buildFooter();

    MasterEditor& e = editor();
    e.table = kTable;
    e.seed = QStringLiteral("0001");
    e.filterKind = QStringLiteral("lb");
    e.keyField = QStringLiteral("LB");
    e.shortCodeField = QStringLiteral("JP");
    e.selectedKey = kAll;
    // A row without a code is reported for it, even when its category is missing too.
    e.addRowCheck([](const Dataset& rows) {
        if (rows.asString(QStringLiteral("BM")).trimmed().isEmpty())
            return QStringLiteral("当前行的[编码]还没有填呢！");
        if (rows.asString(QStringLiteral("LB")).trimmed().isEmpty())
            return QStringLiteral("当前行的[类别]还没有填呢！");
        return QString();
    });
    // An empty result permits the insert; other text is the reason shown for refusing it. New
    // partners may be filed only under a lowest-level category.
    e.insertRefusal = [this]() -> QString {
        QTreeWidgetItem* node = panel->selectedNode();
        const QString key = MasterEditorPanel::keyOf(node);
        const QString caption = node ? node->text(0) : QString();
        // The root, the unclassified groups and the command nodes are no category to file under.
        if (!node || !node->data(0, CategoryTreeRoles::Image).isValid())
            return QStringLiteral("请先在左侧窗口中选择具体的[") + caption + QStringLiteral("]！");
        // A node without child items may still have subcategories, so the category list is asked
        // as well as the tree.
        const QList<CategoryNode> children = PartnerCategoryChildren(kind_, key, true);
        if (node->childCount() > 0 || !children.isEmpty())
            return QStringLiteral("请先在左侧窗口中选择[") + caption +
                   QStringLiteral("]的最下一级类别！");
        return QString();
    };
    // Kind and terms are read when the row is inserted, not when this hook is set, so switching
    // the kind needs no new hook.
    e.insertDefaults = [this](Dataset& rows) {
        PartnerRules::insertDefaults(rows, kind_, terms_, ServerDate);
    };
    // Balances: the administrator's edits keep the net balance right; nobody else's reach it.
    e.prepareRow = [this](Dataset& rows) {
        // The administrator's typed balances stand and the net figure is derived from them again.
        // For other users the balances from the snapshot overwrite whatever the row holds, and a
        // new row, having no snapshot entry, gets the default ones.
        if (isAdmin_) {
            PartnerRules::recomputeNetBalance(rows);
            return;
        }
        PartnerRules::setBalances(rows, readBalances_.value(rows.bookmark()));
    };
    e.beforeCommit = [this](Connection&, const QList<int>& written) {
        // Other users' balances were already put back by prepareRow, so there is no change of
        // theirs to log.
        if (!isAdmin_)
            return;
        Dataset& rows = query();
        for (int bookmark : written) {
            // A bookmark that can no longer be reached, such as that of a row no longer in the
            // set, is skipped.
            if (!rows.gotoBookmark(bookmark))
                continue;
            const PartnerRules::Balances before = readBalances_.value(bookmark);
            const PartnerRules::Balances after = PartnerRules::balancesOf(rows);
            // Saving a row whose balances did not change, for instance after a new phone number,
            // leaves no entry in the log.
            if (before != after)
                TFormDM::WriteLog(PartnerRules::balanceLogText(rows.asString(QStringLiteral("BM")),
                                                               rows.asString(QStringLiteral("MC")),
                                                               before, after));
        }
    };
    // The saved balances become the new baseline. If 100 is changed to 150 and saved, then to 180
    // and saved, the second entry must run from 150 to 180 and not from 100.
    e.afterSave = [this] { takeSnapshot(); };
    // Evaluated on each use, so the title follows the kind currently chosen.
    panel->listTitle = [this] {
        return windowTitle() + QLatin1Char('-') + PartnerRules::kindCaption(kind_);
    };

    panel->declareDecimals(PartnerRules::balanceFields() +
                               QStringList{QStringLiteral("XYJE"), QStringLiteral("SYZK")},
                           2);
    Dataset& rows = query();
    rows.beforeDelete = [this](Dataset& r) {
        // recNo counts from 1 and rowStatus from 0, so record 3 is looked up at index 2. A row
        // that was inserted but not yet saved can have no use in the database and may go without
        // the check.
        if (r.rowStatus(r.recNo() - 1) == Dataset::Inserted)
            return true;
        // refuseDelete returns true to refuse, while this hook returns true to allow, hence the
        // negation.
        return !PartnerRules::refuseDelete(this, *r.connection(), kind_,
                                           r.asString(QStringLiteral("BM")));
    };
    rows.afterInsert = [this](Dataset& r) {
        // Rows added by hand get their defaults from insertDefaults; this hook fills in kind and
        // category just for rows that arrive while an import runs.
        if (importing_)
            PartnerRules::importDefaults(r, kind_, editor().selectedKey);
    };
    // Birthday text set on the field is routed through the same normalising as the rest of the
    // form, so the column does not take raw input.
    DatasetFields::of(rows).define(QStringLiteral("SR")).onSetText =
        [this](Dataset&, const QString&, const QString& text) { SQL_BM_WLDWSRSetText(text); };

    connect(panel, &MasterEditorPanel::treeChanged, this, &TFormZL_WLDW::tv_lbChange);
    connect(panel, &MasterEditorPanel::treeClicked, this, &TFormZL_WLDW::tv_lbClick);
    resize(1100, 680);
}

// Both hooks capture this form, while the dataset belongs to the panel and can outlive the derived
// part during destruction. Clearing them prevents a late call into members that are already gone.
TFormZL_WLDW::~TFormZL_WLDW() {
    query().beforeDelete = nullptr;
    query().afterInsert = nullptr;
}

void TFormZL_WLDW::buildFilterBar() {
    const PartnerListWindow::FilterBar filter =
        PartnerListWindow::addFilterBar(this, QStringLiteral("Edit_FilterContent"));
    ComboBox_Filter = filter.fields;
    Edit_FilterContent = filter.text;
    QHBoxLayout* row = filter.row;
    QWidget* bar = row->parentWidget();
    for (int i = 0; i < 4; ++i) {
        // Button index i stands for kind i + 1, so RB[0] is kind 1 and RB[3] is kind 4. RB1Click
        // and FormCreate rely on the same offset.
        RB[i] = new QRadioButton(PartnerRules::kindCaption(i + 1), bar);
        RB[i]->setObjectName(QStringLiteral("RB%1").arg(i + 1));
        row->addWidget(RB[i]);
        // The clicked signal comes from the user and not from setChecked, so code can set or
        // restore a button without running RB1Click again.
        connect(RB[i], &QRadioButton::clicked, this,
                [this] { guarded(this, [this] { RB1Click(); }); });
    }
    row->addStretch(1);
    // This signal also fires when code changes the index, which is why FormCreate blocks it while
    // filling the box.
    connect(ComboBox_Filter, &QComboBox::currentIndexChanged, this,
            [this] { guarded(this, [this] { ComboBox_FilterItemsChange(); }); });
    connect(Edit_FilterContent, &QLineEdit::textChanged, this,
            [this] { guarded(this, [this] { Edit_FilterContentChange(); }); });
    connect(Edit_FilterContent, &QLineEdit::returnPressed, this,
            [this] { guarded(this, [this] { Edit_FilterContentKeyDown(); }); });
}

// Builds the company, member, remark and help pages. Each data control is bound to a field of the
// current row through binder_, which must therefore exist before the first control is made.
void TFormZL_WLDW::buildDetailPages() {
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    binder_ = new RowFieldBinder(query(), this);
    // Places a caption in column c and its edit in column c + 1, so callers step by two: columns
    // 0, 2 and 4 give three pairs in a row.
    auto lineEdit = [this](QWidget* page, QGridLayout* grid, int r, int c, const char* caption,
                           const char* field) {
        auto* edit = new QLineEdit(page);
        edit->setObjectName(QStringLiteral("DBEdit_") + QLatin1String(field));
        if (!InputMethod.isEmpty())
            edit->setProperty("InputMethod", InputMethod);
        grid->addWidget(new QLabel(QString::fromUtf8(caption), page), r, c);
        grid->addWidget(edit, r, c + 1);
        binder_->bind(edit, QLatin1String(field));
        return edit;
    };

    TabSheetCompany = new QWidget(PageControl1);
    auto* company = new QGridLayout(TabSheetCompany);
    lineEdit(TabSheetCompany, company, 0, 0, "税号：", "NSBH");
    lineEdit(TabSheetCompany, company, 0, 2, "开户银行：", "KHYH");
    lineEdit(TabSheetCompany, company, 0, 4, "银行帐号：", "YHZH");
    lineEdit(TabSheetCompany, company, 1, 0, "网址：", "WEBSITE");
    lineEdit(TabSheetCompany, company, 1, 2, "联系人：", "LXR");
    lineEdit(TabSheetCompany, company, 1, 4, "主营业务：", "ZYYW");
    company->addWidget(new QLabel(QStringLiteral("联络部门："), TabSheetCompany), 2, 0);
    DBLookupComboboxEh_LLBM = new QComboBox(TabSheetCompany);
    DBLookupComboboxEh_LLBM->setObjectName(QStringLiteral("DBLookupComboboxEh_LLBM"));
    company->addWidget(DBLookupComboboxEh_LLBM, 2, 1);
    company->addWidget(new QLabel(QStringLiteral("联络人："), TabSheetCompany), 2, 2);
    DBLookupComboboxEh_LLR = new QComboBox(TabSheetCompany);
    DBLookupComboboxEh_LLR->setObjectName(QStringLiteral("DBLookupComboboxEh_LLR"));
    company->addWidget(DBLookupComboboxEh_LLR, 2, 3);
    // The combo is bound while still empty; FormCreate adds the departments later, with the name
    // as text and the code as item data.
    binder_->bind(DBLookupComboboxEh_LLBM, QStringLiteral("LLBM"));
    binder_->bind(DBLookupComboboxEh_LLR, QStringLiteral("LLR"));
    // The activated signal is raised by the user's choice only. Reloading the staff list refreshes
    // the binder, and a signal that also fired on changes made by code could start the reload
    // again.
    connect(DBLookupComboboxEh_LLBM, &QComboBox::activated, this,
            [this] { guarded(this, [this] { DBLookupComboboxEh_LLBMKeyValueChanged(); }); });
    PageControl1->addTab(TabSheetCompany, QStringLiteral("企业详细信息"));

    TabSheetMember = new QWidget(PageControl1);
    auto* member = new QGridLayout(TabSheetMember);
    member->addWidget(new QLabel(QStringLiteral("性别："), TabSheetMember), 0, 0);
    auto* sex = new QComboBox(TabSheetMember);
    sex->setObjectName(QStringLiteral("DBComboBox_XB"));
    // Text and item data are the same, so the character shown is also the value offered to the
    // field.
    sex->addItem(QStringLiteral("男"), QStringLiteral("男"));
    sex->addItem(QStringLiteral("女"), QStringLiteral("女"));
    member->addWidget(sex, 0, 1);
    binder_->bind(sex, QStringLiteral("XB"));
    lineEdit(TabSheetMember, member, 0, 2, "生日：", "SR");
    Label_SR = new QLabel(TabSheetMember);
    Label_SR->setObjectName(QStringLiteral("Label_SR"));
    member->addWidget(Label_SR, 0, 4, 1, 2);
    member->addWidget(new QLabel(QStringLiteral("农历：19850305、850305、0305；公历：1985-03-05、"
                                                "85-03-05、03-05"),
                                 TabSheetMember),
                      1, 2, 1, 4);
    lineEdit(TabSheetMember, member, 2, 0, "身份证：", "SFZ");
    lineEdit(TabSheetMember, member, 2, 2, "工作单位或职业：", "DWZY");
    lineEdit(TabSheetMember, member, 2, 4, "兴趣爱好：", "XQAH");
    CheckBox_SJ = new QCheckBox(QStringLiteral("根据累计积分的多少自动升级"), TabSheetMember);
    CheckBox_SJ->setObjectName(QStringLiteral("DBCheckBox_SJ"));
    CheckBox_SB = new QCheckBox(QStringLiteral("双倍积分"), TabSheetMember);
    CheckBox_SB->setObjectName(QStringLiteral("DBCheckBox_SB"));
    member->addWidget(CheckBox_SJ, 3, 0, 1, 3);
    member->addWidget(CheckBox_SB, 3, 3, 1, 3);
    binder_->bind(CheckBox_SJ, QStringLiteral("SJ_FLAG"));
    binder_->bind(CheckBox_SB, QStringLiteral("SB_FLAG"));
    PageControl1->addTab(TabSheetMember, QStringLiteral("VIP会员详细信息"));

    auto* remark = new QPlainTextEdit(PageControl1);
    remark->setObjectName(QStringLiteral("DBMemo_BZ"));
    binder_->bind(remark, QStringLiteral("BZ"));
    PageControl1->addTab(remark, QStringLiteral("备注信息"));
    auto* help = new QPlainTextEdit(QString::fromUtf8(kHelp), PageControl1);
    help->setReadOnly(true);
    PageControl1->addTab(help, QStringLiteral("操作方法"));
    PageControl1->setMaximumHeight(170);

    // The first signal covers moving to another row and the second covers edits within the row;
    // the birthday description has to follow both.
    connect(&query(), &Dataset::currentChanged, this, [this] { showBirthday(); });
    connect(&query(), &Dataset::rowChanged, this, [this] { showBirthday(); });
    // The detail pages go below the grid, which requires the grid's parent to be laid out by a
    // QVBoxLayout.
    auto* right = qobject_cast<QVBoxLayout*>(panel->DBGrid1->parentWidget()->layout());
    right->addWidget(PageControl1);
}

void TFormZL_WLDW::buildFooter() {
    QHBoxLayout* row = PartnerListWindow::addPagingFooter(this, *panel, paging_);
    QWidget* footer = row->parentWidget();
    CheckBox2 = new QCheckBox(QStringLiteral("显示合计"), footer);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox_More = new QCheckBox(QStringLiteral("显示更多属性"), footer);
    CheckBox_More->setObjectName(QStringLiteral("CheckBox_More"));
    row->addWidget(CheckBox2);
    row->addWidget(CheckBox_More);
    connect(CheckBox2, &QCheckBox::clicked, this,
            [this] { guarded(this, [this] { CheckBox2Click(); }); });
    connect(CheckBox_More, &QCheckBox::clicked, this, [this] { CheckBox_MoreClick(); });
}

// Order matters: RB1Click comes last because the list it leads to reads the page size, totals box,
// filter fields and administrator flag set up before it.
void TFormZL_WLDW::FormCreate() {
    Connection& db = TFormDM::Instance().MainConnection;
    DBGrid* grid = panel->DBGrid1;
    DMWindows::ApplyGridLayout(grid, objectName(), QString());
    editor().shortCodeWidth = PartnerRules::columnWidth(db, kTable, QStringLiteral("JP"));

    // Without a registered import function the button stays visible but disabled.
    tbImport->setEnabled(bool(ListImport()));
    paging_.size = PageSizeOf(kSection, PageSize3);
    Edit_PageSize->setText(QString::number(paging_.size));
    // With no settings object the totals start hidden and the extra pages start shown.
    CheckBox2->setChecked(IniDefault &&
                          IniDefault->readBool(kSection, QStringLiteral("ShowSum"), false));
    CheckBox_More->setChecked(!IniDefault ||
                              IniDefault->readBool(kSection, QStringLiteral("MoreProperty"), true));
    PageControl1->setVisible(CheckBox_More->isChecked());

    {
        // Filling the box would otherwise raise index changes and run the filter handler before
        // anything has been listed.
        const QSignalBlocker block(ComboBox_Filter);
        FillPartnerSearchFields(ComboBox_Filter, 0);
    }
    terms_ = PartnerRules::defaultMemberTerms();

    // Decided once per opening; the column lock here and the balance rules in prepareRow and
    // beforeCommit share this flag.
    isAdmin_ = IsAdministrator(LoginName);
    DMWindows::SetColumnsReadOnly(grid, PartnerRules::balanceFields().join(QLatin1Char(',')),
                                  !isAdmin_, isAdmin_ ? QColor(Qt::black) : QColor(Qt::gray));

    TFormDM::OpenDeptList(departments_, false, true, QString());
    DBLookupComboboxEh_LLBM->clear();
    for (departments_.first(); !departments_.eof(); departments_.next())
        DBLookupComboboxEh_LLBM->addItem(departments_.asString(QStringLiteral("MC")),
                                         departments_.asString(QStringLiteral("BM")));
    // The staff query takes the department from the combo's current item, so the departments must
    // have been added first.
    fillStaffList();

    for (int k = PartnerRules::Supplier; k <= PartnerRules::Customer; ++k)
        RB[k - 1]->setEnabled(PartnerRules::kindAllowed(k));
    // Checking the button in code raises no clicked signal, so the handler is called directly.
    RB[PartnerRules::firstKind() - 1]->setChecked(true);
    RB1Click();
}

// ShowSum and MoreProperty are written under the keys FormCreate reads. The two lookup datasets
// belong to this form and are closed before the host does its own closing.
void TFormZL_WLDW::FormClose() {
    if (IniDefault) {
        IniDefault->writeInteger(kSection, QStringLiteral("PageSize"), paging_.size);
        IniDefault->writeBool(kSection, QStringLiteral("ShowSum"), CheckBox2->isChecked());
        IniDefault->writeBool(kSection, QStringLiteral("MoreProperty"), CheckBox_More->isChecked());
    }
    departments_.close();
    staff_.close();
    MasterEditorHost::FormClose();
}

// Switches the form to the checked kind. kind_ keeps its old value until pending rows are settled,
// because the save right and the row rules still depend on it.
void TFormZL_WLDW::RB1Click() {
    int chosen = kind_;
    for (int i = 0; i < 4; ++i)
        if (RB[i]->isChecked())
            chosen = i + 1;
    if (chosen != kind_ && query().isOpen()) {
        // Pending rows of the kind being left are offered (or dropped) once, under its rights.
        panel->commitOpenEditor();
        const QString right = PartnerRules::saveRight(kind_);
        // A user without the save right is not asked at all; the pending rows are then dropped
        // below.
        if ((right.isEmpty() || !TFormDM::DenyOther(nullptr, right, false)) &&
            !editor().offerSave(this)) {
            // The rows that could not be saved stay, and so does their kind.
            RB[kind_ - 1]->setChecked(true);
            return;
        }
        // After this nothing is pending, so the offer in RefreshList does not ask about the same
        // rows again under the new kind.
        query().cancelUpdates();
    }
    kind_ = chosen;
    const QString caption = PartnerRules::kindCaption(kind_);
    // Suppliers and dealers use the company page; the other kinds use the member page.
    const bool company = kind_ == PartnerRules::Supplier || kind_ == PartnerRules::Dealer;
    const int companyPage = PageControl1->indexOf(TabSheetCompany);
    const int memberPage = PageControl1->indexOf(TabSheetMember);
    // Hiding a tab does not shift the indexes of the others, so both positions found above stay
    // valid.
    PageControl1->setTabVisible(companyPage, company);
    PageControl1->setTabVisible(memberPage, !company);
    PageControl1->setTabText(company ? companyPage : memberPage,
                             caption + QStringLiteral("详细信息"));
    PageControl1->setCurrentIndex(company ? companyPage : memberPage);
    // Customers share the member page, but the upgrade and double-points flags apply to members
    // alone.
    CheckBox_SJ->setVisible(kind_ == PartnerRules::Member);
    CheckBox_SB->setVisible(kind_ == PartnerRules::Member);
    // The old page number belongs to another list. RefreshList is not called here: it is reached
    // through tv_lbChange when the rebuilt tree selects a node.
    paging_.toFirst();
    rebuildTree();
}

void TFormZL_WLDW::rebuildTree() {
    BuildPartnerCategoryTree(panel->tv, PartnerRules::kindCaption(kind_) + QStringLiteral("类别"),
                             kind_, 1);
}

QString TFormZL_WLDW::selectedKey() const {
    const QString key = MasterEditorPanel::keyOf(panel->selectedNode());
    return key.isEmpty() ? kAll : key;
}

void TFormZL_WLDW::tv_lbChange() {
    // A change that leaves no node selected, as can happen while the tree is cleared, must not
    // start a query.
    if (!panel->selectedNode())
        return;
    paging_.toFirst();
    RefreshList();
}

void TFormZL_WLDW::tv_lbClick() {
    PartnerListWindow::categoryClicked(this, *panel, kind_, [this] { rebuildTree(); });
}

// Returns false and leaves the list alone when no node has this key. On success the click handler
// is called too, so selection by code acts like a click.
bool TFormZL_WLDW::selectCategory(const QString& key) {
    if (!selectPartnerCategoryNode(panel->tv, key))
        return false;
    tv_lbClick();
    return true;
}

// Loads one page for the current kind, category and filter. It first offers to save pending rows,
// and leaves the old list in place if that offer does not go through.
void TFormZL_WLDW::RefreshList() {
    panel->commitOpenEditor();
    const QString right = PartnerRules::saveRight(kind_);
    if ((right.isEmpty() || !TFormDM::DenyOther(nullptr, right, false)) &&
        !editor().offerSave(this))
        return;
    // A named local, so it stays in force until the function returns, through the query and the
    // refreshes after it.
    const PartnerListWindow::Refreshing refreshing(*panel);
    // Stored before the condition is built, and kept because the import defaults later file new
    // rows under the same key.
    editor().selectedKey = selectedKey();
    const QString condition = PartnerRules::listCondition(
        kind_, editor().selectedKey, ComboBox_Filter->currentText(), Edit_FilterContent->text());
    Dataset& rows = query();
    OpenPagedQuery(rows, kTable, QStringLiteral("BM"), QStringLiteral("*"), condition, paging_.size,
                   paging_.no, paging_.count, paging_.records);
    panel->hookDecimalText();
    paging_.showPage(rows);
    if (CheckBox2->isChecked())
        DMWindows::SetGridFooter(panel->DBGrid1, QStringLiteral("MC"),
                                 PartnerRules::balanceFields().join(QLatin1Char(',')));
    // Taken straight after loading, before anyone can edit, so the snapshot holds the balances as
    // read.
    takeSnapshot();
    rows.first();
    binder_->refresh();
    showBirthday();
    panel->syncGrid();
}

// Balances are stored by row bookmark, the same key that prepareRow and beforeCommit look them up
// with.
void TFormZL_WLDW::takeSnapshot() {
    PartnerListWindow::snapshot(query(), readBalances_, PartnerRules::balancesOf);
}

void TFormZL_WLDW::tbSaveClick() {
    // The right depends on the kind, which may have changed since the last save, so it is set
    // again each time.
    editor().guardRight = PartnerRules::saveRight(kind_);
    MasterEditorHost::tbSaveClick();
    // The row rules can alter values during a save, so the detail controls are filled again.
    binder_->refresh();
}

void TFormZL_WLDW::tbImportClick() {
    // importing_ is passed along because the afterInsert hook reads it to tell imported rows from
    // typed ones.
    PartnerListWindow::importList(this, *panel, query(), importing_, true);
}

void TFormZL_WLDW::tbJPClick() {
    Dataset& rows = query();
    if (!rows.isOpen() || rows.isEmpty())
        return;
    if (Prompt::instance().message(this, QStringLiteral("您确信要重新生成简拼吗？"),
                                   QStringLiteral("提示："),
                                   MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
        return;
    panel->commitOpenEditor();
    // The codes stay pending: the save writes them under its own rights.
    const int at = rows.bookmark();
    {
        const ControlsDisabled walk(rows);
        // Walks from the last row to the first, for example 3, 2, 1. The check on record 1 at the
        // end of the body stops the walk there without relying on a further prior().
        for (rows.last(); !rows.bof(); rows.prior()) {
            const QString code = editor().shortCode(rows.asString(QStringLiteral("MC")));
            // Rows whose short code is already right are left alone, so they do not become pending
            // changes.
            if (rows.asString(QStringLiteral("JP")) != code) {
                rows.setValue(QStringLiteral("JP"), code);
                rows.post();
            }
            if (rows.recNo() == 1)
                break;
        }
    }
    // The walk moved the cursor, so the row the user was on is made current again.
    rows.gotoBookmark(at);
    panel->syncGrid();
}

void TFormZL_WLDW::tbBLClick() {
    // Name and empty suffix must match those given to ApplyGridLayout in FormCreate, or the edited
    // layout would not be the one applied on opening.
    DMWindows::EditGridLayout(panel->DBGrid1, objectName(), QString());
}

void TFormZL_WLDW::fillStaffList() {
    TFormDM::OpenEmployeeList(staff_, DBLookupComboboxEh_LLBM->currentData().toString(), QString());
    DBLookupComboboxEh_LLR->clear();
    for (staff_.first(); !staff_.eof(); staff_.next())
        DBLookupComboboxEh_LLR->addItem(staff_.asString(QStringLiteral("MC")),
                                        staff_.asString(QStringLiteral("BM")));
    // Clearing the list also lost the selected item, so the binder shows the row's staff member
    // again from the new items.
    binder_->refresh();
}

void TFormZL_WLDW::DBLookupComboboxEh_LLBMKeyValueChanged() {
    fillStaffList();
}

void TFormZL_WLDW::spFirstClick() {
    paging_.toFirst();
    RefreshList();
}

void TFormZL_WLDW::spPriorClick() {
    paging_.toPrior();
    RefreshList();
}

void TFormZL_WLDW::spNextClick() {
    paging_.toNext();
    RefreshList();
}

void TFormZL_WLDW::spLastClick() {
    paging_.toLast();
    RefreshList();
}

void TFormZL_WLDW::Edit_PageSizeExit() {
    if (paging_.takeTypedSize())
        RefreshList();
}

void TFormZL_WLDW::ComboBox_FilterItemsChange() {
    // Clearing a non-empty text raises its change signal. With page size 0 this reloads the
    // unfiltered list at once; otherwise the rows stay until Enter is pressed.
    Edit_FilterContent->clear();
}

void TFormZL_WLDW::Edit_FilterContentChange() {
    // Filtering on each keystroke applies when the page size is 0. The open check ignores text
    // changes made before the first list exists.
    if (paging_.size != 0 || !query().isOpen())
        return;
    paging_.toFirst();
    RefreshList();
}

void TFormZL_WLDW::Edit_FilterContentKeyDown() {
    // With page size 0 the list already follows the typing, so Enter just moves to the next
    // control. In paged mode Enter is what applies the filter, starting from the first page.
    if (paging_.size == 0) {
        focusNextChild();
        return;
    }
    paging_.toFirst();
    RefreshList();
}

void TFormZL_WLDW::CheckBox2Click() {
    // The footer is set up while loading, so the whole list is reloaded, including the offer to
    // save.
    RefreshList();
}

void TFormZL_WLDW::CheckBox_MoreClick() {
    PageControl1->setVisible(CheckBox_More->isChecked());
}

// Returns true when the field was written. Text that cannot be read as a birthday brings a warning
// and leaves the stored value as it was.
bool TFormZL_WLDW::SQL_BM_WLDWSRSetText(const QString& text) {
    Dataset& rows = query();
    if (!rows.isOpen() || rows.isEmpty())
        return false;
    if (text.trimmed().isEmpty()) {
        // Blank input, including spaces alone, clears the birthday to null and is not treated as
        // an invalid date.
        rows.setValue(QStringLiteral("SR"), QVariant());
        return true;
    }
    const QString stored = MemberBirthday::normalise(text);
    if (stored.isEmpty()) {
        warnOwner(this, birthdayRefusal(text.trimmed()));
        return false;
    }
    rows.setValue(QStringLiteral("SR"), stored);
    return true;
}

void TFormZL_WLDW::showBirthday() {
    const Dataset& rows = query();
    // With no open query or no rows there is no current record to read, and the label is emptied
    // so that the previous partner's birthday does not linger.
    const bool has = rows.isOpen() && !rows.isEmpty();
    Label_SR->setText(
        has ? MemberBirthday::parse(rows.asString(QStringLiteral("SR"))).describe(ServerDate)
            : QString());
}
