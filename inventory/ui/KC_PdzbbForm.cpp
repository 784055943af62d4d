/*
 * Runs the dialog in which a store's counted quantities are entered before a stock-taking bill is
 * made from them. The rows live in sheet_ and the grid shows and edits them directly. Typed codes,
 * chosen products and scanned barcodes all meet in FillSheetRow, while list and terminal imports
 * fill the rows in bulk. A scan puts 1 in the quantity box, and the box's focus events then let
 * Edit_SLExit correct the row's count. Open cell edits are posted before actions that read or
 * replace rows, and leaving asks first when changes are pending.
 */
#include "inventory/ui/KC_PdzbbForm.h"

#include "inventory/ui/KC_LPMXForm.h"
#include "masterdata/ui/GridTools.h"
#include "masterdata/ui/ListImport.h"
#include "platform/db/DatasetFields.h"
#include "platform/office/SheetReader.h"
#include "platform/office/TCovExcel.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "platform/ui/qt/WaitCursor.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/AttributeCaptions.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/ToolButtons.h"
#include "trade/ui/BillChoosers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

using PromptCaption::kTip;
// Windows virtual-key codes, sent together as Shift+Tab when a typed code is not accepted.
constexpr int kVkShift = 0x10;
constexpr int kVkTab = 0x09;
const QString kCount = QStringLiteral("SPSL");

} // namespace

// Runs fn and shows a database or office error as a warning; the rest of fn is skipped and the
// window stays usable. Other exceptions pass through.
template <class Fn> void TFormKC_Pdzbb::guarded(Fn&& fn) {
    try {
        fn();
    } catch (const DbError& e) {
        MsgBox(this, e.text(), kTip, MB::OK | MB::ICONWARNING);
    } catch (const OfficeError& e) {
        MsgBox(this, e.text(), kTip, MB::OK | MB::ICONWARNING);
    }
}

// The caller takes over the returned dialog, although it is also a Qt child of owner.
TFormKC_Pdzbb* TFormKC_Pdzbb::CreateForDept(QWidget* owner, const QString& deptName,
                                            const QString& store) {
    return new TFormKC_Pdzbb(owner, deptName, store);
}

