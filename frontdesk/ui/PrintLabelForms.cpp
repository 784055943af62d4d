/*
 * Builds a work list of products and prints barcode labels or price tags from it; one form class
 * serves both windows, told apart by the labels flag. Rows come from the stock, from a purchase
 * receipt picked in TFormCX_RKD, from the product chooser or from a typed code. FormCreate loads
 * the list and the print format, and printing saves the list first. filling_ and rowCode_ are
 * shared by the entry methods: the first silences the field handler while code writes rows, the
 * second holds the current row's last good product code.
 */
#include "frontdesk/ui/PrintLabelForms.h"

#include "masterdata/MasterEditor.h"
#include "masterdata/ui/ChoiceDelegate.h"
#include "masterdata/ui/GuardedButton.h"
#include "platform/core/IniFile.h"
#include "platform/db/DbError.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "platform/ui/qt/WaitCursor.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/BillReport.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/PrintFormatDesign.h"
#include "trade/ui/CX_CKDJForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using PromptCaption::kTip;
// Virtual keys of the move back one column.
constexpr int kVkShift = 0x10;
constexpr int kVkTab = 0x09;

Connection& db() {
    return TFormDM::Instance().MainConnection;
}

} // namespace

// ---- receipt dialog ---------------------------------------------------------------------------

TFormCX_RKD::TFormCX_RKD(QWidget* owner) : QDialog(owner), receipt_(db()) {
    setObjectName(QStringLiteral("FormCX_RKD"));
    setWindowTitle(QStringLiteral("从[采购入库单]中选取商品"));
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("采购入库单编号："), this));
    Edit_ID = new QLineEdit(this);
    Edit_ID->setObjectName(QStringLiteral("Edit_ID"));
    top->addWidget(Edit_ID);
    guardedButton(this, top, "btFind", "...", [this] { btFindClick(); });
    top->addSpacing(20);
    guardedButton(this, top, "btAll", "全选", [this] { btAllClick(); });
    guardedButton(this, top, "btNone", "全撤", [this] { btNoneClick(); });
    top->addStretch(1);
    guardedButton(this, top, "btOK", "确定[&O]", [this] { btOKClick(); });
    guardedButton(this, top, "btExit", "退出[&E]", [this] { reject(); });
    root->addLayout(top);
    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->beginUpdate();
    const QList<std::pair<QString, QString>> columns = {{"XH", QStringLiteral("序号")},
                                                        {"FLAG", QStringLiteral("选择")},
                                                        {"SPBM", QStringLiteral("商品编码")},
                                                        {"TM", QStringLiteral("商品条码")},
                                                        {"SPMC", QStringLiteral("商品名称")},
                                                        {"SX01", AttrLabel1},
                                                        {"SX02", AttrLabel2},
                                                        {"SX03", AttrLabel3},
                                                        {"SX04", AttrLabel4},
                                                        {"JLDW", QStringLiteral("单位")},
                                                        {"SL", QStringLiteral("数量")}};
    // Only the tick column can be edited; the rest shows the receipt as loaded.
    for (const auto& [field, title] : columns) {
        const int c = DBGridEh1->addColumn(field, title, field == QLatin1String("FLAG") ? 40 : 80);
        DBGridEh1->column(c).readOnly = field != QLatin1String("FLAG");
    }
    // Index 1 is FLAG in the column list above, so this line depends on that order.
    DBGridEh1->column(1).checkBox = true;
    DBGridEh1->endUpdate();
    DBGridEh1->setDataset(&receipt_.lines);
    root->addWidget(DBGridEh1, 1);
    // This signal does not come through a guarded button, so database errors are caught here.
    connect(Edit_ID, &QLineEdit::editingFinished, this, [this] {
        try {
            Edit_IDExit();
        } catch (const DbError& e) {
            warnOwner(this, e.text());
        }
    });
    resize(820, 420);
}

TFormCX_RKD::~TFormCX_RKD() = default;

// Empty unless the dialog was accepted, even if a receipt is loaded, so a cancelled choice cannot
// be taken for a real one.
QString TFormCX_RKD::receiptNo() const {
    return result() == QDialog::Accepted ? receipt_.receiptNo() : QString();
}

