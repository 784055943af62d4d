/*
 * Shows the balances owed to and by business partners, one page at a time, with the net balance
 * worked out per row. Radio buttons, search text and the pager all end in LoadPage, which builds
 * the filter, opens the page, fills the net column and then refreshes pager and footers. A
 * double-click opens the partner's ledger, and four buttons open the lists behind one kind of
 * balance. FormCreate has to run before the list is used, because it restores the page size,
 * applies the user's rights to the radio buttons and loads the first page.
 */
#include "reports/ui/JS103Form.h"

#include "platform/db/DatasetFields.h"
#include "platform/office/TCovExcel.h"
#include "platform/print/ReportDocument.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "platform/ui/qt/WaitCursor.h"
#include "reports/ui/JS106Form.h"
#include "reports/ui/JS301Form.h"
#include "reports/ui/QueryControls.h"
#include "shell/business/BLL_1.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/BLL_1Windows.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/PrintFormatDesign.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <memory>

namespace {

// FormCreate reads the page size from this section and FormClose writes it back, so both must use
// the same name.
const QString kSection = QStringLiteral("FormJS103");

} // namespace

TFormJS103::TFormJS103(QWidget* owner)
    : MdiChildForm(owner), SQL_ZB(&TFormDM::Instance().MainConnection) {
    setObjectName(QStringLiteral("FormJS103"));
    setWindowTitle(QStringLiteral("应收应付账款明细表"));
    setKeyPreview(true);
    auto* root = new QVBoxLayout(this);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* filter = new QHBoxLayout(panel);
    filter->setContentsMargins(0, 0, 0, 0);
    // Builds one box of radio buttons and stores each through its pointer. The ninth character of
    // the name must be the group's digit, as it goes into the object names: "GroupBox2" gives '2'
    // - '0' = 2, so its buttons become RB20, RB21 and so on.
    const auto group = [this, filter](const char* name, const QString& title,
                                      const QList<QPair<QRadioButton**, const char*>>& items) {
        auto* box = new QGroupBox(title, this);
        box->setObjectName(QLatin1String(name));
        auto* row = new QHBoxLayout(box);
        auto* buttons = new QButtonGroup(box);
        int n = 0;
        for (const auto& [button, caption] : items) {
            *button = new QRadioButton(QString::fromUtf8(caption), box);
            (*button)->setObjectName(QStringLiteral("RB%1%2").arg(name[8] - '0').arg(n));
            buttons->addButton(*button, n++);
            row->addWidget(*button);
        }
        // idClicked answers clicks but not setChecked, so preselecting a button here or in
        // FormCreate does not load a page.
        connect(buttons, &QButtonGroup::idClicked, this, [this](int) { RB10Click(); });
        filter->addWidget(box);
    };
    group("GroupBox1", QStringLiteral("单位类型"),
          {{&RB10, "全部"},
           {&RB11, "供货商"},
           {&RB12, "经销商"},
           {&RB13, "VIP会员"},
           {&RB14, "普通客户"}});
    group("GroupBox2", QStringLiteral("欠款类型"),
          {{&RB20, "全部"}, {&RB21, "我欠对方"}, {&RB22, "对方欠我"}, {&RB23, "互不欠款"}});
    // Only the debt type is preselected here; the partner type waits for FormCreate, which knows
    // what the user may see.
    RB20->setChecked(true);
    filter->addWidget(new QLabel(QStringLiteral("过滤："), this));
    ComboBox_FilterItems = new QComboBox(this);
    ComboBox_FilterItems->setObjectName(QStringLiteral("ComboBox_FilterItems"));
    filter->addWidget(ComboBox_FilterItems);
    Edit_FilterContent = new QLineEdit(this);
    Edit_FilterContent->setObjectName(QStringLiteral("Edit_FilterContent"));
    Edit_FilterContent->setMinimumWidth(140);
    filter->addWidget(Edit_FilterContent);
    const struct {
        QPushButton** button;
        const char* name;
        const char* caption;
        PartnerOpenItems::Balance balance;
    } items[] = {{&BitBtn1, "BitBtn1", "(&1)应收账款分析", PartnerOpenItems::Receivable},
                 {&BitBtn2, "BitBtn2", "(&2)应付账款分析", PartnerOpenItems::Payable},
                 {&BitBtn3, "BitBtn3", "(&3)预收账款分析", PartnerOpenItems::AdvanceReceived},
                 {&BitBtn4, "BitBtn4", "(&4)预付账款分析", PartnerOpenItems::AdvancePaid}};
    for (const auto& b : items) {
        *b.button = new QPushButton(QString::fromUtf8(b.caption), this);
        (*b.button)->setObjectName(QLatin1String(b.name));
        (*b.button)->setAutoDefault(false);
        // The lambda outlives the items array, so it captures its own copy of the balance.
        const PartnerOpenItems::Balance balance = b.balance;
        connect(*b.button, &QPushButton::clicked, this, [this, balance] { openItems(balance); });
        filter->addWidget(*b.button);
    }
    filter->addStretch();
    root->addWidget(panel);

    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setToolTip(QStringLiteral("双击 － 应收应付账款分析"));
    DBGridEh1->setDataset(&SQL_ZB);
    // Marks a negative net balance red, but only while the debt type is "全部"; with another type
    // chosen no cell is coloured. The sign comes from WLYE because HJYE holds text made for
    // display. The row is checked against the record count, as the grid may ask for a row the
    // dataset no longer has.
    DBGridEh1->cellColor = [this](int row, int column) {
        if (!RB20->isChecked() || !SQL_ZB.isOpen() || row >= SQL_ZB.recordCount() ||
            DBGridEh1->column(column).fieldName != QLatin1String("HJYE"))
            return QColor();
        return SQL_ZB.valueAt(row, QStringLiteral("WLYE")).toDouble() < 0 ? QColor(Qt::red)
                                                                          : QColor();
    };
    root->addWidget(DBGridEh1, 1);

    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("Panel_Footer"));
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    paging.addControls(footer, row);
    paging.info->setObjectName(QStringLiteral("lbPageTotal"));
    paging.info->setText(QStringLiteral("第?页 共?页 记录总数：?"));
    paging.info->setToolTip(
        QStringLiteral("合计：输入过滤内容时为本页之和，翻页或改变每页行数时为全部往来单位之和"));
    row->addStretch();
    QueryControls::AddTool(this, row, "tbDC", "导出[&O]", &TFormJS103::tbDCClick);
    QueryControls::AddTool(this, row, "tbPrint", "打印[&P]", &TFormJS103::tbPrintClick);
    QueryControls::AddTool(this, row, "tbPrintFormat", "格式[&G]", &TFormJS103::tbPrintFormatClick);
    QueryControls::AddTool(this, row, "tbExit", "退出[&E]", &TFormJS103::tbExitClick);
    root->addWidget(footer);

    connect(paging.first, &QPushButton::clicked, this, &TFormJS103::spFirstClick);
    connect(paging.prior, &QPushButton::clicked, this, &TFormJS103::spPriorClick);
    connect(paging.next, &QPushButton::clicked, this, &TFormJS103::spNextClick);
    connect(paging.last, &QPushButton::clicked, this, &TFormJS103::spLastClick);
    connect(paging.sizeEdit, &QLineEdit::editingFinished, this, &TFormJS103::Edit_PageSizeExit);
    // textChanged fires on each edit of the text, so the list is queried again with every
    // keystroke.
    connect(Edit_FilterContent, &QLineEdit::textChanged, this,
            &TFormJS103::Edit_FilterContentChange);
    connect(ComboBox_FilterItems, &QComboBox::currentIndexChanged, this,
            &TFormJS103::ComboBox_FilterItemsChange);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TFormJS103::DBGridEh1DblClick);
    resize(1100, 640);
}