// Builds the widgets, then the dataset's handlers and formats, then the columns, and opens the
// sheet last, so the first rows already meet all of them.
TFormKC_Pdzbb::TFormKC_Pdzbb(QWidget* owner, const QString& deptName, const QString& store)
    : QDialog(owner), sheet_(TFormDM::Instance().MainConnection) {
    setObjectName(QStringLiteral("FormKC_Pdzbb"));
    setWindowTitle(QStringLiteral("登记盘点准备表") + QStringLiteral("(部门：") + deptName +
                   QLatin1Char(')'));
    auto* root = new QVBoxLayout(this);

    auto* tools = new QHBoxLayout;
    DBNavigator1 =
        recordNavigator(this, this,
                        {{"|<", "第一行", [this] { stepRows(SQL_FB(), RowStep::First); }},
                         {"<", "上一行", [this] { stepRows(SQL_FB(), RowStep::Prior); }},
                         {">", "下一行", [this] { stepRows(SQL_FB(), RowStep::Next); }},
                         {">|", "最后一行", [this] { stepRows(SQL_FB(), RowStep::Last); }},
                         {"+", "插入一行",
                          [this] {
                              // The cell being edited is posted before the insert moves the
                              // current row away from it.
                              DBGridEh1->postEdit();
                              SQL_FB().insert();
                              focusCodeColumn();
                          }},
                         {"-", "删除当前行", [this] {
                              if (!SQL_FB().isEmpty())
                                  SQL_FB().remove();
                          }}});
    tools->addWidget(DBNavigator1);
    addToolButtons<TFormKC_Pdzbb>(this, tools,
                                  {{"tbSave", "保存[&S]", &TFormKC_Pdzbb::tbSaveClick},
                                   {"tbImport", "导入[&I]", &TFormKC_Pdzbb::tbImportClick},
                                   {"tbDC", "导出[&O]", &TFormKC_Pdzbb::tbExportClick},
                                   {"tbPrint", "打印[&P]", &TFormKC_Pdzbb::tbPrintClick}});
    // The hot-key button is there as in every list window; this window's keys are fixed.
    auto* hotKey = new QPushButton(QStringLiteral("热键[&H]"), this);
    hotKey->setObjectName(QStringLiteral("tbHotKey"));
    hotKey->setAutoDefault(false);
    tools->addWidget(hotKey);
    tools->addStretch(1);
    addToolButtons<TFormKC_Pdzbb>(this, tools, {{"tbExit", "退出[&E]", &TFormKC_Pdzbb::reject}});
    root->addLayout(tools);

    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataset(&sheet_.SQL_FB);
    DBGridEh1->setToolTip(QStringLiteral("Ctrl+Enter 选择商品 ； 双击－显示图例、库存"));
    root->addWidget(DBGridEh1, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("商品条码："), this));
    Edit_Codebar = new QLineEdit(this);
    Edit_Codebar->setObjectName(QStringLiteral("Edit_Codebar"));
    bottom->addWidget(Edit_Codebar, 2);
    bottom->addWidget(new QLabel(QStringLiteral("数量："), this));
    Edit_SL = new QLineEdit(this);
    Edit_SL->setObjectName(QStringLiteral("Edit_SL"));
    // QLineEdit has no signal for receiving the focus, so eventFilter watches for it to note the
    // quantity before a correction.
    Edit_SL->installEventFilter(this);
    bottom->addWidget(Edit_SL, 1);
    bottom->addWidget(
        guardedPushButton(this, this, "btClear", "清空盘点准备表(&C)", [this] { btClearClick(); }));
    bottom->addWidget(guardedPushButton(this, this, "btTerminal", "导入盘点机数据(&I)",
                                        [this] { btTerminalClick(); }));
    bottom->addWidget(
        guardedPushButton(this, this, "btMissed", "查看漏盘商品(&L)", [this] { btMissedClick(); }));
    root->addLayout(bottom);

    connect(Edit_Codebar, &QLineEdit::returnPressed, this,
            [this] { guarded([this] { Edit_CodebarEnter(); }); });
    // Enter and leaving the box both end the correction (editingFinished comes for either).
    connect(Edit_SL, &QLineEdit::editingFinished, this,
            [this] { guarded([this] { Edit_SLExit(); }); });
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] {
        // With no row there is no product code to show a picture for.
        if (SQL_FB().isOpen() && !SQL_FB().isEmpty())
            BillChoosers::instance().ShowPicture(SQL_FB().asString(QStringLiteral("SPBM")),
                                                 sheet_.store());
    });

    // The window's fixed keys. Return on the main keyboard and Enter on the keypad are different
    // keys to Qt, so the chooser is bound to both.
    const struct {
        QKeySequence key;
        std::function<void()> run;
    } keys[] = {{QKeySequence(Qt::Key_F1), [this] { focusCodeColumn(); }},
                {QKeySequence(Qt::Key_F2), [this] { Edit_Codebar->setFocus(); }},
                {QKeySequence(Qt::Key_F3),
                 [this] {
                     focusCodeColumn();
                     ChooseProducts();
                 }},
                {QKeySequence(Qt::Key_F4),
                 [this] {
                     DBGridEh1->postEdit();
                     BillChoosers::instance().SearchProduct(SQL_FB());
                 }},
                {QKeySequence(Qt::CTRL | Qt::Key_Return), [this] { ChooseProducts(); }},
                {QKeySequence(Qt::CTRL | Qt::Key_Enter), [this] { ChooseProducts(); }}};
    for (const auto& k : keys) {
        auto* shortcut = new QShortcut(k.key, this);
        // The shortcut works while the focus is on this dialog or one of its child widgets.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // The action is copied into the lambda because the table ends with the constructor.
        connect(shortcut, &QShortcut::activated, this, [this, run = k.run] { guarded(run); });
    }

    Dataset& rows = sheet_.SQL_FB;
    rows.afterInsert = [](Dataset& ds) { ds.setValue(QStringLiteral("XH"), ds.recordCount()); };
    // Text typed as a product code is not stored as it stands: it is a search text, and
    // FillSheetRow fills the row from the product found.
    DatasetFields::of(rows).define(QStringLiteral("SPBM"), FieldKind::String).onSetText =
        [this](Dataset& ds, const QString&, const QString& text) {
            const QString code = text.trimmed();
            // Emptying the cell clears the code and starts no search, so no "not found" message
            // appears.
            if (code.isEmpty()) {
                ds.setValue(QStringLiteral("SPBM"), QVariant());
                return;
            }
            // The lookup is started from inside a cell edit, so a database error is caught here
            // and not passed out through the grid.
            guarded([&] { FillSheetRow(code, InventoryBill::Match::Typed); });
        };
    DatasetFields::of(rows).define(kCount, FieldKind::BCD).displayFormat = QStringLiteral("0.00");
    TFormDM::HookBCDSetText(rows, [](Dataset& ds, const QString& field, const QString& text) {
        TFormDM::SetDecimalFieldText(ds, field, text, QStringLiteral("实盘数量"));
    });

    DBGridEh1->beginUpdate();
    DBGridEh1->addColumn(QStringLiteral("XH"), QStringLiteral("序号"), 36, false);
    DBGridEh1->addColumn(QStringLiteral("SPBM"), QStringLiteral("商品编码"), 100, true);
    DBGridEh1->addColumn(QStringLiteral("SPMC"), QStringLiteral("商品名称"), 140, false);
    // The column names are built from the number: i = 3 gives SX03, with the caption that
    // attributeTitle has for 3.
    for (int i = 1; i <= 4; ++i)
        DBGridEh1->addColumn(QStringLiteral("SX0%1").arg(i), attributeTitle(i), 60, false);
    DBGridEh1->addColumn(QStringLiteral("JLDW"), QStringLiteral("单位"), 40, false);
    DBGridEh1->addColumn(kCount, QStringLiteral("实盘数量"), 70, true);
    DBGridEh1->addColumn(QStringLiteral("HWBH"), QStringLiteral("货位编号"), 70, false);
    DBGridEh1->endUpdate();
    // If opening fails, the message is shown and the dialog still comes up with its rows closed,
    // which is why the methods below ask isOpen first.
    guarded([&] {
        sheet_.open(store);
        TFormDM::ApplyFieldFormats(rows);
        DMWindows::ApplyGridLayout(DBGridEh1, QString(), QString());
    });
    resize(900, 560);
    focusCodeColumn();
}

