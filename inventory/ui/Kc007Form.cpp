/*
 * Breaks each product's stock change in a period down by kind of movement, between an opening and
 * a closing figure, in quantity or in value. FormCreate lays out one column per movement in the
 * order of StockMovement::ColumnNames. tbHZClick picks the mode, retitles the outer columns, has
 * StockMovement compute the rows, loads them through fillTable and sets the number format to suit
 * the mode. The same mode caption goes into the print title and the print layout's 汇总方式 variable.
 */
#include "inventory/ui/Kc007Form.h"

#include "platform/db/DatasetFields.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "platform/ui/qt/WaitCursor.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/AttributeCaptions.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/ToolButtons.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QRadioButton>

namespace {

// Paired by index with StockMovement::ColumnNames, so the order and the number of entries must
// match kColumns: the first seven are increases, the last seven decreases. 拆零 and 组装 occur on both
// sides, told apart by the part before the bar.
const char* const kMoveTitles[] = {
    "本期增加|入库", "本期增加|销退", "本期增加|调入", "本期增加|报溢", "本期增加|盘盈",
    "本期增加|拆零", "本期增加|组装", "本期减少|销售", "本期减少|退货", "本期减少|调出",
    "本期减少|报损", "本期减少|盘亏", "本期减少|拆零", "本期减少|组装"};

} // namespace

TFormKc007::TFormKc007(QWidget* owner)
    : PeriodStockReportForm(owner, QStringLiteral("FormKc007"),
                            QStringLiteral("商品增减变动情况表"), QStringLiteral("KC007")) {
    addToolButtons<TFormKc007>(this, tools(),
                               {{"tbHZ", "汇总[&H]", &TFormKc007::tbHZClick},
                                {"tbDC", "导出[&O]", &TFormKc007::tbDCClick},
                                {"tbPrint", "打印[&P]", &TFormKc007::tbPrintClick},
                                {"tbPrintFormat", "格式[&G]", &TFormKc007::tbPrintFormatClick},
                                {"tbExit", "退出[&E]", &TFormKc007::tbExitClick}});
    tools()->addStretch();
    auto* box = new QGroupBox(QStringLiteral("汇总方式"), this);
    auto* row = new QHBoxLayout(box);
    RadioGroup1 = new QButtonGroup(this);
    const char* items[] = {"按数量汇总", "按金额汇总"};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(items[i]), box);
        b->setObjectName(QStringLiteral("RadioGroup1_%1").arg(i));
        // Id 1 means value in tbHZClick; any other id is taken as quantity. No handler is
        // connected to the group, so a change of mode waits for the next run.
        RadioGroup1->addButton(b, i);
        row->addWidget(b);
    }
    RadioGroup1->button(0)->setChecked(true);
    options()->addWidget(box);
}

void TFormKc007::FormCreate() {
    PeriodStockReportForm::FormCreate();
    QList<Column> columns = {{"SPMC", "商品名称", 1, 50, 20},
                             {"SX01", attributeTitle(1), 1, 50, 15},
                             {"SX02", attributeTitle(2), 1, 50, 15},
                             {"SX03", attributeTitle(3), 1, 50, 20},
                             {"JLDW", "单位", 1, 4, 4},
                             {"QC", "期初", 8, 0, 10}};
    // Movement columns stand between QC and QM, so a row reads from opening through the changes to
    // closing.
    for (int i = 0; i < StockMovement::kColumns; ++i)
        columns.append(
            {StockMovement::ColumnNames().at(i), QString::fromUtf8(kMoveTitles[i]), 8, 0, 10});
    columns.append({"QM", "期末", 8, 0, 10});
    try {
        createTable(columns);
    } catch (const DbError& e) {
        Prompt::instance().warn(e.text());
    }
}

// Reads the button checked at the moment of the call, and gives an empty text if there is none.
QString TFormKc007::modeText() const {
    return RadioGroup1->checkedButton() ? RadioGroup1->checkedButton()->text() : QString();
}

// With the first button checked this gives the window title followed by "-按数量汇总".
QString TFormKc007::printTitle() const {
    return windowTitle() + QLatin1Char('-') + modeText();
}

// Answers the one variable this report adds and leaves the other names to the base form.
std::optional<QString> TFormKc007::reportValue(const QString& name) const {
    if (name == QStringLiteral("汇总方式"))
        return modeText();
    return PeriodStockReportForm::reportValue(name);
}