// Runs on Enter, on loss of focus and again from OK. The modified flag makes one change of the
// text load the receipt once, so the later calls do not load it over the user's ticks.
void TFormCX_RKD::Edit_IDExit() {
    if (!Edit_ID->isModified())
        return;
    // Cleared before the load, so a number that fails is not tried again until the text is edited.
    Edit_ID->setModified(false);
    const QString number = Edit_ID->text().trimmed();
    if (!number.isEmpty())
        receipt_.load(number);
}

void TFormCX_RKD::btFindClick() {
    TFormCX_CKDJ picker(this, UserDept, QString(), QStringLiteral("RKD_ZB"),
                        QStringLiteral("采购入库单"), CX_CKDJColumns(QStringLiteral("RKD_ZB")), 1);
    if (Prompt::instance().runModal(&picker) != QDialog::Accepted ||
        picker.chosenNumber().isEmpty())
        return;
    Edit_ID->setText(picker.chosenNumber());
    // The picked receipt is loaded directly below; the flag has to be clear so that leaving the
    // edit does not load it a second time.
    Edit_ID->setModified(false);
    receipt_.load(picker.chosenNumber());
}

void TFormCX_RKD::btAllClick() {
    receipt_.tickAll(true);
}

void TFormCX_RKD::btNoneClick() {
    receipt_.tickAll(false);
}

// With no number the dialog just stays open.
void TFormCX_RKD::btOKClick() {
    if (Edit_ID->text().trimmed().isEmpty())
        return;
    // Catches a number that was typed but not yet loaded. If the load throws, accept() is not
    // reached and the dialog stays open.
    Edit_IDExit();
    try {
        receipt_.storeTicks();
    } catch (const DbError&) {
        // The ticks stay as they were stored; the choice itself still holds.
    }
    accept();
}

// ---- label and price-tag windows --------------------------------------------------------------

