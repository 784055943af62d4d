/*
 * Sums the transfers between departments over a date range and shows, prints and exports the
 * result. The constructor builds the controls and binds the grid to ClientDataSet1; FormCreate
 * then fills the lists, opens the result table and takes the grid's columns from it. tbHZClick
 * turns the boxes into a filter, has TransferSummary compute the rows and refills ClientDataSet1,
 * which printing, export and the double click all read. Database errors end in a warning, so the
 * window stays open.
 */
#include "inventory/ui/Kc109Form.h"

#include "inventory/TransferSummary.h"
#include "platform/office/TCovExcel.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/PrintFormatDesign.h"
#include "shell/ui/ToolButtons.h"
#include "trade/ui/BillChoosers.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

using PromptCaption::kTip;
const QString kReport = QStringLiteral("KC109");

// Qt keeps override cursors on a stack, so each object has to restore exactly the one it set. The
// destructor does that on a return and on an exception alike.
struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

QDateEdit* dateBox(QWidget* parent, const char* name) {
    auto* d = new QDateEdit(parent);
    d->setObjectName(QLatin1String(name));
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

QComboBox* comboBox(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

// Shows MC and keeps BM as the item's data for codeOf. At the end the row coded "%" is selected;
// without such a row findData gives -1 and nothing is selected, which codeOf reads as "%" again.
void fillCombo(QComboBox* combo, const Dataset& rows) {
    combo->clear();
    for (int r = 0; r < rows.recordCount(); ++r)
        combo->addItem(rows.valueAt(r, "MC").toString(), rows.valueAt(r, "BM"));
    combo->setCurrentIndex(combo->findData(QStringLiteral("%")));
}

QString codeOf(const QComboBox* combo) {
    return combo->currentIndex() < 0 ? QStringLiteral("%") : combo->currentData().toString();
}

} // namespace

TFormKc109::TFormKc109(QWidget* owner)
    : MdiChildForm(owner), ClientDataSet1(&TFormDM::Instance().MainConnection),
      outDepts(&TFormDM::Instance().MainConnection), inDepts(&TFormDM::Instance().MainConnection),
      categories(&TFormDM::Instance().MainConnection) {
    setObjectName(QStringLiteral("FormKc109"));
    setWindowTitle(QStringLiteral("调拨商品明细表"));
    setKeyPreview(true);
    auto* root = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    addToolButtons<TFormKc109>(this, tools,
                               {{"tbHZ", "汇总[&H]", &TFormKc109::tbHZClick},
                                {"tbDC", "导出[&O]", &TFormKc109::tbDCClick},
                                {"tbPrint", "打印[&P]", &TFormKc109::tbPrintClick},
                                {"tbPrintFormat", "格式[&G]", &TFormKc109::tbPrintFormatClick},
                                {"tbExit", "退出[&E]", &TFormKc109::tbExitClick}});
    tools->addStretch();
    root->addLayout(tools);

    auto* filter = new QGridLayout;
    auto label = [this, filter](const char* text, int row, int column) {
        filter->addWidget(new QLabel(QString::fromUtf8(text), this), row, column,
                          Qt::AlignRight | Qt::AlignVCenter);
    };
    label("日期范围：", 0, 0);
    auto* dates = new QHBoxLayout;
    DateTimePicker1 = dateBox(this, "DateTimePicker1");
    DateTimePicker2 = dateBox(this, "DateTimePicker2");
    ComboBox_sd = comboBox(this, "ComboBox_sd");
    dates->addWidget(DateTimePicker1);
    dates->addWidget(new QLabel(QStringLiteral("至"), this));
    dates->addWidget(DateTimePicker2);
    dates->addWidget(ComboBox_sd);
    filter->addLayout(dates, 0, 1);
    label("商品类别：", 0, 2);
    ComboBox_LB = comboBox(this, "ComboBox_LB");
    filter->addWidget(ComboBox_LB, 0, 3);
    label("调出部门：", 1, 0);
    ComboBox_DCBM = comboBox(this, "ComboBox_DCBM");
    filter->addWidget(ComboBox_DCBM, 1, 1);
    label("调入部门：", 1, 2);
    ComboBox_DRBM = comboBox(this, "ComboBox_DRBM");
    filter->addWidget(ComboBox_DRBM, 1, 3);
    // Captions and boxes use columns 0 to 3. Column 4 is empty and takes the spare width, so the
    // boxes do not stretch with the window.
    filter->setColumnStretch(4, 1);
    root->addLayout(filter);

    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->clientDataset = true;
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setToolTip(QStringLiteral("双击－显示商品图例(片)"));
    DBGridEh1->setDataset(&ClientDataSet1);
    root->addWidget(DBGridEh1, 1);

    connect(ComboBox_sd, &QComboBox::currentIndexChanged, this, &TFormKc109::ComboBox_sdChange);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TFormKc109::DBGridEh1DblClick);
    resize(1000, 620);
}

