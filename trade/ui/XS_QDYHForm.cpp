/*
 * Shows the lines of one bill in a grid, lets its prices be changed there and has a signer confirm
 * them with a code and password. The lines belong to the DiscountSignOff that the dialog owns; a
 * change to a watched field runs through lineChanged, which recalculates the row and then the
 * footer sums. The signer is looked up when the code box is left, or picked through an installed
 * chooser. Confirming runs checkSigner first and sign second, and the dialog closes as accepted
 * only when both succeed.
 */
#include "trade/ui/XS_QDYHForm.h"

#include "platform/db/DatasetFields.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using PromptCaption::kTip;

// The static inside the function exists from its first use, whatever the order in which other
// statics are set up. It is empty until setSignerChooser runs, so choose() tests it before the
// call.
TFormXS_QDYH::SignerChooser& chooser() {
    static TFormXS_QDYH::SignerChooser c;
    return c;
}

} // namespace

void TFormXS_QDYH::setSignerChooser(SignerChooser c) {
    chooser() = std::move(c);
}

// The caller owns the dialog; TFormXS_XSD::SignOff, for one, holds it in a unique_ptr and loads
// the bill again afterwards.
TFormXS_QDYH* TFormXS_QDYH::CreateForBill(const QString& billNo, QWidget* owner) {
    return new TFormXS_QDYH(billNo, owner);
}

