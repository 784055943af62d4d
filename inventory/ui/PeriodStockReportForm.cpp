/*
 * Gives stock reports over a period their common window: filter bar, grid, progress bar, and the
 * print, export and format commands. A subclass puts its buttons into the tool row, describes its
 * fields to createTable and fills ClientDataSet1; the commands here then work on that table. The
 * subclass also has to set periodStart_ and periodEnd_, which are only read here. Printing asks
 * the virtual reportValue for layout variables, so a subclass can add names and leave the rest to
 * this class.
 */
#include "inventory/ui/PeriodStockReportForm.h"

#include "platform/db/DatasetFields.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/ChildHandlers.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"
#include "trade/ui/BillChoosers.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QShortcut>
#include <QVBoxLayout>

// Without a data module the datasets are made with a null connection, so the window can be
// constructed before FormDM exists. Nothing is read from the database until FormCreate.
PeriodStockReportForm::PeriodStockReportForm(QWidget* owner, const QString& objectName,
                                             const QString& caption, const QString& reportCode)
    : MdiChildForm(owner), SQL_BM(FormDM ? &FormDM->MainConnection : nullptr),
      SQL_LB(FormDM ? &FormDM->MainConnection : nullptr),
      ClientDataSet1(FormDM ? &FormDM->MainConnection : nullptr), reportCode_(reportCode) {
    setObjectName(objectName);
    setWindowTitle(caption);
    auto* root = new QVBoxLayout(this);
    tools_ = new QHBoxLayout;
    root->addLayout(tools_);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("日期范围："), this));
    dtFrom = new QDateEdit(this);
    dtFrom->setObjectName(QStringLiteral("dtFrom"));
    dtTo = new QDateEdit(this);
    dtTo->setObjectName(QStringLiteral("dtTo"));
    for (QDateEdit* d : {dtFrom, dtTo}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    bar->addWidget(dtFrom);
    bar->addWidget(new QLabel(QStringLiteral("至"), this));
    bar->addWidget(dtTo);
    ComboBox_sd = new QComboBox(this);
    ComboBox_sd->setObjectName(QStringLiteral("ComboBox_sd"));
    bar->addWidget(ComboBox_sd);
    bar->addWidget(new QLabel(QStringLiteral("部    门："), this));
    DBLookupComboboxEh_BM = new QComboBox(this);
    DBLookupComboboxEh_BM->setObjectName(QStringLiteral("DBLookupComboboxEh_BM"));
    DBLookupComboboxEh_BM->setMinimumWidth(120);
    bar->addWidget(DBLookupComboboxEh_BM);
    bar->addWidget(new QLabel(QStringLiteral("商品类别："), this));
    DBLookupComboboxEh_LB = new QComboBox(this);
    DBLookupComboboxEh_LB->setObjectName(QStringLiteral("DBLookupComboboxEh_LB"));
    DBLookupComboboxEh_LB->setMinimumWidth(120);
    bar->addWidget(DBLookupComboboxEh_LB);
    // Left empty for the subclass, like tools_. The stretch added after it keeps the boxes and the
    // subclass's options together at the left.
    options_ = new QHBoxLayout;
    bar->addLayout(options_);
    bar->addStretch();
    root->addLayout(bar);
    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->clientDataset = true;
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    root->addWidget(DBGridEh1, 1);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    root->addWidget(ProgressBar1);
    connect(ComboBox_sd, &QComboBox::currentIndexChanged, this,
            &PeriodStockReportForm::ComboBox_sdChange);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this,
            &PeriodStockReportForm::DBGridEh1DblClick);
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape closes this window only while the focus is in it or in one of its children, so other
    // windows of the application keep their own Escape.
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, this, &PeriodStockReportForm::tbExitClick);
    setKeyPreview(true);
}

PeriodStockReportForm::~PeriodStockReportForm() {
    // The child widgets are deleted by the QWidget base, after this class's members are gone. A
    // signal sent by a dying child must not reach a slot that reads those members.
    DisconnectChildren(this);
}