TLabelPrintForm::TLabelPrintForm(QWidget* owner, bool labels)
    : MdiChildForm(owner), work_(db(), labels), depts_(&db()), categories_(&db()), hotKeys_(&db()) {
    setObjectName(labels ? QStringLiteral("FormPrintTM") : QStringLiteral("FormPrintJQ"));
    setWindowTitle(labels ? QStringLiteral("商品条码打印") : QStringLiteral("商品价签打印"));
    setKeyPreview(true);
    auto* root = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    guardedButton(this, tools, "tbSave", "保存[&S]", [this] { tbSaveClick(); });
    guardedButton(this, tools, "tbDelete", "删除[&D]", [this] { tbDeleteClick(); });
    guardedButton(this, tools, "tbPrint", "打印[&P]", [this] { tbPrintClick(); });
    guardedButton(this, tools, "tbFormat", "格式[&G]", [this] { tbFormatClick(); });
    if (labels)
        guardedButton(
            this, tools, "tbGenerate", "生成[&G]", [this] { tbGenerateClick(); },
            QStringLiteral("保存失败！原因："));
    guardedButton(this, tools, "tbBL", "表栏[&B]",
                  [this] { DMWindows::EditGridLayout(DBGridEh1, key(), QString()); });
    guardedButton(this, tools, "tbHotKey", "热键[&H]",
                  [this] { DMWindows::EditHotKeys(key(), &hotKeys_); });
    guardedButton(this, tools, "tbExit", "退出[&E]", [this] { close(); });
    tools->addStretch(1);
    root->addLayout(tools);

    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("部门："), this));
    ComboBox_BM = new QComboBox(this);
    ComboBox_BM->setObjectName(QStringLiteral("ComboBox_BM"));
    filter->addWidget(ComboBox_BM);
    filter->addWidget(new QLabel(QStringLiteral("商品类别："), this));
    ComboBox_LB = new QComboBox(this);
    ComboBox_LB->setObjectName(QStringLiteral("ComboBox_LB"));
    filter->addWidget(ComboBox_LB);
    CheckBox_Limit =
        new QCheckBox(labels ? QStringLiteral("仅提取没有条码(即值为空)或条码是以20开头的商品")
                             : QStringLiteral("库存数量大于零"),
                      this);
    CheckBox_Limit->setObjectName(QStringLiteral("CheckBox_Limit"));
    filter->addWidget(CheckBox_Limit);
    guardedButton(this, filter, "btStock",
                  labels ? "根据条件从库存中提取商品[&T]" : "根据条件从库存中提取商品[&K]",
                  [this] { btStockClick(); });
    if (labels)
        guardedButton(this, filter, "btReceipt", "从[采购入库单]中提取商品[&K]",
                      [this] { btReceiptClick(); });
    filter->addStretch(1);
    root->addLayout(filter);

    auto* nav = new QHBoxLayout;
    // This refers to a member of the form, so the button lambdas may go on using it after the
    // constructor has returned.
    Dataset& list = work_.list;
    guardedButton(this, nav, "navFirst", "首条", [&list] { list.first(); });
    guardedButton(this, nav, "navPrior", "上条", [&list] { list.prior(); });
    guardedButton(this, nav, "navNext", "下条", [&list] { list.next(); });
    guardedButton(this, nav, "navLast", "末条", [&list] { list.last(); });
    // The navigator buttons stay enabled at all times, so adding and deleting check the state of
    // the list themselves.
    guardedButton(this, nav, "navInsert", "新增", [&list] {
        if (list.isOpen())
            list.append();
    });
    guardedButton(this, nav, "navDelete", "删除", [&list] {
        if (list.isOpen() && !list.isEmpty())
            list.remove();
    });
    nav->addStretch(1);
    root->addLayout(nav);

    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->beginUpdate();
    QList<std::pair<QString, QString>> columns = {{"XH", QStringLiteral("序号")},
                                                  {"SPBM", QStringLiteral("商品编码")}};
    // The barcode column exists in the label window only, and it shifts the columns after it by
    // one.
    if (labels)
        columns << std::pair{QStringLiteral("SPTM"), QStringLiteral("商品条码")};
    columns << std::pair{QStringLiteral("SPMC"), QStringLiteral("商品名称")}
            << std::pair{QStringLiteral("SX01"), AttrLabel1}
            << std::pair{QStringLiteral("SX02"), AttrLabel2}
            << std::pair{QStringLiteral("SX03"), AttrLabel3}
            << std::pair{QStringLiteral("SX04"), AttrLabel4}
            << std::pair{QStringLiteral("JLDW"), QStringLiteral("单位")}
            << std::pair{QStringLiteral("SL"), QStringLiteral("打印数量")}
            << std::pair{QStringLiteral("PFJ"), QStringLiteral("批发价")}
            << std::pair{QStringLiteral("LSJ"), QStringLiteral("零售价")}
            << std::pair{QStringLiteral("HYJ"), QStringLiteral("会员价")};
    // A change in SPBM starts a product lookup through onFieldChange; the other four are plain
    // values that the user may overwrite.
    static const QStringList editable = {"SPBM", "SL", "PFJ", "LSJ", "HYJ"};
    for (const auto& [field, title] : columns) {
        const int c = DBGridEh1->addColumn(field, title, 80);
        DBGridEh1->column(c).readOnly = !editable.contains(field);
    }
    DBGridEh1->column(DBGridEh1->indexOfField(QStringLiteral("SPBM"))).footer =
        DBGridColumn::Footer::Text;
    DBGridEh1->column(DBGridEh1->indexOfField(QStringLiteral("SPBM"))).footerText =
        QStringLiteral("合  计");
    // Columns are found by field because positions differ between the windows: SL is column 9 with
    // the barcode column and column 8 without it.
    DBGridEh1->column(DBGridEh1->indexOfField(QStringLiteral("SL"))).footer =
        DBGridColumn::Footer::Sum;
    DBGridEh1->endUpdate();
    DBGridEh1->setFooterRowCount(1);
    DBGridEh1->setSumListActive(true);
    DBGridEh1->setDataset(&work_.list);
    // The product code cell can open the chooser as well as take typed text.
    DBGridEh1->setItemDelegateForColumn(DBGridEh1->indexOfField(QStringLiteral("SPBM")),
                                        new ChoiceDelegate(DBGridEh1, [this] {
                                            try {
                                                ChooseProducts();
                                            } catch (const DbError& e) {
                                                warnOwner(this, e.text());
                                            }
                                        }));
    DBGridEh1->installEventFilter(this);
    root->addWidget(DBGridEh1, 1);

    // A new row gets its sequence number and one copy to print, before any product is known.
    list.afterInsert = [](Dataset& rows) {
        rows.setValue(QStringLiteral("XH"), rows.recordCount());
        rows.setValue(QStringLiteral("SL"), 1);
    };
    // Turns a typed product code into a full row. Changes to other fields are ignored, and so are
    // changes made while filling_ is set; otherwise each code written by an extraction would start
    // its own lookup.
    list.onFieldChange = [this](Dataset& rows, const QString& field) {
        if (filling_ || field.compare(QLatin1String("SPBM"), Qt::CaseInsensitive) != 0)
            return;
        try {
            EnterProductCode(rows.asString(QStringLiteral("SPBM")).trimmed());
        } catch (const DbError& e) {
            warnOwner(this, e.text());
        }
    };
    // Remembers the code of the row just entered, so that EnterProductCode can put it back when a
    // typed code is refused.
    connect(&list, &Dataset::currentChanged, this, [this] {
        rowCode_ = work_.list.isOpen() && !work_.list.isEmpty()
                       ? work_.list.asString(QStringLiteral("SPBM"))
                       : QString();
    });
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] {
        try {
            ShowPicture();
        } catch (const DbError& e) {
            warnOwner(this, e.text());
        }
    });
    resize(1100, 600);
}