TFormJS103::~TFormJS103() {
    // The grid is a child widget and is destroyed after this class's own members. Its colour
    // callback reads SQL_ZB, so it is removed while that dataset still exists.
    DBGridEh1->cellColor = nullptr;
}

void TFormJS103::FormCreate() {
    // A missing ini object or a negative stored value gives 0.
    paging.size =
        IniDefault ? std::max(0, IniDefault->readInteger(kSection, QStringLiteral("PageSize"), 0))
                   : 0;
    paging.sizeEdit->setText(QString::number(paging.size));
    {
        // Filling the list would otherwise run ComboBox_FilterItemsChange before the form is set
        // up.
        const QSignalBlocker block(ComboBox_FilterItems);
        ComboBox_FilterItems->addItems(PartnerSearchFields(0));
        ComboBox_FilterItems->setCurrentIndex(0);
    }
    resolveFormat();
    // Disabling a button does more than block clicks: LoadPage reads the enabled state of RB11 and
    // RB12 as the right to see suppliers, and dealers and members.
    if (TFormDM::DenyOther(this, QStringLiteral("SEE_GHS"), false))
        RB11->setEnabled(false);
    if (TFormDM::DenyOther(this, QStringLiteral("HY_SEE"), false)) {
        RB12->setEnabled(false);
        RB13->setEnabled(false);
    }
    // Starts on the first permitted type of the three. With suppliers denied that is RB13; with
    // members denied as well it is RB14, which no check above disables.
    for (QRadioButton* b : {RB11, RB13, RB14})
        if (b->isEnabled()) {
            b->setChecked(true);
            break;
        }
    // setChecked emitted no click, so the first page has to be loaded explicitly.
    RB10Click();
}