void PeriodStockReportForm::FormCreate() {
    // The local date stands in when the server's is not known. The period runs from the first of
    // the month to today: on 17 March it is 1 March to 17 March.
    const QDate today = ServerDate.isValid() ? ServerDate : QDate::currentDate();
    dtFrom->setDate(QDate(today.year(), today.month(), 1));
    dtTo->setDate(today);
    {
        // Keeps the filling of the box from calling ComboBox_sdChange, which would replace the
        // period just set.
        const QSignalBlocker block(ComboBox_sd);
        DMWindows::FillPeriodCombo(ComboBox_sd);
    }
    format_.resolve(reportCode_);
    try {
        StockReportForm::FillDepartments(DBLookupComboboxEh_BM, SQL_BM);
        StockReportForm::FillCategories(DBLookupComboboxEh_LB, SQL_LB);
    } catch (const DbError& e) {
        Prompt::instance().warn(e.text());
    }
}

void PeriodStockReportForm::FormClose() {
    SQL_BM.close();
    SQL_LB.close();
    ClientDataSet1.close();
}

// Starts from the empty table with the product code SPBM and adds the subclass's fields in list
// order. A field with visible false exists in the table but gets no grid column, so positions in
// columns and in the grid can differ.
void PeriodStockReportForm::createTable(const QList<Column>& columns) {
    StockReportForm::OpenEmptyTable(ClientDataSet1);
    DatasetFields::of(ClientDataSet1).define(QStringLiteral("SPBM")).displayLabel =
        QStringLiteral("商品编码");
    DBGridEh1->beginUpdate();
    DBGridEh1->clearColumns();
    DBGridEh1->addColumn(QStringLiteral("SPBM"), QStringLiteral("商品编码"), 105);
    for (const Column& c : columns) {
        TFormDM::AddField(ClientDataSet1, c.field, c.title, c.kind, c.size, c.width, c.visible);
        if (c.visible)
            DBGridEh1->addColumn(c.field, c.title, c.width * 7);
    }
    DBGridEh1->endUpdate();
    DBGridEh1->setDataset(&ClientDataSet1);
}

QString PeriodStockReportForm::departmentKey() const {
    return StockReportForm::KeyOf(DBLookupComboboxEh_BM);
}

QString PeriodStockReportForm::categoryKey() const {
    return StockReportForm::KeyOf(DBLookupComboboxEh_LB);
}

void PeriodStockReportForm::ComboBox_sdChange() {
    DMWindows::ApplyPeriod(ComboBox_sd->currentText(), dtFrom, dtTo);
}

void PeriodStockReportForm::DBGridEh1DblClick() {
    if (!ClientDataSet1.isOpen() || ClientDataSet1.isEmpty())
        return;
    const QString code = ClientDataSet1.asString(QStringLiteral("SPBM"));
    if (!code.isEmpty())
        BillChoosers::instance().ShowPicture(code, QString());
}

// nullopt means the name is not known here, while an empty string is a known variable without a
// value. An override should pass on the names it does not handle, or the period and department are
// lost to the layout.
std::optional<QString> PeriodStockReportForm::reportValue(const QString& name) const {
    if (name == QStringLiteral("起始日期"))
        return periodStart_;
    if (name == QStringLiteral("截止日期"))
        return periodEnd_;
    if (name == QStringLiteral("部门"))
        return DBLookupComboboxEh_BM->currentText().trimmed();
    return std::nullopt;
}

void PeriodStockReportForm::tbDCClick() {
    if (ClientDataSet1.isOpen())
        StockReportForm::Export(ClientDataSet1, windowTitle());
}

void PeriodStockReportForm::tbPrintClick() {
    if (!ClientDataSet1.isOpen())
        return;
    // The lambda calls the virtual reportValue, so the subclass's own variables reach the layout
    // too. printTitle and the two texts after it serve as headings.
    StockReportForm::Print(
        this, format_, ClientDataSet1, [this](const QString& n) { return reportValue(n); },
        printTitle(),
        QStringLiteral("日期范围:") + periodStart_ + QStringLiteral("至") + periodEnd_,
        QStringLiteral("制表日期：") + ServerDate.toString(QStringLiteral("yyyy-MM-dd")));
}

void PeriodStockReportForm::tbPrintFormatClick() {
    DMWindows::EditPrintFormat(QStringLiteral("BB"), reportCode_);
    // Reads the format again after editing, so that the next print uses the new one.
    format_.resolve(reportCode_);
}

void PeriodStockReportForm::tbExitClick() {
    close();
}
