/*
 * Edits gift promotion schemes: a grid lists them, and boxes below show the definition of the
 * current one. The boxes are tied to the dataset by hand through boxes_, keyed by field name.
 * showScheme copies the current row into them whenever the dataset reports a change, while
 * boxEdited and Edit_ZPBMExit carry typed text back to the row. A gift product is looked up into
 * found_ and its details are copied into the scheme. The constructor loads the list itself through
 * FormCreate.
 */
#include "masterdata/ui/ZL_ZPCXForm.h"

#include "masterdata/ProductPicker.h"
#include "platform/db/DatasetFields.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/Pinyin.h"
#include "shell/datamodule/DMForm.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The scheme's columns describing the gift product, cleared together by clearGiftProduct. The
// order matters: the constructor takes entries 2 to 4 for the three attribute boxes. SX04 has no
// box but is copied and cleared with the rest.
const char* const kGiftColumns[] = {"ZPBM", "ZPMC", "SX01", "SX02", "SX03", "SX04", "JLDW", "ZPSL"};

} // namespace

TFormZL_ZPCX::TFormZL_ZPCX(QWidget* owner)
    : MasterEditorHost(owner, MasterEditorPanel::FlatList),
      found_(FormDM ? &FormDM->MainConnection : nullptr) {
    setObjectName(QStringLiteral("FormZL_ZPCX"));
    setWindowTitle(QStringLiteral("赠品促销方案"));
    panel->addToolButton("tbSave", "保存[&S]", [this] { tbSaveClick(); });
    panel->addToolButton("tbJP", "简拼[&J]", [this] { tbJPClick(); });
    panel->addToolButton("tbDC", "导出[&O]", [this] { tbDCClick(); });
    panel->addToolButton("tbPrint", "打印[&P]", [this] { tbPrintClick(); });
    panel->addToolButton("tbExit", "退出[&E]", [this] { tbExitClick(); });

    DBGrid* grid = panel->DBGrid1;
    grid->beginUpdate();
    grid->addColumn(QStringLiteral("BM"), QStringLiteral("编码"), 50);
    grid->addColumn(QStringLiteral("MC"), QStringLiteral("名称"), 160);
    const int kind = grid->addColumn(QStringLiteral("LX"), QStringLiteral("促销类型"), 70);
    // This value also picks the page: showScheme shows the single-product page for "0" and the
    // combined one for other values.
    grid->column(kind).lookup = {{QStringLiteral("0"), QStringLiteral("单品")},
                                 {QStringLiteral("1"), QStringLiteral("组合")}};
    for (const auto& [field, title] :
         {std::pair{"QSSJ", "起始日期"}, std::pair{"JZSJ", "截止日期"}})
        grid->column(grid->addColumn(QLatin1String(field), QString::fromUtf8(title), 90))
            .displayFormat = QStringLiteral("YYYY-MM-DD");
    grid->addColumn(QStringLiteral("JP"), QStringLiteral("简拼"), 80);
    grid->column(grid->addColumn(QStringLiteral("QY_FLAG"), QStringLiteral("启用"), 45)).checkBox =
        true;
    grid->endUpdate();

    auto* pages = new QHBoxLayout;
    // Creates one box and registers it under its field name. showScheme reads that field from the
    // row for each registered box, so the name must be a column of BM_ZPCX.
    auto addBox = [this](QFormLayout* form, const char* field, const QString& label,
                         bool readOnly) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("Edit_") + QLatin1String(field));
        e->setReadOnly(readOnly);
        form->addRow(label, e);
        boxes_.insert(QLatin1String(field), e);
        return e;
    };
    pageSingle = new QGroupBox(this);
    pageSingle->setObjectName(QStringLiteral("pageSingle"));
    auto* single = new QHBoxLayout(pageSingle);
    auto* trigger = new QGroupBox(QStringLiteral("触发条件"), pageSingle);
    auto* triggerForm = new QFormLayout(trigger);
    addBox(triggerForm, "MZSL", QStringLiteral("数量满："), false);
    addBox(triggerForm, "MZJE", QStringLiteral("或金额满："), false);
    single->addWidget(trigger);
    auto* same = new QGroupBox(QStringLiteral("赠送本品数量或金额"), pageSingle);
    auto* sameForm = new QFormLayout(same);
    addBox(sameForm, "ZSSL", QStringLiteral("1.数量："), false);
    addBox(sameForm, "ZSJE", QStringLiteral("2.金额："), false);
    single->addWidget(same);
    auto* other = new QGroupBox(QStringLiteral("赠其它商品(非本品)"), pageSingle);
    auto* otherForm = new QFormLayout(other);
    addBox(otherForm, "ZPBM", QStringLiteral("商品编码："), false);
    auto* choose = new QPushButton(QStringLiteral("..."), other);
    choose->setObjectName(QStringLiteral("btChoiceCode"));
    // Buttons in a QDialog are auto-default, so Enter in a text box could otherwise press this one
    // and open the pick-list. The clear button is treated likewise.
    choose->setAutoDefault(false);
    otherForm->addRow(QString(), choose);
    addBox(otherForm, "ZPMC", QStringLiteral("商品名称："), true);
    const QString* labels[] = {&AttrLabel1, &AttrLabel2, &AttrLabel3};
    for (int i = 0; i < 3; ++i)
        addBox(otherForm, kGiftColumns[2 + i], *labels[i] + QStringLiteral("："), true);
    addBox(otherForm, "JLDW", QStringLiteral("单位："), true);
    addBox(otherForm, "ZPSL", QStringLiteral("数 量："), false);
    single->addWidget(other);
    auto* clear = new QPushButton(QStringLiteral("清空[&C]"), pageSingle);
    clear->setObjectName(QStringLiteral("btClear"));
    clear->setAutoDefault(false);
    single->addWidget(clear, 0, Qt::AlignBottom);
    pages->addWidget(pageSingle);

    pageCombined = new QGroupBox(this);
    pageCombined->setObjectName(QStringLiteral("pageCombined"));
    auto* combined = new QGridLayout(pageCombined);
    // Builds three tiers with the fields JE1/ZS1 to JE3/ZS3. The temporary byte array behind each
    // name lives until the call ends, which is enough because addBox copies the name.
    for (int i = 1; i <= 3; ++i) {
        auto* tier = new QGroupBox(QStringLiteral("触发条件(%1)").arg(i), pageCombined);
        auto* form = new QFormLayout(tier);
        addBox(form, QStringLiteral("JE%1").arg(i).toLatin1().constData(),
               QStringLiteral("金额满："), false);
        addBox(form, QStringLiteral("ZS%1").arg(i).toLatin1().constData(), QStringLiteral("减："),
               false);
        combined->addWidget(tier, 0, i - 1);
    }
    combined->addWidget(
        new QLabel(QStringLiteral("提示：触发条件从1到3的金额应由小到大填写。"), pageCombined), 1,
        0, 1, 3);
    pages->addWidget(pageCombined);
    // The cast is unchecked and relies on the host having installed a QVBoxLayout; the pages go in
    // below what it already holds.
    static_cast<QVBoxLayout*>(layout())->addLayout(pages);

    // The product code needs a lookup, so it gets its own handler. The other editable boxes hold
    // numbers and share boxEdited, and read-only boxes are filled from the row alone.
    for (auto it = boxes_.cbegin(); it != boxes_.cend(); ++it) {
        const QString field = it.key();
        if (field == QLatin1String("ZPBM"))
            connect(it.value(), &QLineEdit::editingFinished, this, &TFormZL_ZPCX::Edit_ZPBMExit);
        else if (!it.value()->isReadOnly())
            connect(it.value(), &QLineEdit::editingFinished, this,
                    [this, field] { boxEdited(field); });
    }
    connect(choose, &QPushButton::clicked, this, &TFormZL_ZPCX::btChoiceCodeClick);
    connect(clear, &QPushButton::clicked, this, &TFormZL_ZPCX::btClearClick);
    // Moving to another row, changing a value and reloading the list arrive as separate signals,
    // and each can make the boxes out of date.
    connect(&query(), &Dataset::currentChanged, this, [this] { showScheme(); });
    connect(&query(), &Dataset::rowChanged, this, [this] { showScheme(); });
    connect(&query(), &Dataset::modelReset, this, [this] { showScheme(); });

    MasterEditor& e = editor();
    e.table = QStringLiteral("BM_ZPCX");
    e.shortCodeField = QStringLiteral("JP");
    e.closeQuestion = QStringLiteral("数据没有保存，您确信要退出吗");
    // Products still carry a scheme's code: it stays until they are moved out of it.
    e.usage.caption = QStringLiteral("赠品促销方案");
    e.usage.columns = {QStringLiteral("ZPCX")};
    e.addRequired(QStringLiteral("BM"), QStringLiteral("编码"));
    // A new scheme is for a single product and starts and ends on the server's date, so it covers
    // one day until the range is widened.
    e.insertDefaults = [](Dataset& rows) {
        rows.setValue(QStringLiteral("LX"), QStringLiteral("0"));
        rows.setValue(QStringLiteral("QSSJ"), ServerDate);
        rows.setValue(QStringLiteral("JZSJ"), ServerDate);
    };
    resize(900, 560);
    FormCreate();
}

