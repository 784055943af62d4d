/*
 * Shows one partner's open items for one balance in a dialog that is complete once its constructor
 * returns. The constructor builds the tools and grid, opens an in-memory table, loads the items up
 * to ServerDate and then derives the grid columns from the table's fields. Export and print read
 * the same ClientDataSet1 and do nothing while it is closed.
 */
#include "reports/ui/JS301Form.h"

#include "platform/db/DatasetFields.h"
#include "platform/office/TCovExcel.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "reports/ui/QueryControls.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TPartnerItemsForm::TPartnerItemsForm(QWidget* owner, PartnerOpenItems::Balance balance,
                                     const QString& partnerName, const QString& partnerCode)
    : QDialog(owner), ClientDataSet1(&TFormDM::Instance().MainConnection), balance_(balance) {
    // The name follows the balance value, not the class: a value of 0 gives FormJS301, 3 gives
    // FormJS304.
    setObjectName(QStringLiteral("FormJS30%1").arg(int(balance) + 1));
    setWindowTitle(PartnerOpenItems::caption(balance) + QLatin1Char('-') + partnerName);
    auto* root = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    QueryControls::AddTool(this, tools, "tbDC", "导出[&O]", &TPartnerItemsForm::tbDCClick);
    QueryControls::AddTool(this, tools, "tbPrint", "打印[&P]", &TPartnerItemsForm::tbPrintClick);
    QueryControls::AddTool(this, tools, "tbExit", "退出[&E]", &TPartnerItemsForm::tbExitClick);
    tools->addStretch();
    root->addLayout(tools);
    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->clientDataset = true;
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setDataset(&ClientDataSet1);
    root->addWidget(DBGridEh1, 1);
    // Only this balance is a sum of several parts, so the window states its formula: 500 unsettled
    // plus 200 topped up less 150 consumed is 550.
    if (balance == PartnerOpenItems::AdvanceReceived) {
        auto* status =
            new QLabel(QStringLiteral("说明：预收帐款余额 ＝ 未结算 + 充值 －消费"), this);
        status->setObjectName(QStringLiteral("StatusBar1"));
        root->addWidget(status);
    }
    resize(820, 480);
    try {
        // The table is opened before the load, so a failed load still leaves an open, empty table
        // with its column headings. A DbError is shown here and the dialog is still constructed.
        ReportSummary::OpenTable(ClientDataSet1, PartnerOpenItems::fields(balance));
        const QList<PartnerOpenItems::Item> items = PartnerOpenItems::load(
            TFormDM::Instance().MainConnection, balance, partnerCode, ServerDate);
        {
            // The inner block ends the freeze before first() runs, so the grid is live again when
            // the cursor moves to the top row.
            ControlsDisabled frozen(ClientDataSet1);
            PartnerOpenItems::fill(ClientDataSet1, balance, items);
            ClientDataSet1.acceptChanges();
        }
        ClientDataSet1.first();
    } catch (const DbError& e) {
        Prompt::instance().warn(e.text());
    }
    DBGridEh1->beginUpdate();
    DBGridEh1->clearColumns();
    // Columns come from the field definitions, which need an open table; after a failed open the
    // grid simply stays without columns.
    if (ClientDataSet1.isOpen()) {
        QueryControls::AddVisibleColumns(DBGridEh1, ClientDataSet1);
    }
    DBGridEh1->endUpdate();
    DMWindows::ApplyGridLayout(DBGridEh1, QString(), QString());
}

TPartnerItemsForm::~TPartnerItemsForm() {
    // The grid is a child widget, deleted by the QWidget base only after the ClientDataSet1 member
    // is gone, so the table is closed while both still exist.
    ClientDataSet1.close();
}

void TPartnerItemsForm::tbDCClick() {
    if (!ClientDataSet1.isOpen())
        return;
    QueryControls::ExportTable(ClientDataSet1, windowTitle());
}

void TPartnerItemsForm::tbPrintClick() {
    if (!ClientDataSet1.isOpen())
        return;
    DMWindows::PrintDataSetTable(windowTitle(), QString(),
                                 QStringLiteral("制表日期：") +
                                     ServerDate.toString(QStringLiteral("yyyy-MM-dd")),
                                 ClientDataSet1, 9, false, 0, 0);
}

// Each factory ties its class to one balance. The dialog comes from a plain new: the caller
// deletes it, or the Qt parent does when destroyed.
TFormJS301* TFormJS301::CreateForPartner(QWidget* owner, const QString& name, const QString& code) {
    return new TFormJS301(owner, PartnerOpenItems::Receivable, name, code);
}
TFormJS302* TFormJS302::CreateForPartner(QWidget* owner, const QString& name, const QString& code) {
    return new TFormJS302(owner, PartnerOpenItems::Payable, name, code);
}
TFormJS303* TFormJS303::CreateForPartner(QWidget* owner, const QString& name, const QString& code) {
    return new TFormJS303(owner, PartnerOpenItems::AdvanceReceived, name, code);
}
TFormJS304* TFormJS304::CreateForPartner(QWidget* owner, const QString& name, const QString& code) {
    return new TFormJS304(owner, PartnerOpenItems::AdvancePaid, name, code);
}
