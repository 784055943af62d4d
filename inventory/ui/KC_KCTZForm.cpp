/*
 * Lets an operator overwrite the quantity, average cost and value of one stock row through three
 * edits. The row is loaded into SQL_KC; typed() moves finished text into it, its onFieldChange
 * handler recalculates the value, and show() writes fields back to the edits. Saving hands
 * StockList both the values last known to be stored, opened_, and the present ones. The flag
 * showing_ and each edit's modified mark separate the program's text from the operator's.
 */
#include "inventory/ui/KC_KCTZForm.h"

#include "platform/db/DatasetFields.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/ChildHandlers.h"
#include "shell/business/BLL_1.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"
#include "shell/ui/DMFormWindows.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kTip = QStringLiteral("提示：");

// One edit of the dialog: the field it is bound to, the label beside it, the name handed to
// SetDecimalFieldText, and the decimals show() displays.
struct Box {
    const char* field;
    const char* label;
    const char* caption;
    int decimals;
};
// The order must match the edits array in the constructor, which pairs the two by index.
const Box kBoxes[] = {{"KCSL", "库存数量：", "库存数量", 2},
                      {"CBJJ", "成本均价：", "成本均价", 3},
                      {"KCJE", "库存金额：", "库存金额", 2}};

} // namespace

TFormKC_KCTZ::TFormKC_KCTZ(QWidget* owner, const QString& productName, const QString& productCode,
                           const QString& deptName, const QString& deptCode)
    : QDialog(owner), SQL_KC(FormDM ? &FormDM->MainConnection : nullptr), deptCode_(deptCode),
      productCode_(productCode) {
    setObjectName(QStringLiteral("FormKC_KCTZ"));
    setWindowTitle(QStringLiteral("库存调整") + QStringLiteral("(部门:") + deptName +
                   QStringLiteral("  品名:") + productName + QLatin1Char(')'));
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    QLineEdit** edits[] = {&Edit_KCSL, &Edit_CBJJ, &Edit_KCJE};
    for (int i = 0; i < 3; ++i) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("Edit_") + QLatin1String(kBoxes[i].field));
        e->installEventFilter(this);
        form->addRow(QString::fromUtf8(kBoxes[i].label), e);
        *edits[i] = e;
        const QString field = QLatin1String(kBoxes[i].field);
        const QString caption = QString::fromUtf8(kBoxes[i].caption);
        // editingFinished also fires when focus merely passes through an edit; typed() sorts those
        // cases out. field and caption are captured by value because they are locals of this loop.
        connect(e, &QLineEdit::editingFinished, this,
                [this, e, field, caption] { typed(e, field, caption); });
    }
    root->addLayout(form);
    auto* buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("保存(&S)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    BitBtn2 = new QPushButton(QStringLiteral("退出(&E)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    root->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormKC_KCTZ::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFormKC_KCTZ::BitBtn2Click);

    try {
        SQL_KC.open(QStringLiteral("select * from KC_KCDTB where BMBM=? and SPBM=?"),
                    {deptCode, productCode});
        TFormDM::ApplyFieldFormats(SQL_KC);
        // opened_ is read separately through StockList, since SaveCorrection needs the row as it
        // was before the operator's changes. If reading fails, the dialog still appears and saving
        // without a loaded row does nothing.
        opened_ = StockList::ReadRow(FormDM->MainConnection, deptCode, productCode);
    } catch (const DbError& e) {
        Prompt::instance().warn(e.text());
    }
    // Any change of the quantity or the cost proposes the value.
    SQL_KC.onFieldChange = [this](Dataset& ds, const QString& field) {
        // Only quantity and cost lead to a new value: 4 pieces at 2.5 propose 10. Setting KCJE
        // below does not pass this test, so the handler cannot feed itself. A value typed by hand
        // therefore stands until quantity or cost changes again.
        if (field.compare(QLatin1String("KCSL"), Qt::CaseInsensitive) != 0 &&
            field.compare(QLatin1String("CBJJ"), Qt::CaseInsensitive) != 0)
            return;
        ds.setValue(QStringLiteral("KCJE"),
                    TFormDM::RoundAmount(QStringLiteral("库存金额"),
                                         ds.asFloat(QStringLiteral("CBJJ")) *
                                             ds.asFloat(QStringLiteral("KCSL"))));
        show(QStringLiteral("KCJE"));
    };
    for (const Box& b : kBoxes)
        show(QLatin1String(b.field));
    resize(360, 170);
}

TFormKC_KCTZ::~TFormKC_KCTZ() {
    // The handler captures this, and the child edits outlive SQL_KC, as QWidget deletes them after
    // the members are gone. Both links are cut first so that no late signal reaches typed().
    SQL_KC.onFieldChange = nullptr;
    DisconnectChildren(this);
}

