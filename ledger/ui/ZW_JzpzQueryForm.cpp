/*
 * Lists vouchers by date range, voucher word and audit state, and opens, exports or prints what
 * was found. Nothing is queried until the user asks for the list; creating the form only sets the
 * dates, fills the period box and loads the print format. Opening, exporting and printing work on
 * the result in SQL_ZB and do nothing while it is closed. Printing uses the list only for the
 * voucher numbers and loads each voucher by itself.
 */
#include "ledger/ui/ZW_JzpzQueryForm.h"

#include "ledger/ui/VoucherCells.h"
#include "ledger/vouchers/AccountingVoucher.h"
#include "ledger/vouchers/VoucherList.h"
#include "masterdata/ui/GridTools.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/ChildHandlers.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/BillReport.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/OpenDJForm.h"
#include "shell/ui/PrintFormatDesign.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

using PromptCaption::kTip;
// One key for the print format, its editor and the DenyBill check, so the three keep to the same
// kind of document.
const QString kKind = QStringLiteral("JZPZ");

} // namespace

// Only builds the controls; the dates and the period entries are filled in by FormCreate.
TFormZW_JzpzQuery::TFormZW_JzpzQuery(QWidget* owner)
    : MdiChildForm(owner), SQL_ZB(&TFormDM::Instance().MainConnection) {
    setObjectName(QStringLiteral("FormZW_JzpzQuery"));
    setWindowTitle(QStringLiteral("凭证查询"));
    auto* root = new QVBoxLayout(this);

    auto* tools = new QHBoxLayout;
    // The handlers run guarded: a database error is shown, never thrown on.
    auto button = [this, tools](const char* name, const QString& caption,
                                void (TFormZW_JzpzQuery::*fn)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        // fn is copied into the slot, because the helper's parameter no longer exists when the
        // button is clicked.
        connect(b, &QPushButton::clicked, this, [this, fn] { guarded([&] { (this->*fn)(); }); });
        tools->addWidget(b);
    };
    button("tbHZ", QStringLiteral("汇总[&H]"), &TFormZW_JzpzQuery::tbHZClick);
    button("tbDC", QStringLiteral("导出[&O]"), &TFormZW_JzpzQuery::tbDCClick);
    button("tbPrint", QStringLiteral("打印[&P]"), &TFormZW_JzpzQuery::tbPrintClick);
    button("tbFormat", QStringLiteral("格式[&G]"), &TFormZW_JzpzQuery::tbFormatClick);
    auto* exit = new QPushButton(QStringLiteral("退出[&E]"), this);
    exit->setObjectName(QStringLiteral("tbExit"));
    exit->setAutoDefault(false);
    // Connected by hand because close() returns a bool and so does not fit the member pointer type
    // the helper takes.
    connect(exit, &QPushButton::clicked, this, [this] { close(); });
    tools->addWidget(exit);
    tools->addStretch();
    root->addLayout(tools);

    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("日期范围："), this));
    dtFrom = new QDateEdit(this);
    dtFrom->setObjectName(QStringLiteral("dtFrom"));
    dtTo = new QDateEdit(this);
    dtTo->setObjectName(QStringLiteral("dtTo"));
    for (QDateEdit* d : {dtFrom, dtTo}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    filter->addWidget(dtFrom);
    filter->addWidget(new QLabel(QStringLiteral("至"), this));
    filter->addWidget(dtTo);
    ComboBox_Period = new QComboBox(this);
    ComboBox_Period->setObjectName(QStringLiteral("ComboBox_Period"));
    // activated is sent only for a choice made by the user, so filling the box in FormCreate does
    // not overwrite the dates.
    connect(ComboBox_Period, &QComboBox::activated, this,
            [this] { DMWindows::ApplyPeriod(ComboBox_Period->currentText(), dtFrom, dtTo); });
    filter->addWidget(ComboBox_Period);
    filter->addWidget(new QLabel(QStringLiteral("凭证字："), this));
    ComboBox_PZZ = new QComboBox(this);
    ComboBox_PZZ->setObjectName(QStringLiteral("ComboBox_PZZ"));
    ComboBox_PZZ->setEditable(true);
    ComboBox_PZZ->setMinimumContentsLength(4);
    // The blank entry comes first and is therefore current at the start, so the query gets an
    // empty word until the user picks or types one.
    ComboBox_PZZ->addItems({QString(), QStringLiteral("记"), QStringLiteral("收"),
                            QStringLiteral("付"), QStringLiteral("转")});
    filter->addWidget(ComboBox_PZZ);
    auto* state = new QGroupBox(QStringLiteral("凭证状态"), this);
    state->setObjectName(QStringLiteral("RadioGroup_SH"));
    auto* states = new QHBoxLayout(state);
    // The three buttons share the group box as parent, which is what makes them exclude one
    // another.
    rbAll = new QRadioButton(QStringLiteral("全部"), state);
    rbAudited = new QRadioButton(QStringLiteral("已审核"), state);
    rbUnaudited = new QRadioButton(QStringLiteral("未审核"), state);
    for (QRadioButton* r : {rbAll, rbAudited, rbUnaudited})
        states->addWidget(r);
    rbAll->setChecked(true);
    filter->addWidget(state);
    filter->addStretch();
    root->addLayout(filter);

    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setToolTip(QStringLiteral("双击 － 打开原始单据"));
    DBGridEh1->setDataset(&SQL_ZB);
    DBGridEh1->beginUpdate();
    DBGridEh1->addColumn(QStringLiteral("ID"), QStringLiteral("凭证编号"), 150);
    DBGridEh1->column(DBGridEh1->addColumn(QStringLiteral("RQ"), QStringLiteral("编制日期"), 80))
        .displayFormat = QStringLiteral("YYYY/MM/DD");
    DBGridEh1->addColumn(QStringLiteral("PZZ"), QStringLiteral("凭证字"), 50);
    DBGridEh1->addColumn(QStringLiteral("FJS"), QStringLiteral("附件数量"), 60);
    DBGridEh1->addColumn(QStringLiteral("ZDR"), QStringLiteral("制单人"), 70);
    DBGridEh1->addColumn(QStringLiteral("SHR"), QStringLiteral("审核人"), 70);
    DBGridEh1->addColumn(QStringLiteral("DJMC"), QStringLiteral("原始单据|类型"), 100);
    DBGridEh1->addColumn(QStringLiteral("DJID"), QStringLiteral("原始单据|编号"), 130);
    DBGridEh1->column(DBGridEh1->addColumn(QStringLiteral("SH"), QStringLiteral("审核"), 40))
        .checkBox = true;
    DBGridEh1->endUpdate();
    // Column 0 is the voucher number. eventFilter tests for the same position, so the number has
    // to stay the first column.
    DBGridEh1->setItemDelegateForColumn(
        0, new CellButtonDelegate(DBGridEh1, [this] { guarded([this] { OpenVoucher(); }); }));
    DBGridEh1->viewport()->installEventFilter(this);
    root->addWidget(DBGridEh1, 1);
}