TFormZL_ZPCX::~TFormZL_ZPCX() = default;

void TFormZL_ZPCX::FormCreate() {
    Dataset& rows = query();
    rows.close();
    rows.setSql(QStringLiteral("select * from BM_ZPCX where QY_FLAG='T' order by BM"));
    rows.open();
    // Formats belong to the opened fields and must be in place before the last showScheme, which
    // takes its box texts from displayText.
    TFormDM::ApplyFieldFormats(rows);
    panel->syncGrid();
    showScheme();
}

void TFormZL_ZPCX::showScheme() {
    // Hiding a page or disabling a box can take the focus from an editor, and Qt then emits
    // editingFinished, which leads back here through boxEdited. The flag ends such a nested call.
    if (showing_)
        return;
    showing_ = true;
    Dataset& rows = query();
    const bool any = rows.isOpen() && !rows.isEmpty();
    // With no row at all, the single-product page is shown with empty, disabled boxes.
    const bool single = !any || rows.asString(QStringLiteral("LX")) == QLatin1String("0");
    pageSingle->setVisible(single);
    pageCombined->setVisible(!single);
    const QString title = QStringLiteral("促销方案定义(") +
                          (any ? rows.asString(QStringLiteral("MC")) : QString()) +
                          QStringLiteral(")");
    pageSingle->setTitle(title);
    pageCombined->setTitle(title);
    for (auto it = boxes_.cbegin(); it != boxes_.cend(); ++it) {
        it.value()->setEnabled(any);
        it.value()->setText(
            any ? DatasetFields::of(rows).displayText(it.key(), rows.value(it.key())) : QString());
    }
    showing_ = false;
}

