/*
 * Adds a settlement method and a document kind to the filters of StaffFilteredReport and lists the
 * matching documents. The base class is configured by a ReportSpec and calls back through the
 * overrides here for fields, rows and print values. The two combo boxes are the shared state:
 * FormCreate fills them, summarise turns them into a MoneyFilter, and reportValue prints their
 * captions.
 */
#include "reports/ui/JS107Form.h"

#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/OpenDJForm.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace {

// A free function, because the result is an argument of the base constructor, which runs before
// any member of the form exists.
ReportSpec JS107Spec() {
    ReportSpec s;
    s.caption = QStringLiteral("收款付款情况分析表");
    s.reportCode = QStringLiteral("JS107");
    s.departmentLabel = QStringLiteral("部    门：");
    s.conditionButton = false;
    s.timedTexts = true;
    s.codeField = QStringLiteral("RQ,SORT,ID");
    s.headerWord = QString();
    s.titleAlign = 1;
    s.landscape = true;
    s.paper = 8;
    // Names a print layout may use. TFormJS107::reportValue answers the last five and leaves the
    // dates and the department to the base class.
    s.variables = {QStringLiteral("起始日期"), QStringLiteral("截止日期"), QStringLiteral("部门"),
                   QStringLiteral("单据类型"), QStringLiteral("结算方式"), QStringLiteral("经办人"),
                   QStringLiteral("制单人"),   QStringLiteral("审核人")};
    return s;
}

} // namespace

TFormJS107::TFormJS107(QWidget* owner)
    : StaffFilteredReport(owner, JS107Spec()), SQL_BM_JSFS(&TFormDM::Instance().MainConnection) {
    setObjectName(QStringLiteral("FormJS107"));
    DBLookupComboBox_JSFS = addLookup("DBLookupComboBox_JSFS", QStringLiteral("结算方式："));
    ComboBox_DJLX = addLookup("ComboBox_DJLX", QStringLiteral("单据类型："));
    DBGridEh1->setToolTip(QStringLiteral("双击－打开单据"));
}

void TFormJS107::FormCreate() {
    StaffFilteredReport::FormCreate();
    {
        const QSignalBlocker block(ComboBox_DJLX);
        ComboBox_DJLX->clear();
        ComboBox_DJLX->addItem(QStringLiteral("全部"));
        // These captions are also the filter values, since summarise passes the current text as
        // billKind. Rewording one changes what is searched for.
        for (const char* caption :
             {"采购订货单", "采购入库单", "采购退货单", "销售订货单", "销售出库单", "销售退货单",
              "充值单", "收款单", "付款单", "收入单", "支出单", "待摊费用发生单"})
            ComboBox_DJLX->addItem(QString::fromUtf8(caption));
        ComboBox_DJLX->setCurrentIndex(0);
    }
    const QSignalBlocker block(DBLookupComboBox_JSFS);
    DBLookupComboBox_JSFS->clear();
    // "全部" stands first, as the code "%" sorts before every method code.
    DBLookupComboBox_JSFS->addItem(QStringLiteral("全部"), QStringLiteral("%"));
    try {
        SQL_BM_JSFS.open(
            QStringLiteral("select * from BM_JSFS where QY_FLAG='T' and LX<9 order by BM"));
        for (int r = 0; r < SQL_BM_JSFS.recordCount(); ++r)
            DBLookupComboBox_JSFS->addItem(SQL_BM_JSFS.valueAt(r, QStringLiteral("MC")).toString(),
                                           SQL_BM_JSFS.valueAt(r, QStringLiteral("BM")).toString());
    } catch (const DbError& e) {
        Prompt::instance().warn(e.text());
    }
    // Set after the try block, so when the methods cannot be read the box still stands on its
    // first entry, which filters nothing out.
    DBLookupComboBox_JSFS->setCurrentIndex(0);
}

void TFormJS107::FormClose() {
    SQL_BM_JSFS.close();
    StaffFilteredReport::FormClose();
}

// Call this after FormCreate, which clears the list and would drop an entry added here. The first
// setKey reports whether the code is listed; if not, the entry is added and the second call
// selects it.
void TFormJS107::setMethod(const QString& code, const QString& name) {
    // A disabled or multi-account method is not in the list; its code still filters.
    if (!setKey(DBLookupComboBox_JSFS, code)) {
        DBLookupComboBox_JSFS->addItem(name, code);
        setKey(DBLookupComboBox_JSFS, code);
    }
}

QList<ReportSummary::Field> TFormJS107::fields() const {
    return MoneyReports::AnalysisFields();
}

ReportSummary::Table TFormJS107::summarise(Connection& conn, const ReportSummary::Filter& filter,
                                           const ReportSummary::Grouping&) {
    MoneyReports::MoneyFilter f = moneyFilter(filter);
    // The two boxes say "all" differently: the method sends its key "%", while the document kind
    // sends the caption "全部" itself. The grouping argument is not used.
    f.method = key(DBLookupComboBox_JSFS);
    f.billKind = ComboBox_DJLX->currentText();
    return MoneyReports::Analysis(conn, f);
}

std::optional<QString> TFormJS107::reportValue(const QString& name) const {
    if (name == QStringLiteral("单据类型"))
        return ComboBox_DJLX->currentText();
    if (name == QStringLiteral("结算方式"))
        return DBLookupComboBox_JSFS->currentText();
    if (name == QStringLiteral("经办人"))
        return DBLookupComboBox_JBR->currentText();
    if (name == QStringLiteral("制单人"))
        return DBLookupComboBox_ZDR->currentText();
    if (name == QStringLiteral("审核人"))
        return DBLookupComboBox_SHR->currentText();
    return StaffFilteredReport::reportValue(name);
}

void TFormJS107::DBGridEh1DblClick() {
    if (!ClientDataSet1.isOpen() || ClientDataSet1.isEmpty())
        return;
    // ID and LX come from the current row and together tell OpenBill which document to show.
    const QString id = ClientDataSet1.asString(QStringLiteral("ID"));
    if (id.isEmpty())
        return; // the total row
    OpenBill(ClientDataSet1.asString(QStringLiteral("LX")), id);
}