bool TFormZW_JzpzQuery::eventFilter(QObject* watched, QEvent* event) {
    // A double click on a row opens its source document; on the number's button it is the
    // button's second click.
    if (event->type() == QEvent::MouseButtonDblClick && watched == DBGridEh1->viewport()) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        const QModelIndex cell = DBGridEh1->indexAt(at);
        if (!cell.isValid())
            return true;
        // Makes the clicked row current first, because DBGridEh1DblClick reads the source document
        // from the dataset's current record.
        DBGridEh1->setCurrentIndex(cell);
        // The first click on the button has already opened the voucher, so the second must not
        // open the source document too. A double click on the number beside the button counts as
        // one on the row.
        if (cell.column() != 0 ||
            !CellButtonDelegate::buttonRect(DBGridEh1->visualRect(cell)).contains(at))
            guarded([this] { DBGridEh1DblClick(); });
        return true;
    }
    return MdiChildForm::eventFilter(watched, event);
}

// SQL_ZB is a member and is destroyed before the base class deletes the grid attached to it, so
// the children are disconnected while it still exists.
TFormZW_JzpzQuery::~TFormZW_JzpzQuery() {
    DisconnectChildren(this);
}

void TFormZW_JzpzQuery::guarded(const std::function<void()>& fn) {
    runGuarded(this, fn);
}

void TFormZW_JzpzQuery::FormCreate() {
    // Both ends start on the server's date, so an unchanged filter covers a single day.
    dtFrom->setDate(ServerDate);
    dtTo->setDate(ServerDate);
    DMWindows::FillPeriodCombo(ComboBox_Period);
    loadPrintFormat();
}

void TFormZW_JzpzQuery::FormClose() {
    // Once closed, the commands that need the list return without doing anything until it is
    // queried again.
    SQL_ZB.close();
}