TFormKC_Pdzbb::~TFormKC_Pdzbb() {
    sheet_.SQL_FB.afterInsert = nullptr;
}

// Gives the grid the focus in any case, but moves to the code cell only when there is a row and
// the column exists.
void TFormKC_Pdzbb::focusCodeColumn() {
    DBGridEh1->setFocus();
    const int c = DBGridEh1->indexOfField(QStringLiteral("SPBM"));
    if (!SQL_FB().isOpen() || SQL_FB().isEmpty() || c < 0)
        return;
    // recNo counts from 1 and model rows from 0, so record 1 is row 0.
    DBGridEh1->setCurrentIndex(DBGridEh1->model()->index(SQL_FB().recNo() - 1, c));
}

// Puts the chosen products into the sheet by exact code, one row each. Cancelling the chooser
// changes nothing beyond posting the open cell.
void TFormKC_Pdzbb::ChooseProducts() {
    DBGridEh1->postEdit();
    QStringList list;
    if (!BillChoosers::instance().ChooseProduct(list))
        return;
    for (int i = 0; i < list.size(); ++i) {
        // The first product uses the current row and each later one a new row. Three products
        // chosen on a sheet of five rows append two; on an empty sheet all three are appended.
        if (i > 0 || SQL_FB().isEmpty())
            SQL_FB().append();
        FillSheetRow(list.at(i), InventoryBill::Match::Code);
    }
}

