/*
 * Extends the stock bill form for bills that carry one product in the header. The constructor adds
 * a code box with a chooser button, labels for the name, attributes and unit, and a define button.
 * A typed code goes to SQL_ZBSPBMSetText, and showProduct copies the header dataset back into the
 * controls. The check helpers answer true when the caller may go on; on a missing field they also
 * move the focus there.
 */
#include "inventory/ui/HeaderProductForm.h"

#include "platform/ui/Prompt.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/AttributeCaptions.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"
#include "trade/ui/BillChoosers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

THeaderProductForm::THeaderProductForm(std::unique_ptr<InventoryBill> document,
                                       const QString& caption, const QString& productCaption,
                                       const QString& quantityCaption, int attributes,
                                       QWidget* owner)
    : TStockBillForm(std::move(document), caption, owner), quantityCaption_(quantityCaption) {
    // The traits belong to the base form and are adjusted here for this kind of bill.
    BillTraits& t = editTraits();
    t.printTitle = caption;
    // The layout spells no amount in words.
    t.printAmountField.clear();
    t.checksRequiredFields = true;
    t.newBillLine = false;

    QGridLayout* g = headerLayout();
    g->addWidget(new QLabel(productCaption, this), 3, 0, Qt::AlignRight | Qt::AlignVCenter);
    auto* box = new QHBoxLayout;
    Edit_SPBM = new QLineEdit(this);
    Edit_SPBM->setObjectName(QStringLiteral("Edit_SPBM"));
    Edit_SPBM->setProperty("Tag", ControlTag::HeaderEditor);
    btSPBM = new QPushButton(QStringLiteral("…"), this);
    btSPBM->setObjectName(QStringLiteral("btSPBM"));
    btSPBM->setAutoDefault(false);
    btSPBM->setFixedWidth(28);
    btSPBM->setStyleSheet(QStringLiteral("padding: 0px;"));
    btSPBM->setProperty("Tag", ControlTag::HeaderEditor);
    DBText_SPMC = new QLabel(this);
    DBText_SPMC->setObjectName(QStringLiteral("DBText_SPMC"));
    box->addWidget(Edit_SPBM, 1);
    box->addWidget(btSPBM);
    box->addWidget(DBText_SPMC, 2);
    g->addLayout(box, 3, 1, 1, 3);
    // Each attribute takes two grid columns, the caption at i * 2 and the value at i * 2 + 1: the
    // second attribute stands in columns 2 and 3. The labels are kept in DBText_SX in the same
    // order, which showProduct relies on.
    for (int i = 0; i < attributes; ++i) {
        g->addWidget(new QLabel(attributeTitle(i + 1) + QStringLiteral("："), this), 4, i * 2,
                     Qt::AlignRight | Qt::AlignVCenter);
        auto* value = new QLabel(this);
        value->setObjectName(QStringLiteral("DBText_SX0%1").arg(i + 1));
        g->addWidget(value, 4, i * 2 + 1);
        DBText_SX << value;
    }
    g->addWidget(new QLabel(QStringLiteral("单位"), this), 5, 0, Qt::AlignRight | Qt::AlignVCenter);
    DBText_JLDW = new QLabel(this);
    DBText_JLDW->setObjectName(QStringLiteral("DBText_JLDW"));
    g->addWidget(DBText_JLDW, 5, 1);
    tbDefine = new QPushButton(QStringLiteral("定义[&C]"), this);
    tbDefine->setObjectName(QStringLiteral("tbDefine"));
    tbDefine->setAutoDefault(false);
    // Position 7 counts what the base form has already put into the tool row, so a change there
    // moves this button.
    toolRow()->insertWidget(7, tbDefine);

    connect(Edit_SPBM, &QLineEdit::returnPressed, this, [this] {
        // Enter fires returnPressed and then editingFinished. Clearing the mark first makes the
        // second handler return, so one code is not processed twice.
        Edit_SPBM->setModified(false);
        guarded([this] { SQL_ZBSPBMSetText(Edit_SPBM->text().trimmed(), true); });
    });
    connect(Edit_SPBM, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also comes when the focus merely leaves the box; without an edit there
        // is nothing to look up.
        if (!Edit_SPBM->isModified())
            return;
        // Cleared before the call, because a message shown during it can take the focus and fire
        // this signal again.
        Edit_SPBM->setModified(false);
        guarded([this] { SQL_ZBSPBMSetText(Edit_SPBM->text().trimmed(), true); });
    });
    connect(btSPBM, &QPushButton::clicked, this, [this] { guarded([this] { btSPBMClick(); }); });
    connect(tbDefine, &QPushButton::clicked, this,
            [this] { guarded([this] { tbDefineClick(); }); });
}