// The field handler captures this form, so both handlers are detached before the members are
// destroyed.
TLabelPrintForm::~TLabelPrintForm() {
    work_.list.onFieldChange = nullptr;
    work_.list.afterInsert = nullptr;
}

// One key names the window's grid layout, hot keys, print format and settings section, which keeps
// the two windows' settings apart.
QString TLabelPrintForm::key() const {
    return work_.labels() ? QStringLiteral("SPTM") : QStringLiteral("SPJQ");
}

QString TLabelPrintForm::dept() const {
    return ComboBox_BM->currentData().toString();
}

// Fills the two filters before anything can read them, then loads this user's stored list and the
// print format.
void TLabelPrintForm::FormCreate() {
    TFormDM::OpenDeptList(depts_, true, true, QString());
    for (int r = 0; r < depts_.recordCount(); ++r)
        ComboBox_BM->addItem(depts_.valueAt(r, "MC").toString(), depts_.valueAt(r, "BM"));
    // findData gives -1 for a department that is not in the list; qMax turns that into 0, the
    // first entry. The category box below does the same.
    ComboBox_BM->setCurrentIndex(qMax(0, ComboBox_BM->findData(UserDept)));
    categories_.setSql(
        QStringLiteral("select BM,MC,CC from BM_SPLB where QY_FLAG='T' order by BM"));
    TFormDM::IndentLookup(categories_, QStringLiteral("ALL"));
    for (int r = 0; r < categories_.recordCount(); ++r)
        ComboBox_LB->addItem(categories_.valueAt(r, "MC").toString(), categories_.valueAt(r, "BM"));
    ComboBox_LB->setCurrentIndex(qMax(0, ComboBox_LB->findData(QStringLiteral("%"))));
    // The price-tag window starts with the box ticked. The label window takes its stored setting,
    // and is ticked as well if there is no settings file or no stored value.
    CheckBox_Limit->setChecked(!work_.labels() || !IniDefault ||
                               IniDefault->readBool(key(), QStringLiteral("Limit"), true));
    DMWindows::ApplyGridLayout(DBGridEh1, key(), QString());
    TFormDM::OpenHotKeys(key(), hotKeys_);
    work_.load(UserCode);
    LoadPrintFormat();
}

void TLabelPrintForm::FormClose() {
    // Only the label window stores its box, to match FormCreate, which reads it for that window
    // alone.
    if (work_.labels() && IniDefault)
        IniDefault->writeBool(key(), QStringLiteral("Limit"), CheckBox_Limit->isChecked());
    work_.list.close();
}

// Called again after the format editor, so a changed layout or preview setting takes effect
// without reopening the window.
void TLabelPrintForm::LoadPrintFormat() {
    formatLoaded_ = LoadBillFormat(key(), layout_, preview_);
}

// Maps a key press to an action number from the user's hot-key table, with 0 while that table is
// not open. The number is returned even if its work failed, because the error has already been
// shown here.
int TLabelPrintForm::FormKeyDown(QKeyEvent* event) {
    const int action = hotKeys_.isOpen() ? findHotKey(event, hotKeys_) : 0;
    try {
        switch (action) {
        case 402:
            ChooseProducts();
            break;
        case 403:
            ShowPicture();
            break;
        case 404:
            if (work_.list.isOpen())
                TFormDM::SearchProduct(work_.list, 0);
            break;
        case 801:
            if (work_.list.isOpen() && !work_.list.isEmpty())
                work_.list.remove();
            break;
        default:
            break;
        }
    } catch (const DbError& e) {
        warnOwner(this, e.text());
    }
    return action;
}