TFormKC_KCTZ* TFormKC_KCTZ::CreateForStock(const QString& productName, const QString& productCode,
                                           const QString& deptName, const QString& deptCode) {
    // Created without a parent, so no Qt owner deletes it; that is left to the caller.
    return new TFormKC_KCTZ(nullptr, productName, productCode, deptName, deptCode);
}

// Writes one field into its edit, rounded to that box's decimals: a cost of 12.3456 appears as
// 12.346 while the row keeps the full figure. A null field or a missing row leaves the edit empty.
void TFormKC_KCTZ::show(const QString& field) {
    QLineEdit* e = field == QLatin1String("KCSL")   ? Edit_KCSL
                   : field == QLatin1String("CBJJ") ? Edit_CBJJ
                                                    : Edit_KCJE;
    int decimals = 2;
    for (const Box& b : kBoxes)
        if (field == QLatin1String(b.field))
            decimals = b.decimals;
    // The earlier flag is put back rather than cleared, so a nested call does not end the outer
    // one's protection.
    const bool was = showing_;
    showing_ = true;
    if (!SQL_KC.isOpen() || SQL_KC.isEmpty() || SQL_KC.isNull(field))
        e->clear();
    else
        e->setText(QString::number(DecimalRounding::roundHalfAway(SQL_KC.asFloat(field), decimals),
                                   'f', decimals));
    e->setModified(false);
    showing_ = was;
}

void TFormKC_KCTZ::typed(QLineEdit* edit, const QString& field, const QString& caption) {
    if (showing_ || !edit->isModified() || !SQL_KC.isOpen() || SQL_KC.isEmpty())
        return;
    // Cleared before anything can fail: the warning box takes the focus from the edit, which can
    // emit editingFinished again and would report the same error twice.
    edit->setModified(false);
    try {
        SQL_KC.edit();
        TFormDM::SetDecimalFieldText(SQL_KC, field, edit->text().trimmed(), caption);
        SQL_KC.post();
    } catch (const DbError& e) {
        // The row returns to its state before the edit, and show() below replaces the rejected
        // text with the value still held.
        SQL_KC.cancel();
        Prompt::instance().warn(e.text());
    }
    show(field);
}

StockList::RowValues TFormKC_KCTZ::current() const {
    StockList::RowValues v;
    v.exists = true;
    v.KCSL = SQL_KC.value(QStringLiteral("KCSL"));
    v.CBJJ = SQL_KC.value(QStringLiteral("CBJJ"));
    v.KCJE = SQL_KC.value(QStringLiteral("KCJE"));
    return v;
}

void TFormKC_KCTZ::BitBtn1Click() {
    // Text in the edit that still has the focus may not have reached the row yet, for example when
    // the save comes from a shortcut key; this pushes it through typed() first.
    for (QLineEdit* e : {Edit_KCSL, Edit_CBJJ, Edit_KCJE})
        if (e->isModified())
            Q_EMIT e->editingFinished();
    if (!SQL_KC.isOpen() || SQL_KC.isEmpty())
        return;
    try {
        const StockList::RowValues values = current();
        StockList::SaveCorrection(FormDM->MainConnection, deptCode_, productCode_, opened_, values);
        SQL_KC.acceptChanges();
        // What the row holds now, as ReadRow reads it, for the next save's check.
        opened_ = values;
        // Without this, a value with more than four decimals would differ from the stored one at
        // the next save: 3.33333 is kept as 3.3333. Nulls stay null.
        for (QVariant* v : {&opened_.KCSL, &opened_.CBJJ, &opened_.KCJE})
            if (!v->isNull())
                *v = DecimalRounding::roundHalfAway(v->toDouble(), 4);
    } catch (const DbError& e) {
        // An earlier success is forgotten here, as saved() speaks of the last attempt only. The
        // dialog stays open with the typed values still in the row.
        saved_ = false;
        MsgBox(this, QStringLiteral("保存失败！原因：") + e.text(), kTip, MB::OK | MB::ICONWARNING);
        return;
    }
    saved_ = true;
    MsgBox(this, QStringLiteral("保存成功！"), kTip, MB::OK | MB::ICONINFORMATION);
}

void TFormKC_KCTZ::BitBtn2Click() {
    SQL_KC.close();
    // The dialog result is a rejection even after a successful save, so a caller has to ask
    // saved() instead.
    reject();
}

bool TFormKC_KCTZ::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // The key is swallowed below, so the edit never sees Enter and would not announce its
            // text before the focus moves; nor can Enter reach the dialog's buttons.
            if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && edit->isModified())
                Q_EMIT edit->editingFinished();
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