void TFormJS103::FormClose() {
    if (IniDefault)
        IniDefault->writeInteger(kSection, QStringLiteral("PageSize"), paging.size);
    SQL_ZB.close();
}

// Everything is reset first, so no part of an earlier format survives. An empty reportFile is what
// tbPrintClick takes as a sign to print the plain table, and the catch clears it again in case the
// call had set it before failing.
void TFormJS103::resolveFormat() {
    reportFile.clear();
    reportPreview = true;
    report = ReportLayout();
    try {
        TFormDM::ResolveReportFormat(reportFile, reportPreview, QStringLiteral("JS103"), report);
    } catch (const DbError& e) {
        reportFile.clear();
        Prompt::instance().warn(e.text());
    }
}

// Falls back to All, so RB20 needs no test of its own.
PartnerBalanceList::Balance TFormJS103::balanceChoice() const {
    if (RB21->isChecked())
        return PartnerBalanceList::WeOwe;
    if (RB22->isChecked())
        return PartnerBalanceList::TheyOwe;
    if (RB23->isChecked())
        return PartnerBalanceList::Even;
    return PartnerBalanceList::All;
}

// Loads the page that paging.no points at; callers move the pager first. The flag is passed on to
// openPage and selects how the footer totals are formed, as the tooltip on the page label
// describes.
void TFormJS103::LoadPage(bool allTotals) {
    PartnerBalanceList::Filter f;
    // The position in this list becomes f.kind, so reordering it would change which partners a
    // button selects: RB13 must stay at index 3.
    const QList<QRadioButton*> kinds{RB10, RB11, RB12, RB13, RB14};
    for (int i = 0; i < kinds.size(); ++i)
        if (kinds[i]->isChecked())
            f.kind = i;
    // These rights go into the filter whichever type is checked, so they also apply under "全部".
    f.suppliers = RB11->isEnabled();
    f.dealersMembers = RB12->isEnabled();
    f.balance = balanceChoice();
    f.searchCaption = ComboBox_FilterItems->currentText();
    f.searchText = Edit_FilterContent->text();
    // The message is kept until the wait cursor is gone and the controls are refreshed, and only
    // then shown.
    QString failure;
    {
        WaitCursor wait;
        try {
            QVariantList binds;
            const QString where =
                PartnerBalanceList::condition(SQL_ZB.connection()->dialect(), f, binds);
            // If this throws, totals_ keeps the values of the previous load.
            totals_ = PartnerBalanceList::openPage(SQL_ZB, where, binds, paging.size, paging.no,
                                                   paging.count, paging.records, allTotals);
            DatasetFields& fields = DatasetFields::of(SQL_ZB);
            for (const char* money : {"YUSYE", "YUFYE", "YINSYE", "YINFYE", "XYJE"})
                if (FieldDef* def = fields.field(QLatin1String(money)))
                    def->displayFormat = QStringLiteral("0.00");
            // HJYE is added here and filled from the signed balance WLYE; the wording depends on
            // the chosen debt type.
            SQL_ZB.addField(QStringLiteral("HJYE"));
            const int net = SQL_ZB.fieldIndex(QStringLiteral("HJYE"));
            const PartnerBalanceList::Balance choice = balanceChoice();
            // Keeps the grid from following each of the row edits in the loop.
            ControlsDisabled frozen(SQL_ZB);
            for (int r = 0; r < SQL_ZB.recordCount(); ++r) {
                SQL_ZB.setValueAt(
                    r, net,
                    PartnerBalanceList::netText(
                        SQL_ZB.valueAt(r, QStringLiteral("WLYE")).toDouble(), choice));
                // Finishes the edit of this row before the loop writes to the next.
                SQL_ZB.post();
            }
            SQL_ZB.first();
        } catch (const DbError& e) {
            failure = e.text();
        }
    }
    // Runs after a failed load too, so the pager and grid are rebuilt from whatever state the
    // dataset is in.
    paging.showPage(SQL_ZB);
    showFooters();
    if (!failure.isEmpty())
        Prompt::instance().warn(failure);
}

