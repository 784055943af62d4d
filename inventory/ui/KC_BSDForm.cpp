/*
 * Sets up the stock bill window for losses and adds a reason to its lines. Text typed into the
 * reason cell goes through SQL_MXBSYYSetText, which settles on a name and writes it with setValue;
 * the chooser button writes its pick the same way. The field-change hook then keeps the value in
 * LastLossReason, and the insert hook copies it into the next new line.
 */
#include "inventory/ui/KC_BSDForm.h"

#include "inventory/LossReasons.h"
#include "masterdata/ui/ChoiceDelegate.h"
#include "platform/db/DatasetFields.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/DMForm.h"

namespace {

const QString kReason = QStringLiteral("BSYY");
const QString kReasonCaption = QStringLiteral("报损原因");

} // namespace

TFormKC_BSD::TFormKC_BSD(QWidget* owner)
    : TStockBillForm(
          std::make_unique<StockBill>(StockBill::Kind::Loss, TFormDM::Instance().MainConnection),
          QStringLiteral("报损单"), owner) {
    setObjectName(QStringLiteral("FormKC_BSD"));
    editTraits().productNeedsDepartment = true;
    editTraits().picksFromStock = true;
    addBarcodeBox(2, 0);
    Dataset& lines = SQL_MX();
    DatasetFields::of(lines).define(kReason, FieldKind::String).onSetText =
        [this](Dataset&, const QString&, const QString& text) {
            guarded([&] { SQL_MXBSYYSetText(text.trimmed()); });
        };
    // The handler already installed is kept and called at the end of the new one, since assigning
    // onFieldChange replaces it.
    auto fieldChanged = lines.onFieldChange;
    lines.onFieldChange = [this, fieldChanged](Dataset& ds, const QString& field) {
        if (field.compare(kReason, Qt::CaseInsensitive) == 0)
            LastLossReason = ds.asString(kReason);
        if (fieldChanged)
            fieldChanged(ds, field);
    };
    // The earlier insert handler runs first and the reason is added after it. With no remembered
    // reason the field is left alone.
    auto inserted = lines.afterInsert;
    lines.afterInsert = [this, inserted](Dataset& ds) {
        if (inserted)
            inserted(ds);
        if (!LastLossReason.isEmpty())
            ds.setValue(kReason, LastLossReason);
    };
}

TFormKC_BSD::~TFormKC_BSD() = default;

void TFormKC_BSD::declareLineColumns(DBGrid* grid) {
    grid->beginUpdate();
    DeclareProductColumns(grid, true, 4);
    declareQuantityColumns(grid);
    grid->addColumn(kReason, kReasonCaption, 120, true);
    grid->endUpdate();
}

void TFormKC_BSD::FormCreate() {
    TStockBillForm::FormCreate();
    // The column is found by its field, because its position depends on how many columns were
    // declared before it.
    const int reason = DBGridEh1->indexOfField(kReason);
    if (reason >= 0)
        DBGridEh1->setItemDelegateForColumn(reason, new ChoiceDelegate(DBGridEh1, [this] {
                                                guarded([this] { BSYYEditButtonClick(); });
                                            }));
}

double TFormKC_BSD::unitValueOf(const Dataset& product) const {
    return static_cast<const StockBill&>(document()).unitValue(product);
}

void TFormKC_BSD::BSYYEditButtonClick() {
    if (!isOpenUnaudited() || SQL_MX().isEmpty())
        return;
    QString code, name;
    // The reason's name is stored, not its code; a cancelled chooser leaves the line as it was.
    if (TFormDM::ChooseCode(code, name, kReasonCaption, QStringLiteral("BM_BSYY"), QString()))
        SQL_MX().setValue(kReason, name);
}

void TFormKC_BSD::SQL_MXBSYYSetText(const QString& text) {
    if (text.isEmpty())
        return;
    Dataset reasons;
    LossReasons::find(document().connection(), text, reasons);
    // The typed text is the default, so with no match it is kept as a free reason. One match
    // replaces it with that reason's MC, for example a typed fragment becomes the full name.
    // Several matches open the chooser, and cancelling it keeps the old reason.
    QString chosen = text;
    if (reasons.recordCount() == 1) {
        chosen = reasons.asString(QStringLiteral("MC"));
    } else if (reasons.recordCount() > 1) {
        QString code, name;
        if (!TFormDM::ChooseCode(code, name, kReasonCaption, QStringLiteral("BM_BSYY"), text))
            return;
        chosen = name;
    }
    SQL_MX().setValue(kReason, chosen);
}
