/*
 * Lists the products missed in a stocktaking, narrowed by category and shelf number, and exports
 * or prints that list. The source, store and bill number are fixed at creation; tbHZClick combines
 * them with the two filters and fills SQL_LP through MissedProducts. Export and print reuse that
 * result without querying again, so they do nothing until a summary has been run. Each of these
 * actions runs inside guarded(), which turns database and Office errors into a message.
 */
#include "inventory/ui/KC_LPMXForm.h"

#include "inventory/StocktakingBill.h"
#include "platform/office/TCovExcel.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/AttributeCaptions.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/ToolButtons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// Runs one action and keeps its DbError or OfficeError from escaping into Qt's event loop; other
// exception types pass through. The rest of the action is skipped after an error, while the dialog
// stays usable.
template <class Fn> void TFormKC_LPMX::guarded(Fn&& fn) {
    try {
        fn();
    } catch (const DbError& e) {
        MsgBox(this, e.text(), PromptCaption::kTip, MB::OK | MB::ICONWARNING);
    } catch (const OfficeError& e) {
        MsgBox(this, e.text(), PromptCaption::kTip, MB::OK | MB::ICONWARNING);
    }
}

// Fills a combo with the categories, showing code and name but carrying the code alone as data: an
// item shown as "01 name" yields "01". The first entry stands for all of them and yields "%". The
// query runs before the combo is cleared, so an error, which is left to the caller, keeps the old
// entries.
void FillCategoryCombo(QComboBox* combo, Connection& conn) {
    Dataset categories(&conn);
    categories.open(QStringLiteral("select BM,MC from BM_SPLB order by BM"));
    combo->clear();
    combo->addItem(QStringLiteral("全部"), QStringLiteral("%"));
    for (int r = 0; r < categories.recordCount(); ++r)
        combo->addItem(categories.valueAt(r, "BM").toString() + QLatin1Char(' ') +
                           categories.valueAt(r, "MC").toString(),
                       categories.valueAt(r, "BM"));
    combo->setCurrentIndex(0);
}

TFormKC_LPMX* TFormKC_LPMX::CreateForCount(QWidget* owner, Source source, const QString& store,
                                           const QString& billNo) {
    return new TFormKC_LPMX(owner, source, store, billNo);
}

// Sets up the grid and the category list but reads no products; the table stays empty until the
// operator asks for the summary.
TFormKC_LPMX::TFormKC_LPMX(QWidget* owner, Source source, const QString& store,
                           const QString& billNo)
    : QDialog(owner), SQL_LP(&TFormDM::Instance().MainConnection), source_(source), store_(store),
      billNo_(billNo) {
    setObjectName(QStringLiteral("FormKC_LPMX"));
    setWindowTitle(QStringLiteral("漏盘商品明细表"));
    auto* root = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    tools->addWidget(new QLabel(QStringLiteral("商品类别："), this));
    cbLB = new QComboBox(this);
    cbLB->setObjectName(QStringLiteral("cbLB"));
    tools->addWidget(cbLB, 1);
    tools->addWidget(new QLabel(QStringLiteral("货位编号："), this));
    edHWBH = new QLineEdit(this);
    edHWBH->setObjectName(QStringLiteral("edHWBH"));
    tools->addWidget(edHWBH);
    addToolButtons<TFormKC_LPMX>(this, tools,
                                 {{"tbHZ", "汇总[&H]", &TFormKC_LPMX::tbHZClick},
                                  {"tbDC", "导出[&O]", &TFormKC_LPMX::tbExportClick},
                                  {"tbPrint", "打印[&P]", &TFormKC_LPMX::tbPrintClick},
                                  {"tbExit", "退出[&E]", &TFormKC_LPMX::reject}});
    root->addLayout(tools);

    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataset(&SQL_LP);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->beginUpdate();
    DBGridEh1->addColumn(QStringLiteral("BM"), QStringLiteral("商品编码"), 100, false);
    DBGridEh1->addColumn(QStringLiteral("TM"), QStringLiteral("商品条码"), 100, false);
    DBGridEh1->addColumn(QStringLiteral("MC"), QStringLiteral("商品名称"), 140, false);
    // The number serves both as field suffix and as caption index, so i = 3 gives field SX03 under
    // attributeTitle(3).
    for (int i = 1; i <= 4; ++i)
        DBGridEh1->addColumn(QStringLiteral("SX0%1").arg(i), attributeTitle(i), 60, false);
    DBGridEh1->addColumn(QStringLiteral("JLDW"), QStringLiteral("单位"), 40, false);
    DBGridEh1->addColumn(QStringLiteral("KCSL"), QStringLiteral("库存数量"), 70, false);
    const int cost =
        DBGridEh1->addColumn(QStringLiteral("CBJJ"), QStringLiteral("成本均价"), 70, false);
    // The cost is shown with three decimals, 2.5 as 2.500.
    DBGridEh1->column(cost).displayFormat = QStringLiteral("0.000");
    DBGridEh1->addColumn(QStringLiteral("KCJE"), QStringLiteral("库存金额"), 80, false);
    DBGridEh1->addColumn(QStringLiteral("HWBH"), QStringLiteral("货位编号"), 70, false);
    DBGridEh1->endUpdate();
    root->addWidget(DBGridEh1, 1);

    // Guarded as well, so that an error while reading the layout or the categories does not stop
    // the dialog from opening.
    guarded([this] {
        DMWindows::ApplyGridLayout(DBGridEh1, QString(), QString());
        FillCategoryCombo(cbLB, TFormDM::Instance().MainConnection);
    });
    resize(900, 520);
}

TFormKC_LPMX::~TFormKC_LPMX() = default;

void TFormKC_LPMX::keyPressEvent(QKeyEvent* event) {
    // Enter moves on; Esc closes (the dialog's own).
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Returning here keeps Enter from QDialog, which would otherwise click the dialog's
        // default button if it has one.
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Reads the list afresh for the present filters. The category is the combo's data, not its visible
// text, and the shelf number is trimmed. Formats are applied after each opening because they
// belong to the fields of the opened result.
void TFormKC_LPMX::tbHZClick() {
    guarded([this] {
        MissedProducts(TFormDM::Instance().MainConnection, SQL_LP, source_ == Sheet, store_,
                       billNo_, cbLB->currentData().toString(), edHWBH->text().trimmed());
        TFormDM::ApplyFieldFormats(SQL_LP);
    });
}

// The test is for an open result, not for rows, so a summary that found nothing still goes to the
// export. Filters changed since the last summary have no effect until it is run again.
void TFormKC_LPMX::tbExportClick() {
    guarded([this] {
        if (SQL_LP.isOpen())
            DMWindows::ExportToExcel(DBGridEh1, windowTitle(), QStringLiteral("黑体"), 18);
    });
}

// Works from the dataset, whereas the export takes the grid, so grid column settings are not
// handed over here. The date line uses the server's date in ISO form, such as 2024-05-09.
void TFormKC_LPMX::tbPrintClick() {
    guarded([this] {
        if (SQL_LP.isOpen())
            DMWindows::PrintDataSetTable(windowTitle(), QString(),
                                         QStringLiteral("制表日期：") +
                                             ServerDate.toString(Qt::ISODate),
                                         SQL_LP, 9, false, 1, 0);
    });
}