void TFormZW_JzpzQuery::loadPrintFormat() {
    // Reset before loading: if LoadBillFormat throws, the assignment is skipped and the flag stays
    // false, which makes tbPrintClick return at once instead of printing with a half-read layout.
    printFormatLoaded = false;
    guarded([this] { printFormatLoaded = LoadBillFormat(kKind, printLayout_, previewFormat); });
}

void TFormZW_JzpzQuery::tbHZClick() {
    // All is the fallback when neither of the other two buttons is checked, so rbAll itself is not
    // asked.
    const VoucherList::AuditState state = rbAudited->isChecked() ? VoucherList::AuditState::Audited
                                          : rbUnaudited->isChecked()
                                              ? VoucherList::AuditState::Unaudited
                                              : VoucherList::AuditState::All;
    // The box is editable, so the typed word is trimmed: "记 " is searched as "记".
    VoucherList::open(TFormDM::Instance().MainConnection, SQL_ZB, dtFrom->date(), dtTo->date(),
                      ComboBox_PZZ->currentText().trimmed(), state);
}

void TFormZW_JzpzQuery::OpenVoucher() {
    if (!SQL_ZB.isOpen() || SQL_ZB.isEmpty())
        return;
    OpenBill(QStringLiteral("记帐凭证"), SQL_ZB.asString(QStringLiteral("ID")));
}

void TFormZW_JzpzQuery::DBGridEh1DblClick() {
    if (!SQL_ZB.isOpen() || SQL_ZB.isEmpty())
        return;
    const QString name = SQL_ZB.asString(QStringLiteral("DJMC"));
    const QString id = SQL_ZB.asString(QStringLiteral("DJID"));
    // A voucher that names no source document has nothing to open, and the double click then
    // passes without a message.
    if (name.isEmpty() || id.isEmpty())
        return;
    OpenBill(name, id);
}

void TFormZW_JzpzQuery::tbDCClick() {
    // Only an open dataset is required, so a query that found nothing can still be exported.
    if (!SQL_ZB.isOpen())
        return;
    DMWindows::ExportToExcel(DBGridEh1, QStringLiteral("记帐凭证清单"), QStringLiteral("黑体"), 18);
}

void TFormZW_JzpzQuery::tbFormatClick() {
    DMWindows::EditPrintFormat(QStringLiteral("DJ"), kKind);
    // Read again after the editor returns, so the next print uses the stored format and not the
    // one loaded when the form was created.
    loadPrintFormat();
}

bool TFormZW_JzpzQuery::printCurrent() {
    // A separate voucher object is loaded by number, which leaves the list and its cursor
    // untouched. A false result, from the load or from the printing, ends the run in tbPrintClick.
    AccountingVoucher voucher(TFormDM::Instance().MainConnection);
    if (!voucher.load(SQL_ZB.asString(QStringLiteral("ID"))))
        return false;
    const QString title = QStringLiteral("记帐凭证");
    // Built from pointers to the voucher's datasets, so voucher has to live until PrintBillReport
    // has returned.
    const ReportData data =
        BillReportData(&voucher.SQL_ZB, &voucher.SQL_MX, title, voucher.debitTotal());
    return PrintBillReport(this, printLayout_, data, previewFormat, title);
}

void TFormZW_JzpzQuery::tbPrintClick() {
    // DenyBill stands last in the chain, so the right to print is asked about only when there is a
    // format and a voucher to print.
    if (!printFormatLoaded || !SQL_ZB.isOpen() || SQL_ZB.isEmpty() ||
        TFormDM::DenyBill(kKind, QStringLiteral("Print")))
        return;
    int printed = 0;
    // Runs from the current record to the end of the list: with the cursor on record 3 of 5 it
    // prints 3, then offers 4 and 5 one at a time. Vouchers above the cursor are not printed.
    for (int row = SQL_ZB.recNo(); row <= SQL_ZB.recordCount(); ++row) {
        // The question comes before the cursor moves, so answering no leaves the list on the
        // voucher printed last. The first voucher is already current and needs neither the
        // question nor the move.
        if (printed > 0) {
            if (MsgBox(this, QStringLiteral("继续打印下一张凭证吗?"), kTip,
                       MB::YESNO | MB::ICONQUESTION) != ID::YES)
                return;
            SQL_ZB.setRecNo(row);
        }
        if (!printCurrent())
            return;
        ++printed;
    }
    // Reached only when the loop got to the end of the list; a refusal or a failed print has
    // returned before. A single voucher gets no closing message.
    if (printed > 1)
        MsgBox(this, QStringLiteral("打印完成！"), kTip, MB::OK | MB::ICONINFORMATION);
}