// Rebuilds all columns on each load, so a column property set elsewhere would not last beyond the
// next page. Lasting changes belong in the table below or after the loop.
void TFormJS103::showFooters() {
    struct Column {
        const char* field;
        const char* title;
        int width;
    };
    static const Column columns[] = {
        {"BM", "编码", 100},
        {"MC", "名称", 200},
        {"DZ", "地址", 200},
        {"DH", "电话", 100},
        {"SJ", "手机", 100},
        {"YUSYE", "往来余额|预收账款", 90},
        {"YUFYE", "往来余额|预付账款", 90},
        {"YINSYE", "往来余额|应收账款", 90},
        {"YINFYE", "往来余额|应付账款", 90},
        {"HJYE", "往来余额|合计", 104},
        {"XYTS", "信用天数", 64},
        {"XYJE", "信用金额", 80},
    };
    const auto money = [](double v) { return TFormDM::FormatNumber(12, 2, false, v); };
    DBGridEh1->beginUpdate();
    DBGridEh1->clearColumns();
    for (const Column& c : columns) {
        const int i =
            DBGridEh1->addColumn(QLatin1String(c.field), QString::fromUtf8(c.title), c.width);
        DBGridEh1->column(i).readOnly = true;
        DBGridEh1->column(i).footer = DBGridColumn::Footer::Text;
    }
    // The index is used unchecked, so the field must be one of the columns added above.
    const auto footer = [this](const char* field, const QString& text) {
        DBGridEh1->column(DBGridEh1->indexOfField(QLatin1String(field))).footerText = text;
    };
    footer("MC", QStringLiteral("合 计"));
    footer("YUSYE", money(totals_.YUSYE));
    footer("YUFYE", money(totals_.YUFYE));
    footer("YINSYE", money(totals_.YINSYE));
    footer("YINFYE", money(totals_.YINFYE));
    // Uses the same debt type as the rows, so footer and cells are worded for the same choice.
    footer("HJYE", PartnerBalanceList::netFooter(totals_.WLYE, balanceChoice()));
    DBGridColumn& net = DBGridEh1->column(DBGridEh1->indexOfField(QStringLiteral("HJYE")));
    net.titleAlignment = Qt::AlignCenter;
    net.alignment = Qt::AlignRight | Qt::AlignVCenter;
    DBGridColumn& days = DBGridEh1->column(DBGridEh1->indexOfField(QStringLiteral("XYTS")));
    days.alignment = Qt::AlignCenter;
    DBGridEh1->setFooterRowCount(1);
    DBGridEh1->setSumListActive(true);
    DBGridEh1->endUpdate();
}

// Handles a click on any button of either group. It returns to the first page because the old page
// number may lie beyond the end of the new result.
void TFormJS103::RB10Click() {
    paging.toFirst();
    LoadPage(false);
}

void TFormJS103::Edit_FilterContentChange() {
    paging.toFirst();
    LoadPage(false);
}

// Clearing emits textChanged only if there was text, and that signal does the reload. With an
// empty search box, switching the field loads nothing.
void TFormJS103::ComboBox_FilterItemsChange() {
    Edit_FilterContent->clear();
}

// A negative entry such as -5 becomes 0, and the box is rewritten to show the size in force.
// Writing it back does not emit editingFinished, so the handler does not call itself.
void TFormJS103::Edit_PageSizeExit() {
    paging.size = std::max(0, TFormDM::StrToIntOrZero(paging.sizeEdit->text()));
    paging.sizeEdit->setText(QString::number(paging.size));
    paging.toFirst();
    LoadPage(true);
}