TFormKc109::~TFormKc109() = default;

void TFormKc109::FormCreate() {
    DateTimePicker1->setDate(ServerDate);
    DateTimePicker2->setDate(ServerDate);
    {
        // Filling the box can change its index and so call ComboBox_sdChange, which would replace
        // the dates just set. The blocker ends with this block, so the user's later choices get
        // through.
        const QSignalBlocker block(ComboBox_sd);
        DMWindows::FillPeriodCombo(ComboBox_sd);
    }
    resolveFormat();
    // The reads share one try: the first DbError skips those after it, gives one warning, and the
    // grid is still set up.
    try {
        TFormDM::OpenDeptList(outDepts, false, false, QStringLiteral("ALL"));
        TFormDM::OpenDeptList(inDepts, false, false, QStringLiteral("ALL"));
        categories.setSql(
            QStringLiteral("select BM,MC,CC from BM_SPLB where QY_FLAG='T' order by BM"));
        TFormDM::IndentLookup(categories, QStringLiteral("ALL"));
        fillCombo(ComboBox_DCBM, outDepts);
        fillCombo(ComboBox_DRBM, inDepts);
        fillCombo(ComboBox_LB, categories);
        // Has to come before the grid set-up below, because addColumnsFromDataset takes the
        // columns from this table.
        TransferSummary::openTable(TFormDM::Instance().MainConnection, ClientDataSet1);
    } catch (const DbError& e) {
        Prompt::instance().warn(e.text());
    }
    DBGridEh1->beginUpdate();
    DBGridEh1->clearColumns();
    DBGridEh1->addColumnsFromDataset();
    for (int c = 0; c < DBGridEh1->columnCount(); ++c)
        DBGridEh1->column(c).readOnly = true;
    DBGridEh1->endUpdate();
    DMWindows::ApplyGridLayout(DBGridEh1, QString(), QStringLiteral("[DBJE][DBCB][DBCE]"));
}

void TFormKc109::FormClose() {
    ClientDataSet1.close();
    outDepts.close();
    inDepts.close();
    categories.close();
}

// A DbError clears reportFile, and an empty reportFile makes tbPrintClick print the plain table,
// so a layout that cannot be read does not block printing.
void TFormKc109::resolveFormat() {
    try {
        TFormDM::ResolveReportFormat(reportFile, reportPreview, kReport, report);
    } catch (const DbError& e) {
        reportFile.clear();
        Prompt::instance().warn(e.text());
    }
}

void TFormKc109::ComboBox_sdChange() {
    DMWindows::ApplyPeriod(ComboBox_sd->currentText(), DateTimePicker1, DateTimePicker2);
}