void TFormKc007::tbHZClick() {
    StockMovement::Request r;
    r.from = dtFrom->date();
    r.to = dtTo->date();
    r.department = departmentKey();
    r.category = categoryKey();
    r.mode =
        RadioGroup1->checkedId() == 1 ? StockMovement::Mode::Value : StockMovement::Mode::Quantity;
    r.hideCost = HideCost;
    const QString tip = QStringLiteral("提示：");
    // Refused before anything is touched, so the rows, titles and period of the last run stay on
    // screen.
    if (r.mode == StockMovement::Mode::Value && HideCost) {
        MsgBox(this, StockMovement::kNoCostRight, tip, MB::OK | MB::ICONWARNING);
        return;
    }
    StockMovement::Outcome outcome = StockMovement::Outcome::Built;
    {
        WaitCursor wait;
        ProgressBar1->setRange(1, 28);
        ProgressBar1->setValue(1);
        // Titles follow the mode.
        for (int i = 0; i < DBGridEh1->columnCount(); ++i) {
            // Columns are found by field name, not by position, so this does not depend on where
            // QC and QM stand in the grid. The titles are set before the query and therefore
            // follow the new mode even when it fails.
            DBGridColumn& c = DBGridEh1->column(i);
            if (c.fieldName == QLatin1String("QC"))
                c.title = StockMovement::OpeningTitle(r.mode);
            else if (c.fieldName == QLatin1String("QM"))
                c.title = StockMovement::ClosingTitle(r.mode);
        }
        DBGridEh1->applyColumns();
        // The result is built in a local and reaches report_ after Compute returns, so a half
        // filled report is never kept. On an error report_ is emptied and fillTable clears the
        // grid to match.
        StockMovement::Report out;
        try {
            outcome = StockMovement::Compute(FormDM->MainConnection, r, out,
                                             [this](int n) { ProgressBar1->setValue(n); });
        } catch (const DbError& e) {
            report_ = StockMovement::Report();
            fillTable();
            Prompt::instance().warn(e.text());
            return;
        }
        report_ = out;
        if (outcome == StockMovement::Outcome::CrossesYears)
            report_.rows.clear();
        // The period comes from the computed report, not from the pickers, and is stored even when
        // the rows were dropped for crossing years.
        periodStart_ = report_.period.periodStart;
        periodEnd_ = report_.period.periodEnd;
        fillTable();
        // Number formats by the mode's decimals.
        const int places = r.mode == StockMovement::Mode::Quantity ? QtyDecimals : PriceDecimals;
        // Builds one zero per decimal: 2 places give "0.00". It is redone at each successful run,
        // because quantity and value use the same fields with different decimals.
        const QString format = QStringLiteral("0.") + QString(places, QLatin1Char('0'));
        DatasetFields& fields = DatasetFields::of(ClientDataSet1);
        QStringList numbers = StockMovement::ColumnNames();
        numbers << QStringLiteral("QC") << QStringLiteral("QM");
        for (const QString& f : std::as_const(numbers))
            fields.define(f).displayFormat = format;
        // The formats were set on the dataset's fields after the rows were loaded, so the columns
        // are applied a second time for the grid to take them up.
        DBGridEh1->applyColumns();
        ProgressBar1->setValue(28);
    }
    if (outcome == StockMovement::Outcome::CrossesYears)
        MsgBox(this, StockAnalysis::kCrossesYears, tip, MB::OK | MB::ICONWARNING);
}

// Rebuilds the table from report_, which may be empty. Unlike a display filter, nothing hides rows
// here: each row of the report is loaded.
void TFormKc007::fillTable() {
    StockReportForm::ClearTable(ClientDataSet1);
    ControlsDisabled frozen(ClientDataSet1);
    const QStringList& names = StockMovement::ColumnNames();
    for (const StockMovement::Row& r : std::as_const(report_.rows)) {
        ClientDataSet1.append();
        const std::pair<const char*, QVariant> values[] = {
            {"SPBM", r.SPBM}, {"SPMC", r.SPMC}, {"SX01", r.SX01}, {"SX02", r.SX02},
            {"SX03", r.SX03}, {"JLDW", r.JLDW}, {"QC", r.QC},     {"QM", r.QM}};
        // Nulls and empty strings are left unset, while a 0 is written as a number.
        for (const auto& [f, v] : values)
            if (!v.isNull() && !(v.typeId() == QMetaType::QString && v.toString().isEmpty()))
                ClientDataSet1.setValue(QLatin1String(f), v);
        // moves[i] belongs to the column named names.at(i). A null movement leaves its cell unset.
        for (int i = 0; i < StockMovement::kColumns; ++i)
            if (!r.moves[i].isNull())
                ClientDataSet1.setValue(names.at(i), r.moves[i]);
        ClientDataSet1.post();
    }
    ClientDataSet1.acceptChanges();
    // The controls are still disabled at this point, as frozen lives to the end of the method, so
    // they come back on the first row.
    if (!ClientDataSet1.isEmpty())
        ClientDataSet1.first();
}