// The common way in for typed, chosen and scanned products. It writes to the sheet only when
// exactly one product is settled, and returns false otherwise. The mode steers the search and is
// also handed to fillRow.
bool TFormKC_Pdzbb::FillSheetRow(const QString& text, InventoryBill::Match mode) {
    Dataset product;
    sheet_.findProducts(product, text, mode);
    if (product.isEmpty()) {
        MsgBox(this, QStringLiteral("无符合条件的商品！"), kTip, MB::OK | MB::ICONWARNING);
        // Shift+Tab steps the focus back after a typed code; scanned and chosen products were not
        // entered in a cell, so it is not sent for them.
        if (mode == InventoryBill::Match::Typed)
            DMWindows::SendKeyChord(kVkShift, kVkTab, 0, 0);
        return false;
    }
    // The chooser opens only for several matches, and a true answer means that none was picked.
    if (product.recordCount() > 1 && BillChoosers::instance().PickProductRow(product, QString())) {
        if (mode == InventoryBill::Match::Typed)
            DMWindows::SendKeyChord(kVkShift, kVkTab, 0, 0);
        return false;
    }
    sheet_.fillRow(product, mode);
    return true;
}

// Takes a scanned or typed barcode when Enter is pressed. Enter in an empty box just moves the
// focus on.
void TFormKC_Pdzbb::Edit_CodebarEnter() {
    const QString text = Edit_Codebar->text().trimmed();
    if (text.isEmpty()) {
        focusNextChild();
        return;
    }
    // Posted first, because filling by barcode may leave the row that is being edited.
    DBGridEh1->postEdit();
    FillSheetRow(text, InventoryBill::Match::Barcode);
    // Shows the quantity of one scan. When the user enters the box, this 1 is remembered as the
    // part of the count that a correction replaces.
    Edit_SL->setText(QStringLiteral("1"));
    Edit_Codebar->clear();
}

// Notes the quantity as the box gets the focus and opens a correction, which Edit_SLExit closes.
// Text that is not a number counts as 0. The event still goes on to the base, so the box behaves
// as usual.
bool TFormKC_Pdzbb::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit_SL && event->type() == QEvent::FocusIn) {
        bool number = false;
        const double v = Edit_SL->text().trimmed().toDouble(&number);
        remembered_ = number ? v : 0;
        correcting_ = true;
    }
    return QDialog::eventFilter(watched, event);
}

// Replaces the remembered quantity in the current row's count by the one now typed, leaving what
// earlier scans added.
void TFormKC_Pdzbb::Edit_SLExit() {
    // editingFinished can come twice, for Enter and again when the focus leaves. Without this
    // check the same correction would be applied twice.
    if (!correcting_)
        return;
    correcting_ = false;
    Dataset& rows = SQL_FB();
    if (!rows.isOpen() || rows.isEmpty())
        return;
    const QString typed = Edit_SL->text().trimmed();
    bool number = false;
    const double v = typed.toDouble(&number);
    // With 7 in the row, 1 remembered and 5 typed, the count becomes 7 - 1 + 5 = 11. An emptied
    // box counts as 0 and gives 6.
    const double count = rows.asFloat(kCount) - remembered_ + (number ? v : 0);
    // Text that is not a number goes to the check as typed, so that the check can refuse it. For a
    // number the resulting count is checked, not the number typed.
    const QString text = number ? DecimalRounding::decimalText(count) : typed;
    // A true answer means the value was refused. An empty text is checked as "0", so emptying the
    // box is a valid correction.
    if (TFormDM::CheckDecimalText(rows, kCount, text.isEmpty() ? QStringLiteral("0") : text,
                                  QStringLiteral("数量"))) {
        Edit_SL->setText(DecimalRounding::decimalText(remembered_));
        Edit_SL->setFocus();
        // Set by hand because after Enter the box still has the focus, so setFocus brings no
        // FocusIn event and eventFilter would not open the correction again.
        correcting_ = true;
        return;
    }
    rows.setValue(kCount, count);
    rows.post();
    // Back to the barcode box for the next scan. Leaving the quantity box may raise
    // editingFinished again, which the cleared correcting_ ignores.
    Edit_Codebar->setFocus();
}

// Catches the database error itself instead of using guarded, so the user sees that saving failed
// together with the reason. The success message is reached only when save returns normally.
void TFormKC_Pdzbb::tbSaveClick() {
    DBGridEh1->postEdit();
    try {
        sheet_.save();
    } catch (const DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), e.text(), kTip,
                         MB::OK | MB::ICONWARNING);
        return;
    }
    MsgBox(this, QStringLiteral("保存成功！"), kTip, MB::OK | MB::ICONINFORMATION);
}