// Returning true swallows the key before the grid sees it. Insert and Ctrl+Delete are stopped this
// way; a plain Delete passes through.
bool TLabelPrintForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGridEh1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The list grows through the navigator and the extractions only.
        if (key->key() == Qt::Key_Insert ||
            (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier)))
            return true;
    }
    return MdiChildForm::eventFilter(watched, event);
}

// Silent drops only the success message; a failure is shown either way. The result lets
// tbPrintClick stop when the list could not be stored.
bool TLabelPrintForm::save(bool silent) {
    try {
        work_.save(UserCode);
    } catch (const DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), e.text(), kTip,
                         MB::OK | MB::ICONWARNING);
        return false;
    }
    if (!silent)
        MsgBox(this, QStringLiteral("保存成功！"), kTip, MB::OK | MB::ICONINFORMATION);
    return true;
}

void TLabelPrintForm::tbSaveClick() {
    save(false);
}

void TLabelPrintForm::tbDeleteClick() {
    // No is the default button, so pressing Enter by reflex does not empty the list.
    if (Prompt::instance().message(this, QStringLiteral("您确信要删除全部商品吗?"), kTip,
                                   MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
        return;
    try {
        work_.clear(UserCode);
    } catch (const DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("删除失败！"), e.text(), kTip,
                         MB::OK | MB::ICONWARNING);
        return;
    }
    MsgBox(this, QStringLiteral("删除成功！"), kTip, MB::OK | MB::ICONINFORMATION);
}

void TLabelPrintForm::tbPrintClick() {
    // The order matters: the list is saved before the format is checked, so a click on print
    // stores the rows even when no format is loaded.
    if (!work_.list.isOpen() || !save(true) || !formatLoaded_)
        return;
    // Printing works from a separate set filled from the list, so the rows on screen are not the
    // ones handed to the report.
    Dataset printSet(&db());
    work_.fillPrintSet(printSet);
    if (!PrintBillReport(this, layout_, BillReportData(nullptr, &printSet, windowTitle(), 0),
                         preview_, windowTitle()))
        return;
    // With a preview the user sees the outcome in that window, so the message is shown for direct
    // printing only.
    if (!preview_)
        MsgBox(this, QStringLiteral("打印完成！"), kTip, MB::OK | MB::ICONINFORMATION);
}

void TLabelPrintForm::tbFormatClick() {
    DMWindows::EditPrintFormat(QStringLiteral("DJ"), key());
    LoadPrintFormat();
}

void TLabelPrintForm::tbGenerateClick() {
    if (!work_.labels() || !work_.list.isOpen())
        return;
    // By this rule a product code 123 is filled on the right to 1230000000; with 20 in front and
    // one check digit behind, that makes 2 + 10 + 1 = 13 digits. A code with a character other
    // than 0-9 becomes the barcode unchanged.
    const QString rule = QStringLiteral(
        "条码生成规则：\r\r    1.条码由“20+商品编码+校验码”构成，共13位。\r\r    "
        "2.“商品编码”不足10位时，从右侧以“0”补齐；超过10位时，从左侧截取10位。\r\r    "
        "3.“商品编码”必须由数字构成，中间不能有除0-9以外的字符，否则自动以该[商品编码]作为条码。"
        "\r\r    4.“校验码”共1位，是由软件依据相关算法生成。\r\r您确信要依据该规则生成条码吗?");
    if (Prompt::instance().message(this, rule, kTip,
                                   MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
        return;
    // Keeps the field handler quiet while rows are rewritten; both ways out below must clear the
    // flag again.
    filling_ = true;
    try {
        work_.generateBarcodes(UserCode);
    } catch (const DbError& e) {
        filling_ = false;
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), e.text(), kTip,
                         MB::OK | MB::ICONWARNING);
        return;
    }
    filling_ = false;
}

void TLabelPrintForm::btStockClick() {
    if (!work_.list.isOpen())
        return;
    const WaitCursor wait;
    filling_ = true;
    // Any exception has to clear filling_ before it goes on to the caller. A flag left set would
    // make the grid ignore product codes typed later.
    try {
        work_.extractFromStock(dept(), ComboBox_LB->currentData().toString(),
                               CheckBox_Limit->isChecked());
    } catch (...) {
        filling_ = false;
        throw;
    }
    filling_ = false;
}

void TLabelPrintForm::btReceiptClick() {
    if (!work_.labels() || !work_.list.isOpen())
        return;
    TFormCX_RKD dialog(this);
    // receiptNo answers only for an accepted dialog, so it is read after the run and while the
    // dialog still exists.
    if (Prompt::instance().runModal(&dialog) != QDialog::Accepted || dialog.receiptNo().isEmpty())
        return;
    filling_ = true;
    try {
        work_.extractReceiptLines(dialog.receiptNo(), dialog.tickedLines(), dept());
    } catch (...) {
        filling_ = false;
        throw;
    }
    filling_ = false;
}

// Called after the grid has already written the typed text into the row. It therefore either
// completes the row from the product found or puts the previous code back; for example, with 1001
// in the row and an unknown 9999 typed, the row returns to 1001.
void TLabelPrintForm::EnterProductCode(const QString& text) {
    Dataset& list = work_.list;
    Dataset products(&db());
    work_.findProducts(text, products);
    // Writing SPBM fires the field handler again, so filling_ is set around it; without that the
    // restored code would start another lookup.
    auto restore = [&] {
        filling_ = true;
        list.setValue(QStringLiteral("SPBM"), rowCode_);
        filling_ = false;
    };
    // A cleared cell gets its old code back without a word, while an unknown code also brings a
    // warning.
    if (text.isEmpty() || products.isEmpty()) {
        restore();
        if (!text.isEmpty()) {
            Prompt::instance().message(this, QStringLiteral("无符合条件的商品！"), kTip,
                                       MB::OK | MB::ICONWARNING);
            // Sends Shift+Tab to step back a column, so the user can correct the code.
            DMWindows::SendKeyChord(kVkShift, kVkTab, 0, 0);
        }
        return;
    }
    // No row picked means the entry was given up, so the old code returns here as well.
    if (!TFormDM::PickProductRow(products, QStringLiteral("PFJ,LSJ,HYJ"))) {
        restore();
        return;
    }
    filling_ = true;
    try {
        // The number of copies depends on both the department chosen in the filter and the
        // product.
        work_.fillRow(products, dept(),
                      work_.copiesFor(dept(), products.asString(QStringLiteral("BM"))));
    } catch (...) {
        filling_ = false;
        throw;
    }
    filling_ = false;
    // The same row stays current, so currentChanged cannot be relied on to refresh the remembered
    // code.
    rowCode_ = list.asString(QStringLiteral("SPBM"));
}

// Adds products from the chooser. With five rows and codes A, B and C chosen, A replaces the
// current row and B and C are appended, giving seven rows; in an empty list all three are
// appended.
void TLabelPrintForm::ChooseProducts() {
    Dataset& list = work_.list;
    if (!list.isOpen())
        return;
    // The list carries two option entries into the chooser and is read afterwards as the chosen
    // product codes.
    QStringList chosen = {QString(), QStringLiteral("1")};
    if (!TFormDM::ChooseProduct(chosen) || chosen.isEmpty())
        return;
    filling_ = true;
    try {
        bool first = true;
        for (const QString& code : std::as_const(chosen)) {
            Dataset product(&db());
            product.open(QStringLiteral("select BM,MC,TM,SX01,SX02,SX03,SX04,JLDW,PFJ,LSJ,HYJ "
                                        "from BM_SP where BM=?"),
                         {code});
            // A code without a product is skipped and leaves first set, so the next product found
            // takes the current row instead.
            if (product.isEmpty())
                continue;
            const int copies = work_.copiesFor(dept(), code);
            if (first && !list.isEmpty())
                work_.fillRow(product, dept(), copies);
            else
                work_.appendProduct(product, dept(), copies);
            first = false;
        }
    } catch (...) {
        filling_ = false;
        throw;
    }
    filling_ = false;
    // Filling and appending can change both the current row and its code while the field handler
    // is silent, so the remembered code is read afresh.
    rowCode_ = list.isEmpty() ? QString() : list.asString(QStringLiteral("SPBM"));
}

// Uses the department from the filter, and does nothing without a current row; the double click
// and hot key 403 both end here.
void TLabelPrintForm::ShowPicture() {
    if (work_.list.isOpen() && !work_.list.isEmpty())
        TFormDM::ShowPicture(work_.list.asString(QStringLiteral("SPBM")), dept());
}