void TFormKc109::tbHZClick() {
    // Kept as text for the print heading and the layout variables, so moving the date boxes after
    // a summary does not change the dates printed with it.
    from_ = DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd"));
    to_ = DateTimePicker2->date().toString(QStringLiteral("yyyy-MM-dd"));
    TransferSummary::Filter filter;
    filter.from = DateTimePicker1->date();
    filter.to = DateTimePicker2->date();
    filter.outDepartment = codeOf(ComboBox_DCBM);
    filter.inDepartment = codeOf(ComboBox_DRBM);
    filter.category = codeOf(ComboBox_LB);
    BusyCursor busy;
    try {
        Connection& conn = TFormDM::Instance().MainConnection;
        // The rows are computed before the table is reopened: if compute throws, ClientDataSet1
        // has not been touched.
        const QList<TransferSummary::Row> rows = TransferSummary::compute(conn, filter);
        TransferSummary::openTable(conn, ClientDataSet1);
        TransferSummary::fillTable(ClientDataSet1, rows);
    } catch (const DbError& e) {
        Prompt::instance().warn(e.text());
        return;
    }
    // The table was reopened, so the layout is applied again. The bracketed names are the fields
    // that tbPrintClick withholds under HideCost.
    DMWindows::ApplyGridLayout(DBGridEh1, QString(), QStringLiteral("[DBJE][DBCB][DBCE]"));
}

// An unknown name gives an empty string, the same as a known variable without a value;
// tbPrintClick therefore checks the name before it asks.
QString TFormKc109::reportValue(const QString& name) const {
    if (name == QStringLiteral("起始日期"))
        return from_;
    if (name == QStringLiteral("截止日期"))
        return to_;
    if (name == QStringLiteral("调出部门"))
        return ComboBox_DCBM->currentText().trimmed();
    if (name == QStringLiteral("调入部门"))
        return ComboBox_DRBM->currentText().trimmed();
    return {};
}

void TFormKc109::tbPrintClick() {
    if (!ClientDataSet1.isOpen())
        return;
    if (reportFile.isEmpty()) {
        DMWindows::PrintDataSetTable(
            windowTitle(), QStringLiteral("日期范围:") + from_ + QStringLiteral("至") + to_,
            QStringLiteral("制表日期：") + ServerDate.toString(QStringLiteral("yyyy-MM-dd")),
            ClientDataSet1, 9, false, 1, 0);
        return;
    }
    ReportData data;
    data.addDataset(QStringLiteral("ClientDataSet1"), &ClientDataSet1);
    // Hiding grid columns does not reach the layout, which reads the dataset itself, so the cost
    // fields are withheld here as well.
    if (HideCost)
        data.withhold(QStringLiteral("ClientDataSet1"),
                      {QStringLiteral("DBJE"), QStringLiteral("DBCB"), QStringLiteral("DBCE")});
    data.variable = [this](const QString& name) -> std::optional<QString> {
        // Names outside this list give nullopt, which tells them apart from a known variable that
        // is empty. A name added to reportValue must be added here too, or the layout never gets
        // its value.
        for (const char* known : {"起始日期", "截止日期", "调出部门", "调入部门"})
            if (name == QString::fromUtf8(known))
                return reportValue(name);
        return std::nullopt;
    };
    // The message follows a direct print only: a preview, or a false result, passes without it.
    if (PrintBillReport(this, report, data, reportPreview, windowTitle()) && !reportPreview)
        MsgBox(this, QStringLiteral("打印完成！"), kTip, MB::OK | MB::ICONINFORMATION);
}

void TFormKc109::tbDCClick() {
    if (!ClientDataSet1.isOpen())
        return;
    try {
        DMWindows::ExportToExcel(ClientDataSet1, windowTitle(), QStringLiteral("黑体"), 18);
    } catch (const OfficeError& e) {
        Prompt::instance().warn(e.text());
    } catch (const DbError& e) {
        Prompt::instance().warn(e.text());
    }
}

void TFormKc109::tbPrintFormatClick() {
    DMWindows::EditPrintFormat(QStringLiteral("BB"), kReport);
    // The editor may have changed the layout, so it is resolved again for the next print.
    resolveFormat();
}

void TFormKc109::DBGridEh1DblClick() {
    if (!ClientDataSet1.isOpen() || ClientDataSet1.isEmpty())
        return;
    // The code comes from the dataset's current record, not from the clicked index. A row without
    // a code opens no picture.
    const QString code = ClientDataSet1.asString(QStringLiteral("SPBM"));
    if (!code.isEmpty())
        BillChoosers::instance().ShowPicture(code, QString());
}
