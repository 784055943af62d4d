/*
 * Shows a period's stock per product: opening, increase, decrease and closing, with the current
 * stock and its difference. FormCreate declares the columns; tbHZClick has StockAnalysis fill
 * report_, takes the period's dates from it, and fillTable copies its rows into the dataset. The
 * display type buttons then filter that dataset without computing again, and the ledger opens on
 * the current row's product. Date pickers, keys, progress bar and table come from the base form,
 * whose FormCreate runs before the columns are created.
 */
#include "inventory/ui/Kc005Form.h"

#include "inventory/ui/CX_TZForm.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "platform/ui/qt/WaitCursor.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/AttributeCaptions.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/ToolButtons.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QRadioButton>

namespace {

// kNumbers and kTitles run in parallel and are paired by index in FormCreate: entry 7, CBJJ, gets
// 结存|均价. An insertion goes into both at the same place, and the loop's fixed 11 has to follow.
const char* const kNumbers[] = {"QCSL", "QCJE", "RKSL", "RKJE", "CKSL", "CKJE",
                                "JCSL", "CBJJ", "JCJE", "KCSL", "KCCY"};
const char* const kTitles[] = {"期初|数量",     "期初|金额",     "本期增加|数量", "本期增加|金额",
                               "本期减少|数量", "本期减少|金额", "结存|数量",     "结存|均价",
                               "结存|金额",     "当前库存|数量", "当前库存|差异"};
// The value columns an operator without the cost right does not see.
bool isValue(const QString& f) {
    // A new money column has to be named here as well, or HideCost does not apply to it.
    return f == QLatin1String("QCJE") || f == QLatin1String("RKJE") || f == QLatin1String("CKJE") ||
           f == QLatin1String("CBJJ") || f == QLatin1String("JCJE");
}

} // namespace

TFormKc005::TFormKc005(QWidget* owner)
    : PeriodStockReportForm(owner, QStringLiteral("FormKc005"), QStringLiteral("商品库存分析表"),
                            QStringLiteral("KC005")) {
    addToolButtons<TFormKc005>(this, tools(),
                               {{"tbHZ", "汇总[&H]", &TFormKc005::tbHZClick},
                                {"tbTZ", "台帐[&T]", &TFormKc005::tbTZClick},
                                {"tbDC", "导出[&O]", &TFormKc005::tbDCClick},
                                {"tbPrint", "打印[&P]", &TFormKc005::tbPrintClick},
                                {"tbPrintFormat", "格式[&G]", &TFormKc005::tbPrintFormatClick},
                                {"tbExit", "退出[&E]", &TFormKc005::tbExitClick}});
    tools()->addStretch();
    auto* box = new QGroupBox(QStringLiteral("显示类型"), this);
    auto* row = new QHBoxLayout(box);
    RadioGroup1 = new QButtonGroup(this);
    const char* items[] = {"全部显示", "不显示库存数量为零的商品", "仅显示库存数量有差异的商品"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(items[i]), box);
        b->setObjectName(QStringLiteral("RadioGroup1_%1").arg(i));
        // The id is the loop index, and RadioGroup1Click relies on it: 1 filters on JCSL, 2 on
        // KCCY, 0 shows all.
        RadioGroup1->addButton(b, i);
        row->addWidget(b);
    }
    // Checking a button in code does not emit idClicked, so the default takes effect when
    // fillTable calls RadioGroup1Click.
    RadioGroup1->button(1)->setChecked(true);
    options()->addWidget(box);
    connect(RadioGroup1, &QButtonGroup::idClicked, this, &TFormKc005::RadioGroup1Click);
}

void TFormKc005::FormCreate() {
    PeriodStockReportForm::FormCreate();
    // SPBM is not in the list although fillTable sets it, so createTable has to provide that field
    // itself.
    QList<Column> columns = {{"SPMC", "商品名称", 1, 50, 20},
                             {"SX01", attributeTitle(1), 1, 50, 15},
                             {"SX02", attributeTitle(2), 1, 50, 15},
                             {"SX03", attributeTitle(3), 1, 50, 20},
                             {"JLDW", "单位", 1, 4, 4}};
    for (int i = 0; i < 11; ++i) {
        const QString f = QLatin1String(kNumbers[i]);
        // The last flag turns false just for the five value columns, and then only with HideCost
        // set: QCJE gets false, QCSL stays true.
        columns.append({f, QString::fromUtf8(kTitles[i]), 8, 0, 10, !(HideCost && isValue(f))});
    }
    columns.append({"BZ", "备注", 1, 30, 30});
    try {
        createTable(columns);
    } catch (const DbError& e) {
        Prompt::instance().warn(e.text());
    }
}