void TFormKC_Pdzbb::tbImportClick() {
    guarded([&] {
        // ListImport yields a callable that may be unset; then, or with the rows closed, the
        // button does nothing.
        if (!ListImport() || !SQL_FB().isOpen())
            return;
        DBGridEh1->postEdit();
        Dataset& rows = SQL_FB();
        // Marks the dataset as being filled for the length of the import. EndImport takes the mark
        // off in its destructor, so this also happens when the import throws and guarded reports
        // the error.
        rows.setProperty("Tag", ControlTag::Filling);
        struct EndImport {
            Dataset& rows;
            ~EndImport() { rows.setProperty("Tag", ControlTag::None); }
        } end{rows};
        ListImport()(this, QStringLiteral("KC_Pdzbb"), DBGridEh1);
    });
}

void TFormKC_Pdzbb::tbExportClick() {
    guarded([&] {
        // Posted first so that a count still being typed is in the exported table.
        DBGridEh1->postEdit();
        DMWindows::ExportToExcel(DBGridEh1, QStringLiteral("盘点准备表"), QStringLiteral("黑体"),
                                 18);
    });
}

void TFormKC_Pdzbb::tbPrintClick() {
    guarded([&] {
        // The print reads the dataset, not the grid's editor, so an open cell has to be posted to
        // appear on paper.
        DBGridEh1->postEdit();
        DMWindows::PrintDataSetTable(QStringLiteral("盘点准备表"), QString(),
                                     QStringLiteral("制表日期：") +
                                         ServerDate.toString(Qt::ISODate),
                                     SQL_FB(), 9, true, 1, 0);
    });
}

void TFormKC_Pdzbb::btClearClick() {
    guarded([&] {
        // The second button is the default, so pressing Enter by habit keeps the sheet.
        if (MsgBox(this, QStringLiteral("您确信要清空盘点准备表吗?"), kTip,
                   MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
            return;
        sheet_.clear();
    });
}

void TFormKC_Pdzbb::btTerminalClick() {
    guarded([&] {
        const QString file =
            Prompt::instance().openFileName(this, QStringLiteral("选择盘点机文件"), QString(),
                                            QStringLiteral("Excel files (*.xls)"));
        // An empty name means that the file dialog was cancelled.
        if (file.isEmpty())
            return;
        DBGridEh1->postEdit();
        QString unknown;
        {
            // The inner block restores the cursor before a message is shown, so the wait cursor
            // covers only the reading and the import.
            WaitCursor wait;
            const Sheet rows = readFirstSheet(
                file, {.keepEmptyRows = true, .preferredSheet = QStringLiteral("Sheet1")});
            // Returns barcode text for which no product was found, or an empty string when there
            // is nothing to report. It is shown as a warning after the import has ended.
            unknown = sheet_.importTerminal(rows);
        }
        if (!unknown.isEmpty())
            MsgBox(this,
                   QStringLiteral("该条码(") + unknown +
                       QStringLiteral(")无符合条件的商品与之对应！"),
                   kTip, MB::OK | MB::ICONWARNING);
    });
}

void TFormKC_Pdzbb::btMissedClick() {
    guarded([&] {
        // The list is modal and is deleted here when it closes. It compares the store's stock with
        // the stored sheet, so rows not yet saved are not what it works from.
        std::unique_ptr<TFormKC_LPMX> list(
            TFormKC_LPMX::CreateForCount(this, TFormKC_LPMX::Sheet, sheet_.store(), QString()));
        Prompt::instance().runModal(list.get());
    });
}

// Answers whether the window may close. The open cell is posted first so that a value still being
// typed counts as a pending change; without pending changes nothing is asked.
bool TFormKC_Pdzbb::FormCloseQuery() {
    DBGridEh1->postEdit();
    if (!TFormDM::HasPendingChanges(SQL_FB()))
        return true;
    return MsgBox(this, QStringLiteral("数据还没有保存，您确信要退出吗？"), QStringLiteral("提示"),
                  MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) == ID::YES;
}

// Qt sends Esc and the window's close button through reject, as the exit button does here, so this
// one place covers them all. The rows are closed only after the user has agreed, since a refusal
// returns to the sheet.
void TFormKC_Pdzbb::reject() {
    if (!FormCloseQuery())
        return;
    SQL_FB().close();
    QDialog::reject();
}