// Moving through pages keeps the filter and asks for the overall totals, as do the three handlers
// below.
void TFormJS103::spFirstClick() {
    paging.toFirst();
    LoadPage(true);
}

void TFormJS103::spPriorClick() {
    paging.toPrior();
    LoadPage(true);
}

void TFormJS103::spNextClick() {
    paging.toNext();
    LoadPage(true);
}

void TFormJS103::spLastClick() {
    paging.toLast();
    LoadPage(true);
}

void TFormJS103::DBGridEh1DblClick() {
    if (!SQL_ZB.isOpen() || SQL_ZB.isEmpty())
        return;
    const QString code = SQL_ZB.asString(QStringLiteral("BM"));
    const QString name = SQL_ZB.asString(QStringLiteral("MC"));
    if (code.isEmpty())
        return;
    FormRegistry& registry = FormRegistry::instance();
    const QString item = QStringLiteral("JS_YSYFKFXB");
    // Must be read before openChild, after which the ledger is live in either case.
    const bool wasOpen = registry.liveChild(item) != nullptr;
    auto* ledger = qobject_cast<TFormJS106*>(registry.openChild(item, parentWidget()));
    if (!ledger)
        return;
    // A new ledger starts on this month; an open one keeps its dates.
    if (!wasOpen)
        DMWindows::ApplyPeriod(QStringLiteral("本月"), ledger->DateTimePicker1,
                               ledger->DateTimePicker2);
    // Lets pending events of the opened ledger run before the partner is filled in.
    QApplication::processEvents();
    {
        // Keeps the ledger from reacting to the new code as if it had been typed; name and query
        // follow explicitly below.
        const QSignalBlocker block(ledger->Edit_WLDW);
        ledger->Edit_WLDW->setText(code);
    }
    ledger->stWLDW->setText(name);
    ledger->tbHZClick();
}

// Opens the window that matches the balance for the current row's partner, and does nothing
// without a row or a partner code.
void TFormJS103::openItems(PartnerOpenItems::Balance balance) {
    if (!SQL_ZB.isOpen() || SQL_ZB.isEmpty())
        return;
    const QString code = SQL_ZB.asString(QStringLiteral("BM"));
    if (code.isEmpty())
        return;
    const QString name = SQL_ZB.asString(QStringLiteral("MC"));
    // Owns the window, so it is destroyed when this method ends, after the modal run has returned.
    std::unique_ptr<TPartnerItemsForm> window;
    switch (balance) {
    case PartnerOpenItems::Receivable:
        window.reset(TFormJS301::CreateForPartner(this, name, code));
        break;
    case PartnerOpenItems::Payable:
        window.reset(TFormJS302::CreateForPartner(this, name, code));
        break;
    case PartnerOpenItems::AdvanceReceived:
        window.reset(TFormJS303::CreateForPartner(this, name, code));
        break;
    case PartnerOpenItems::AdvancePaid:
        window.reset(TFormJS304::CreateForPartner(this, name, code));
        break;
    }
    Prompt::instance().runModal(window.get());
}

void TFormJS103::tbDCClick() {
    // Unlike the double-click, an open list without rows is still accepted here.
    if (!SQL_ZB.isOpen())
        return;
    QueryControls::ExportTable(DBGridEh1, windowTitle());
}

void TFormJS103::tbPrintClick() {
    if (!SQL_ZB.isOpen())
        return;
    // Without a resolved format the dataset is printed as a plain table, so printing works even
    // after resolveFormat has failed.
    if (reportFile.isEmpty()) {
        DMWindows::PrintDataSetTable(windowTitle(), QString(), QString(), SQL_ZB, 9, true, 0, 0);
        return;
    }
    ReportData data;
    data.addDataset(QStringLiteral("SQL_ZB"), &SQL_ZB);
    // The completion message appears only after a successful direct print; with the preview on it
    // is left out.
    if (PrintBillReport(this, report, data, reportPreview, windowTitle()) && !reportPreview)
        MsgBox(this, QStringLiteral("打印完成！"), PromptCaption::kTip,
               MB::OK | MB::ICONINFORMATION);
}

void TFormJS103::tbPrintFormatClick() {
    DMWindows::EditPrintFormat(QStringLiteral("BB"), QStringLiteral("JS103"));
    // The format is cached in reportFile and report, so it is read again after editing; otherwise
    // the next print would still use the old one.
    resolveFormat();
}