void THeaderProductForm::kindAuditStateChanged(bool audited) {
    // The product is shown the same way in either state, so the flag is not needed.
    Q_UNUSED(audited);
    showProduct();
}

// Gives an empty string while no document is open, which callers treat like a header without a
// product.
QString THeaderProductForm::headerProduct() const {
    return document().isOpen() ? document().SQL_ZB.asString(QStringLiteral("SPBM")) : QString();
}

void THeaderProductForm::showProduct() {
    const bool open = document().isOpen();
    const Dataset& h = document().SQL_ZB;
    // With no document open each text is empty, so the same lines below also blank the controls.
    auto text = [&](const QString& f) { return open ? h.asString(f) : QString(); };
    Edit_SPBM->setText(text(QStringLiteral("SPBM")));
    // The code now comes from the header and not from typing, so leaving the box must not start a
    // lookup.
    Edit_SPBM->setModified(false);
    DBText_SPMC->setText(text(QStringLiteral("SPMC")));
    for (int i = 0; i < DBText_SX.size(); ++i)
        DBText_SX.at(i)->setText(text(QStringLiteral("SX0%1").arg(i + 1)));
    DBText_JLDW->setText(text(QStringLiteral("JLDW")));
    // There has to be a product in the header before it can be defined.
    tbDefine->setEnabled(!headerProduct().isEmpty());
}

bool THeaderProductForm::departmentFilled() {
    // CheckFilled answers true when the field fails the check, hence the negation.
    if (!CheckFilled(this, SQL_ZB().asString(QStringLiteral("BMBM")), QStringLiteral("部门")))
        return true;
    DBLookupComboboxEh_BM->setFocus();
    return false;
}

// True means that the dataset stands on the product to take. No row gives a warning and false, and
// a single row is accepted without asking. With two or more the chooser opens, and a true result
// from it makes this one false.
bool THeaderProductForm::oneProductOf(Dataset& products) {
    if (products.isEmpty()) {
        warn(QStringLiteral("无符合条件的商品！"));
        return false;
    }
    return products.recordCount() == 1 ||
           !BillChoosers::instance().PickProductRow(products, QStringLiteral("JJ"));
}

// Checks the fields in the order given and stops at the first that fails, so the user gets one
// message and the focus lands in the box it is about.
bool THeaderProductForm::requireFilled(std::initializer_list<Required> fields) {
    for (const Required& r : fields)
        if (CheckFilled(this, SQL_ZB().asString(QLatin1String(r.field)),
                        QString::fromUtf8(r.caption))) {
            r.box->setFocus();
            return false;
        }
    return true;
}

void THeaderProductForm::warn(const QString& text) {
    MsgBox(this, text, PromptCaption::kTip, MB::OK | MB::ICONWARNING);
}

void THeaderProductForm::frReport1GetValue(const QString& name, QString& value) {
    // Only "SP" is answered here; every other name goes on to the base form.
    if (name != QLatin1String("SP")) {
        TStockBillForm::frReport1GetValue(name, value);
        return;
    }
    const Dataset& h = SQL_ZB();
    // Joins code, name, the first two attributes and the quantity into one line, such as
    // "商品编码：A01；商品名称：…". The attribute captions come from AttrLabel1 and AttrLabel2, and the
    // quantity is named by the caption given to the constructor.
    value = QStringLiteral("商品编码：") + h.asString(QStringLiteral("SPBM")) +
            QStringLiteral("；商品名称：") + h.asString(QStringLiteral("SPMC")) +
            QStringLiteral("；") + AttrLabel1 + QStringLiteral("：") +
            h.asString(QStringLiteral("SX01")) + QStringLiteral("；") + AttrLabel2 +
            QStringLiteral("：") + h.asString(QStringLiteral("SX02")) + QStringLiteral("；") +
            quantityCaption_ + QStringLiteral("：") + h.asString(QStringLiteral("SL"));
}

int THeaderProductForm::FormKeyDown(QKeyEvent* event) {
    int action = 0;
    // The key is looked up here before the base form sees it, so that action 403 can be taken
    // over. While hotKeys is closed the action stays 0 and the base form handles the event.
    guarded([&] {
        if (hotKeys.isOpen())
            action = findHotKey(event, hotKeys);
    });
    if (action != 403)
        return TStockBillForm::FormKeyDown(event);
    // The pictures of the header's product, not of a line's.
    const QString product = headerProduct();
    // Without a product the key ends here with 0 and is not passed on, so the base form does not
    // act on it either.
    if (product.isEmpty())
        return 0;
    guarded([&] { BillChoosers::instance().ShowPicture(product, storeCode()); });
    return action;
}