// Computes the report anew from the controls. The three ways it can end are rows, a period that
// crosses years, and a database error; the last two leave the table empty.
void TFormKc005::tbHZClick() {
    StockAnalysis::Request r;
    r.from = dtFrom->date();
    r.to = dtTo->date();
    r.department = departmentKey();
    r.category = categoryKey();
    r.today = ServerDate;
    r.priceDecimals = PriceDecimals;
    r.qtyDecimals = QtyDecimals;
    StockAnalysis::Outcome outcome = StockAnalysis::Outcome::Built;
    {
        WaitCursor wait;
        ProgressBar1->setRange(1, 29);
        ProgressBar1->setValue(1);
        // Compute writes straight into report_, so the previous result is dropped first. The
        // handler below drops it again, since an error may leave it half filled.
        report_ = StockAnalysis::Report();
        try {
            outcome = StockAnalysis::Compute(FormDM->MainConnection, r, report_,
                                             [this](int n) { ProgressBar1->setValue(n); });
        } catch (const DbError& e) {
            report_ = StockAnalysis::Report();
            fillTable();
            Prompt::instance().warn(e.text());
            return;
        }
        // A period across years yields no rows, but its start and end are still taken over below.
        if (outcome == StockAnalysis::Outcome::CrossesYears)
            report_.rows.clear();
        periodStart_ = report_.period.periodStart;
        periodEnd_ = report_.period.periodEnd;
        fillTable();
        ProgressBar1->setValue(29);
    }
    // Asked after the block has closed, so the wait cursor is gone and the table already emptied
    // when the message appears.
    if (outcome == StockAnalysis::Outcome::CrossesYears)
        MsgBox(this, StockAnalysis::kCrossesYears, QStringLiteral("提示："),
               MB::OK | MB::ICONWARNING);
}

void TFormKc005::fillTable() {
    StockReportForm::ClearTable(ClientDataSet1);
    {
        ControlsDisabled frozen(ClientDataSet1);
        for (const StockAnalysis::Row& r : std::as_const(report_.rows)) {
            ClientDataSet1.append();
            const std::pair<const char*, QVariant> values[] = {
                {"SPBM", r.SPBM}, {"SPMC", r.SPMC}, {"SX01", r.SX01}, {"SX02", r.SX02},
                {"SX03", r.SX03}, {"JLDW", r.JLDW}, {"QCSL", r.QCSL}, {"QCJE", r.QCJE},
                {"RKSL", r.RKSL}, {"RKJE", r.RKJE}, {"CKSL", r.CKSL}, {"CKJE", r.CKJE},
                {"JCSL", r.JCSL}, {"CBJJ", r.CBJJ}, {"JCJE", r.JCJE}, {"KCSL", r.KCSL},
                {"KCCY", r.KCCY}, {"BZ", r.BZ}};
            // Null values and empty strings are not written, so those fields stay as append() left
            // them. A number of 0 is written, which the filters on <>0 depend on.
            for (const auto& [f, v] : values)
                if (!v.isNull() && !(v.typeId() == QMetaType::QString && v.toString().isEmpty()))
                    ClientDataSet1.setValue(QLatin1String(f), v);
            ClientDataSet1.post();
        }
        ClientDataSet1.acceptChanges();
    }
    // Applies the chosen display type to the new rows; without this call they would not follow the
    // checked button until the next click.
    RadioGroup1Click();
    DMWindows::ApplyGridLayout(DBGridEh1, QString(), QString());
}

// Filters the loaded rows and leaves report_ alone. With the default type 1, a product with RKSL
// 5, CKSL 5 and JCSL 0 is hidden although it moved in the period; type 0 brings it back.
void TFormKc005::RadioGroup1Click() {
    const int type = RadioGroup1->checkedId();
    if (type == 1)
        ClientDataSet1.setFilter(QStringLiteral("JCSL<>0"));
    else if (type == 2)
        ClientDataSet1.setFilter(QStringLiteral("KCCY<>0"));
    else
        ClientDataSet1.clearFilter();
    if (!ClientDataSet1.isEmpty())
        ClientDataSet1.first();
}

// Needs the ledger right and a current row with a code. Department and dates are read from the
// controls at the click, not kept from the last run.
void TFormKc005::tbTZClick() {
    if (!TFormCX_TZ::LedgerAllowed() || !ClientDataSet1.isOpen() || ClientDataSet1.isEmpty())
        return;
    const QString code = ClientDataSet1.asString(QStringLiteral("SPBM"));
    if (code.isEmpty())
        return;
    TFormCX_TZ::OpenOnProduct(this, departmentKey(), code, dtFrom->date(), dtTo->date());
}