void TFormZL_ZPCX::boxEdited(const QString& field) {
    Dataset& rows = query();
    if (!rows.isOpen() || rows.isEmpty())
        return;
    const QString text = boxes_.value(field)->text().trimmed();
    // editingFinished also comes when a box merely loses focus, so unchanged text must not touch
    // the row. If 10 is displayed as 10.00, leaving the box compares 10.00 with 10.00 and writes
    // nothing. Typing 12 differs and is written.
    if (text != DatasetFields::of(rows).displayText(field, rows.value(field)))
        TFormDM::SetDecimalFieldText(rows, field, text, DatasetFields::of(rows).caption(field));
    // Redraws from the row in either case, so the box ends up with the value actually held, in its
    // display format.
    showScheme();
}

void TFormZL_ZPCX::tbJPClick() {
    RegenerateShortCodes(QStringLiteral("MC"), QStringLiteral("JP"), query());
}

// Sets the columns to null on the current row. It does not check that there is one, so callers do.
void TFormZL_ZPCX::clearGiftProduct() {
    for (const char* f : kGiftColumns)
        query().setValue(QLatin1String(f), QVariant());
}

// Looks the text up and copies the product found into the current scheme; exactCode is set when
// the text is a code from the pick-list rather than typed. The caller makes sure a row exists.
void TFormZL_ZPCX::takeGiftProduct(const QString& text, bool exactCode) {
    Dataset& rows = query();
    if (!ProductPicker::find(this, found_, QStringLiteral("*"), text, exactCode)) {
        // Puts the stored code back before returning the focus. Leaving the box again then
        // compares equal in Edit_ZPBMExit and does not repeat the failed lookup.
        showScheme();
        boxes_.value(QStringLiteral("ZPBM"))->setFocus();
        return;
    }
    rows.setValue(QStringLiteral("ZPBM"), found_.asString(QStringLiteral("BM")));
    rows.setValue(QStringLiteral("ZPMC"), found_.asString(QStringLiteral("MC")));
    for (const char* f : {"SX01", "SX02", "SX03", "SX04", "JLDW"})
        rows.setValue(QLatin1String(f), found_.value(QLatin1String(f)));
    // The quantity starts again at 1 with each product taken, replacing one entered for the
    // previous gift.
    rows.setValue(QStringLiteral("ZPSL"), 1);
    showScheme();
}

void TFormZL_ZPCX::Edit_ZPBMExit() {
    Dataset& rows = query();
    if (!rows.isOpen() || rows.isEmpty())
        return;
    const QString text = boxes_.value(QStringLiteral("ZPBM"))->text().trimmed();
    if (text == rows.asString(QStringLiteral("ZPBM")))
        return;
    if (text.isEmpty()) {
        clearGiftProduct();
        showScheme();
        return;
    }
    takeGiftProduct(text, false);
}

void TFormZL_ZPCX::btChoiceCodeClick() {
    // The pick-list is a hook that may be unset, in which case the button does nothing.
    if (!ProductPicker::chooseProduct || !query().isOpen() || query().isEmpty())
        return;
    const QString code = ProductPicker::chooseProduct(this);
    if (!code.isEmpty())
        takeGiftProduct(code, true);
}

void TFormZL_ZPCX::btClearClick() {
    Dataset& rows = query();
    if (!rows.isOpen() || rows.isEmpty())
        return;
    // The second button is the default, so pressing Enter at once does not clear anything.
    if (Prompt::instance().message(this, QStringLiteral("您确信要清空当前赠品促销方案吗?"),
                                   QStringLiteral("提示："),
                                   MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
        return;
    // Clears the fields of the single-product page. The code, name, kind and dates stay, and so do
    // the JE and ZS tiers of the combined page.
    for (const char* f : {"MZSL", "MZJE", "ZSSL", "ZSJE"})
        rows.setValue(QLatin1String(f), QVariant());
    clearGiftProduct();
    showScheme();
}

// Esc and the window's close button arrive here too. FormClose runs after the close check agrees
// and before the dialog ends.
void TFormZL_ZPCX::reject() {
    if (FormCloseQuery()) {
        FormClose();
        QDialog::reject();
    }
}
