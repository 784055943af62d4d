/*
 * Shows a cost-difference bill whose lines are produced by the bill object and not by the
 * operator. A changed department reaches headerFieldChanged, which calls GenerateLines; that opens
 * the insert and delete gate through generating_, lets the bill propose lines for the department's
 * store, and records the department in linesDept_.
 */
#include "inventory/ui/KC_TZDForm.h"

#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"

#include <QPushButton>

TFormKC_TZD::TFormKC_TZD(QWidget* owner)
    : TStockBillForm(std::make_unique<CostDifferenceBill>(TFormDM::Instance().MainConnection),
                     QStringLiteral("库存成本差额调整单"), owner) {
    setObjectName(QStringLiteral("FormKC_TZD"));
    editTraits().lineNumberFields = {QStringLiteral("JE")};
    if (auto* layout = findChild<QPushButton*>(QStringLiteral("tbSZBL")))
        layout->hide();
    // Lines come and go only with a proposal.
    SQL_MX().beforeInsert = [this](Dataset&) { return generating_; };
    SQL_MX().beforeDelete = [this](Dataset&) { return generating_; };
}

TFormKC_TZD::~TFormKC_TZD() = default;

void TFormKC_TZD::declareLineColumns(DBGrid* grid) {
    grid->beginUpdate();
    // The code decides which stock row a line posts to: it is never typed.
    DeclareProductColumns(grid, false, 4);
    grid->addColumn(QStringLiteral("JE"), QStringLiteral("成本差额"), 90, false);
    grid->endUpdate();
}

bool TFormKC_TZD::EnterProduct(const QString& code, ProductEntry how) {
    Q_UNUSED(code);
    Q_UNUSED(how);
    return false;
}

void TFormKC_TZD::newBillShown() {
    // Cleared before the base class runs, so a department set there counts as new even if the
    // previous bill had the same one.
    linesDept_.clear();
    TStockBillForm::newBillShown();
}

void TFormKC_TZD::billShown() {
    linesDept_ = SQL_ZB().asString(QStringLiteral("BMBM"));
}

void TFormKC_TZD::headerFieldChanged(const QString& field) {
    // Going from department 01 to blank and back to 01 keeps the lines: GenerateLines ignores the
    // blank, and linesDept_ is still 01.
    if (field.compare(QLatin1String("BMBM"), Qt::CaseInsensitive) != 0 || generating_ ||
        !isOpenUnaudited() || SQL_ZB().asString(QStringLiteral("BMBM")) == linesDept_)
        return;
    guarded([this] { GenerateLines(); });
}

void TFormKC_TZD::GenerateLines() {
    CostDifferenceBill& b = costBill();
    const QString dept = b.SQL_ZB.asString(QStringLiteral("BMBM"));
    if (!isOpenUnaudited() || dept.isEmpty())
        return;
    generating_ = true;
    ready = false;
    QString first;
    try {
        first = b.generate(StoreOfDepartment(b.connection(), dept));
    } catch (...) {
        generating_ = false;
        ready = true;
        throw;
    }
    generating_ = false;
    ready = true;
    // Set only after success, so choosing the department again after a failure tries again.
    linesDept_ = dept;
    if (!first.isEmpty())
        TFormDM::SetSummaryFromBillName(kind(), b.SQL_ZB, first);
    CalcTotals();
}

bool TFormKC_TZD::CheckLines() {
    if (document().isAudited())
        return true;
    // Lines are proposed numbered and summarised: nothing is renumbered here.
    if (SQL_MX().isEmpty()) {
        MsgBox(this, QStringLiteral("还没有填商品明细呢！"), PromptCaption::kTip,
               MB::OK | MB::ICONWARNING);
        return false;
    }
    return true;
}