TFormXS_QDYH::TFormXS_QDYH(const QString& billNo, QWidget* owner)
    : QDialog(owner),
      signOff_(std::make_unique<DiscountSignOff>(TFormDM::Instance().MainConnection, billNo)) {
    setObjectName(QStringLiteral("FormXS_QDYH"));
    setWindowTitle(QStringLiteral("店长签单优惠"));
    auto* layout = new QVBoxLayout(this);
    Dataset& lines = signOff_->bill.SQL_MX;
    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataset(&lines);
    DBGridEh1->beginUpdate();
    const struct {
        const char* field;
        const char* title;
        bool editable;
    } columns[] = {
        {"XH", "序号", false},       {"SPBM", "商品编码", false}, {"SPMC", "商品名称", false},
        {"SX01", "属性1", false},    {"SX02", "属性2", false},    {"SX03", "属性3", false},
        {"JLDW", "单位", false},     {"SL", "数量", false},       {"YJ", "原价", true},
        {"YJ_HS", "含税原价", true}, {"ZK", "折扣(%)", true},     {"DJ", "单价", true},
        {"DJ_HS", "含税单价", true}, {"JE", "金额", true},        {"SE", "税额", true},
        {"HJ", "价税合计", true}};
    for (const auto& c : columns)
        DBGridEh1->addColumn(QLatin1String(c.field), QString::fromUtf8(c.title), 70, c.editable);
    DBGridEh1->endUpdate();
    layout->addWidget(DBGridEh1, 1);
    auto* signer = new QHBoxLayout;
    signer->addWidget(new QLabel(QStringLiteral("签单人"), this));
    Edit_UserCode = new QLineEdit(this);
    Edit_UserCode->setObjectName(QStringLiteral("Edit_UserCode"));
    signer->addWidget(Edit_UserCode);
    btYG = new QPushButton(QStringLiteral("..."), this);
    btYG->setObjectName(QStringLiteral("btYG"));
    signer->addWidget(btYG);
    Edit_UserName = new QLineEdit(this);
    Edit_UserName->setObjectName(QStringLiteral("Edit_UserName"));
    Edit_UserName->setReadOnly(true);
    signer->addWidget(Edit_UserName);
    signer->addWidget(new QLabel(QStringLiteral("密码"), this));
    Edit_Password = new QLineEdit(this);
    Edit_Password->setObjectName(QStringLiteral("Edit_Password"));
    Edit_Password->setEchoMode(QLineEdit::Password);
    signer->addWidget(Edit_Password);
    BitBtn1 = new QPushButton(QStringLiteral("确认[&O]"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("退出[&E]"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    signer->addWidget(BitBtn1);
    signer->addWidget(BitBtn2);
    layout->addLayout(signer);

    // Signing may change prices but not the set of lines, so inserting and deleting are refused at
    // the dataset itself, whatever the grid offers.
    lines.beforeInsert = [](Dataset&) { return false; };
    lines.beforeDelete = [](Dataset&) { return false; };
    DatasetFields& fields = DatasetFields::of(lines);
    // RT has no column in this grid but is prepared like the rest, because lineChanged watches it
    // too.
    for (const char* f : {"SL", "YJ", "YJ_HS", "ZK", "DJ", "DJ_HS", "JE", "RT", "SE", "HJ"}) {
        fields.define(QLatin1String(f), FieldKind::BCD).displayFormat = QStringLiteral("0.00");
        fields.define(QLatin1String(f)).onSetText = [](Dataset& ds, const QString& field,
                                                       const QString& text) {
            TFormDM::SetDecimalFieldText(ds, field, text, DatasetFields::of(ds).caption(field));
        };
    }
    lines.onFieldChange = [this](Dataset&, const QString& field) { lineChanged(field); };
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(btYG, &QPushButton::clicked, this, [this] { btYGClick(); });
    // textEdited comes from typing and not from setText, so filling in a found signer does not
    // clear the name again.
    connect(Edit_UserCode, &QLineEdit::textEdited, this, [this] { Edit_UserCodeChange(); });
    connect(Edit_UserCode, &QLineEdit::editingFinished, this, [this] { Edit_UserCodeExit(); });
    footers();
    resize(900, 420);
}

// onFieldChange holds a pointer to this dialog, so it is taken off while the dialog is still
// whole; signOff_ and its dataset are destroyed only after this body.
TFormXS_QDYH::~TFormXS_QDYH() {
    Dataset& lines = signOff_->bill.SQL_MX;
    lines.onFieldChange = nullptr;
    lines.beforeInsert = nullptr;
    lines.beforeDelete = nullptr;
}

void TFormXS_QDYH::lineChanged(const QString& field) {
    static const QStringList watched = {"SL",    "YJ", "YJ_HS", "ZK", "DJ",
                                        "DJ_HS", "JE", "RT",    "SE", "HJ"};
    if (!ready_ || !watched.contains(field.toUpper()))
        return;
    TFormDM::RecalcRowAfterChange(field.toUpper(), signOff_->bill.SQL_MX, ready_, false);
    footers();
}

// Reads the rows by index, so the current row, which the user may be editing, does not move. An
// empty value counts as 0.
void TFormXS_QDYH::footers() {
    Dataset& lines = signOff_->bill.SQL_MX;
    DBGridEh1->beginUpdate();
    for (const auto& [field, decimals] :
         {std::pair<const char*, int>{"SL", QtyDecimals}, {"JE", 2}, {"SE", 2}, {"HJ", 2}}) {
        double sum = 0;
        for (int r = 0; r < lines.recordCount(); ++r)
            sum += lines.valueAt(r, QLatin1String(field)).toDouble();
        const int c = DBGridEh1->indexOfField(QLatin1String(field));
        if (c < 0)
            continue;
        DBGridEh1->column(c).footer = DBGridColumn::Footer::Text;
        DBGridEh1->column(c).footerText = TFormDM::FormatNumber(12, decimals, false, sum);
    }
    DBGridEh1->endUpdate();
    // Both, or the footer with the sums stays hidden.
    DBGridEh1->setFooterRowCount(1);
    DBGridEh1->setSumListActive(true);
}

// The name shown belongs to the former code, so it goes at the first keystroke. The flag makes
// Edit_UserCodeExit look the new code up.
void TFormXS_QDYH::Edit_UserCodeChange() {
    codeEdited_ = true;
    Edit_UserName->clear();
}

// Code and name are set together, and only when the chooser returns true; otherwise both boxes
// keep what they hold.
void TFormXS_QDYH::choose(const QString& text) {
    QString code, name;
    if (chooser() &&
        chooser()(this, signOff_->bill.SQL_ZB.asString(QStringLiteral("BMBM")), text, code, name)) {
        Edit_UserCode->setText(code);
        Edit_UserName->setText(name);
    }
}

// editingFinished comes on Return and again when the focus leaves, so the flag limits the search
// to one for an edit. It drops before the search because a message box or the chooser takes the
// focus and can raise the signal again.
void TFormXS_QDYH::Edit_UserCodeExit() {
    if (!codeEdited_)
        return;
    codeEdited_ = false;
    const QString text = Edit_UserCode->text().trimmed();
    if (text.isEmpty())
        return;
    try {
        Dataset rows(&signOff_->bill.connection());
        signOff_->findSigners(rows, text);
        // One match is taken at once. None or several go on to the chooser with the typed text.
        if (rows.recordCount() == 1) {
            Edit_UserCode->setText(rows.asString(QStringLiteral("BM")));
            Edit_UserName->setText(rows.asString(QStringLiteral("MC")));
            return;
        }
    } catch (const DbError& e) {
        MsgBox(this, e.text(), kTip, MB::OK | MB::ICONWARNING);
        return;
    }
    choose(text);
}

void TFormXS_QDYH::btYGClick() {
    choose(QString());
}

void TFormXS_QDYH::BitBtn1Click() {
    QString name;
    QString why;
    // A database error becomes the same kind of text as a refusal, so one branch below shows both
    // and nothing is signed while the text is not empty.
    try {
        why = signOff_->checkSigner(Edit_UserCode->text(), Edit_Password->text(), name);
    } catch (const DbError& e) {
        why = e.text();
    }
    if (!why.isEmpty()) {
        MsgBox(this, why, kTip, MB::OK | MB::ICONWARNING);
        (Edit_UserCode->text().trimmed().isEmpty() ? Edit_UserCode : Edit_Password)->setFocus();
        return;
    }
    // When signing fails the dialog stays open, so the signer can try again or leave.
    try {
        signOff_->sign(name);
    } catch (const DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), e.text(), kTip,
                         MB::OK | MB::ICONWARNING);
        return;
    }
    accept();
}

void TFormXS_QDYH::FormKeyDown(int key) {
    if (key == Qt::Key_F1)
        Edit_UserCode->setFocus();
}

// Return moves to the next control and is not passed on: QDialog would press a default button with
// it, and push buttons in a dialog can become the default by themselves.
void TFormXS_QDYH::keyPressEvent(QKeyEvent* event) {
    FormKeyDown(event->key());
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}
