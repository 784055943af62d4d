/*
 * Adapts the common stock bill window to opening stock: an editable list of bill numbers takes the
 * place of the plain number box, and lines can be imported. Edit_ID stays hidden but still holds
 * the number for the base window, so ComboBox1 and Edit_ID are kept equal in both directions.
 * syncing_ marks changes the code makes to the combo, so that they are not taken for typing.
 * keptDate_ carries the date on screen over to the next new bill, and ready is off while lines are
 * changed in bulk.
 */
#include "inventory/ui/QC_KCDForm.h"

#include "masterdata/ui/ListImport.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "platform/ui/qt/WaitCursor.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "trade/ui/BillChoosers.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

TFormQC_KCD::TFormQC_KCD(QWidget* owner)
    : TStockBillForm(std::make_unique<OpeningStockBill>(TFormDM::Instance().MainConnection),
                     QStringLiteral("期初商品库存单"), owner) {
    setObjectName(QStringLiteral("FormQC_KCD"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    // Typed text must not enter the list by itself; numbers are added by fillNumbers and
    // afterSave.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->lineEdit()->setMaxLength(16);
    Edit_ID->hide();
    headerLayout()->addWidget(ComboBox1, 0, 1);
    setTabOrder(ComboBox1, DateTimePicker1);
    addBarcodeBox(2, 0);
    // No handler, no print, no voucher.
    DBLookupComboboxEh_JBR->hide();
    if (QLayoutItem* label = headerLayout()->itemAtPosition(1, 4))
        label->widget()->hide();
    for (const char* name : {"tbPrint"})
        if (auto* b = findChild<QPushButton*>(QLatin1String(name)))
            b->hide();
    btDYPZ->hide();
    auto* import = new QPushButton(QStringLiteral("导入[&I]"), this);
    import->setObjectName(QStringLiteral("tbImport"));
    import->setAutoDefault(false);
    // The position counts the buttons the base window has already put in the row, so it depends on
    // their number and order.
    toolRow()->insertWidget(7, import);
    connect(import, &QPushButton::clicked, this, [this] { guarded([this] { tbImportClick(); }); });
    // A double click on a line shows nothing here.
    disconnect(DBGridEh1, &QAbstractItemView::doubleClicked, this, nullptr);

    connect(ComboBox1, &QComboBox::editTextChanged, this, [this] {
        if (!syncing_)
            ComboBox1Change();
    });
    connect(ComboBox1->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { guarded([this] { ComboBox1Exit(); }); });
    // Whatever the window puts into its number (a saved bill's number, a new one, a refusal's
    // blank) shows in the combo; the date shown then stays for a new bill.
    connect(Edit_ID, &QLineEdit::textChanged, this, [this](const QString& text) {
        keptDate_ = DateTimePicker1->date();
        if (ComboBox1->currentText() == text)
            return;
        syncing_ = true;
        ComboBox1->setEditText(text);
        syncing_ = false;
    });
}

TFormQC_KCD::~TFormQC_KCD() = default;

void TFormQC_KCD::declareLineColumns(DBGrid* grid) {
    grid->beginUpdate();
    DeclareProductColumns(grid, true, 4);
    declareQuantityColumns(grid);
    grid->endUpdate();
}

void TFormQC_KCD::FormCreate() {
    TStockBillForm::FormCreate();
    guarded([this] {
        // Opening stock is held by departments, never by a section.
        TFormDM::OpenDeptList(deptList, true, true, QString());
        DBLookupComboboxEh_BM->clear();
        for (int r = 0; r < deptList.recordCount(); ++r)
            DBLookupComboboxEh_BM->addItem(deptList.valueAt(r, "MC").toString(),
                                           deptList.valueAt(r, "BM"));
        fillNumbers();
    });
    keptDate_ = DateTimePicker1->date();
}

// Clearing and refilling can change the edit text, so it is saved first and put back. syncing_
// keeps these steps from acting as a number typed by the user.
void TFormQC_KCD::fillNumbers() {
    syncing_ = true;
    const QString text = ComboBox1->currentText();
    ComboBox1->clear();
    ComboBox1->addItems(openingBill().billNumbers());
    ComboBox1->setEditText(text);
    syncing_ = false;
}

void TFormQC_KCD::ComboBox1Change() {
    {
        // With signals on, the textChanged handler would write the trimmed number back into the
        // combo, and a blank typed after "A1" would vanish at once. As the change is silent,
        // Edit_IDChange is called directly below.
        const QSignalBlocker quiet(Edit_ID);
        Edit_ID->setText(ComboBox1->currentText().trimmed());
    }
    // Noted before Edit_IDChange runs, so it is the date that was on screen when the number was
    // edited.
    keptDate_ = DateTimePicker1->date();
    Edit_IDChange();
}

void TFormQC_KCD::ComboBox1Exit() {
    // Brings Edit_ID up to date if it differs, so that Edit_IDExit works on the number the combo
    // shows.
    if (Edit_ID->text() != ComboBox1->currentText().trimmed())
        ComboBox1Change();
    Edit_IDExit();
}

void TFormQC_KCD::newBillShown() {
    TStockBillForm::newBillShown();
    // Put back after the base has set up the new bill. Until a date has been noted keptDate_ is
    // invalid and the base's date stands.
    if (keptDate_.isValid())
        DateTimePicker1->setDate(keptDate_);
}

void TFormQC_KCD::afterSave() {
    const QString number = document().billNo();
    // A bill saved again is already in the list and is not added twice.
    if (ComboBox1->findText(number) < 0) {
        syncing_ = true;
        ComboBox1->addItem(number);
        ComboBox1->setEditText(number);
        syncing_ = false;
    }
}

void TFormQC_KCD::FormActivate() {
    TStockBillForm::FormActivate();
    const QWidget* focused = QApplication::focusWidget();
    // Takes the focus only if it lies outside this window, so coming back does not move the user
    // out of a field.
    if (!focused || !isAncestorOf(focused))
        ComboBox1->setFocus(Qt::ActiveWindowFocusReason);
}

// Handles two hot key actions itself: 101 goes to the number combo, 403 shows the picture of the
// current line's product. Both post the open cell edit first, so that a value being typed is not
// left behind. Everything else, including action 0 for no match, goes to the base.
int TFormQC_KCD::FormKeyDown(QKeyEvent* event) {
    int action = 0;
    guarded([&] {
        if (hotKeys.isOpen())
            action = findHotKey(event, hotKeys);
    });
    if (action == 101) {
        postCellEdit();
        return focusControl(ComboBox1) ? action : 0;
    }
    if (action == 403) {
        postCellEdit();
        if (!document().isOpen() || SQL_MX().isEmpty())
            return 0;
        // The opening stock's pictures belong to no store yet.
        BillChoosers::instance().ShowPicture(SQL_MX().asString(QStringLiteral("SPBM")), QString());
        return action;
    }
    return TStockBillForm::FormKeyDown(event);
}

// An audited bill passes at once and its lines are left alone. Otherwise true means that the lines
// are normalised, at least one exists, every product is known and the summary is set.
bool TFormQC_KCD::CheckLines() {
    OpeningStockBill& b = openingBill();
    if (b.isAudited())
        return true;
    // Lines of quantity 0 are saved: an opening value may stand without a quantity.
    ready = false;
    b.normaliseLines();
    ready = true;
    Dataset& line = SQL_MX();
    if (line.isEmpty()) {
        MsgBox(this, QStringLiteral("还没有填写商品明细呢！"), PromptCaption::kTip,
               MB::OK | MB::ICONWARNING);
        return false;
    }
    // The result is a record number, with 0 for none. Moving to that record first shows the user
    // the line and lets the message read its code.
    if (const int unknown = b.firstUnknownProduct()) {
        line.setRecNo(unknown);
        MsgBox(this, OpeningStockBill::unknownProductText(line.asString(QStringLiteral("SPBM"))),
               PromptCaption::kTip, MB::OK | MB::ICONWARNING);
        return false;
    }
    // The checks may have left the cursor on another line, and the summary is built from the first
    // one. It is cut to 50 characters, so one of 60 loses its last 10.
    line.first();
    SQL_ZB().setValue(QStringLiteral("ZY"),
                      OpeningStockBill::summaryFor(line.asString(QStringLiteral("SPMC"))).left(50));
    return true;
}

void TFormQC_KCD::tbImportClick() {
    if (!isOpenUnaudited() || !ListImport())
        return;
    Dataset& line = SQL_MX();
    const int before = line.recordCount();
    // Imported amounts stay as imported: no line arithmetic until the import is complete.
    ready = false;
    // Covers an exception during the import, which would otherwise leave ready off for good.
    const auto arithmetic = qScopeGuard([this] { ready = true; });
    ListImport()(this, QStringLiteral("QCKCD"), DBGridEh1);
    // The line count tells whether anything came in: 3 lines before and 8 after are completed and
    // the bill is marked changed, while 3 and 3 skip this.
    if (line.recordCount() != before) {
        WaitCursor wait;
        openingBill().completeLines();
        changed();
    }
    // The guard acts only on leaving the method, so ready is set here for CalcTotals to run with
    // it on.
    ready = true;
    CalcTotals();
}
