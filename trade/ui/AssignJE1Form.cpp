/*
 * Lets the user divide the amount paid over the caller's settlement lines by typing JSJE in a
 * grid. The constructor begins the split through FormShow; from then on each JSJE change makes
 * split_ recompute and redraws the sums from the header. OK closes the window only when
 * split_.accept() returns no refusal text, while other exits go through FormCloseQuery, which
 * cancels an unaudited split. Once accepted_ is set, no later exit step cancels anything.
 */
#include "trade/ui/AssignJE1Form.h"
#include "trade/ui/AssignJE2Form.h"

#include "platform/db/DatasetFields.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFormAssignJE1::TFormAssignJE1(QWidget* owner, Dataset& header, Dataset& lines, Dataset& methods,
                               const QString& kind)
    : QDialog(owner), header_(header), lines_(lines), split_(header, lines, methods, kind) {
    setObjectName(QStringLiteral("FormAssignJE1"));
    setWindowTitle(QStringLiteral("结算金额分配"));
    auto* root = new QVBoxLayout(this);
    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->installEventFilter(this);
    root->addWidget(DBGridEh1, 1);
    Label_Sum = new QLabel(this);
    Label_Sum->setObjectName(QStringLiteral("Label_Sum"));
    root->addWidget(Label_Sum);
    auto* buttons = new QHBoxLayout;
    btReset = new QPushButton(QStringLiteral("重置(F2)"), this);
    btReset->setObjectName(QStringLiteral("btReset"));
    // QDialog makes its push buttons auto-default, so Enter could click one; here Enter moves from
    // line to line instead.
    btReset->setAutoDefault(false);
    btReset->setVisible(false);
    btOK = new QPushButton(QStringLiteral("确定(F1或+)"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(btReset);
    buttons->addWidget(btOK);
    root->addLayout(buttons);
    connect(btOK, &QPushButton::clicked, this, &TFormAssignJE1::btOKClick);
    connect(btReset, &QPushButton::clicked, this, &TFormAssignJE1::btResetClick);
    resize(560, 320);
    FormShow();
}

// Covers a dialog destroyed without being closed: the change handler on lines_ captures this, and
// the lines belong to the caller and outlive the window.
TFormAssignJE1::~TFormAssignJE1() {
    if (!accepted_)
        FormCloseQuery();
}

void TFormAssignJE1::FormShow() {
    if (shown_)
        return;
    shown_ = true;
    split_.begin();
    DBGridEh1->setDataset(&lines_);
    DBGridEh1->addColumnsFromDataset();
    const int amount = DBGridEh1->indexOfField(QStringLiteral("JSJE"));
    if (split_.audited()) {
        for (int c = 0; c < DBGridEh1->columnCount(); ++c)
            DBGridEh1->column(c).readOnly = true;
    } else {
        TakeAmountDecimals(lines_, {QStringLiteral("JSJE")});
        FieldDef& jsje = DatasetFields::of(lines_).define(QStringLiteral("JSJE"), FieldKind::BCD);
        jsje.onSetText = [](Dataset& ds, const QString& field, const QString& text) {
            TFormDM::SetDecimalFieldText(ds, field, text, QStringLiteral("结算金额"));
        };
        lines_.onFieldChange = [this](Dataset&, const QString& field) {
            if (field.compare(QLatin1String("JSJE"), Qt::CaseInsensitive) == 0) {
                split_.recompute();
                showSums();
            }
        };
        // JSJE alone stays editable; if the dataset has no such column the index is negative and
        // every column becomes read-only.
        for (int c = 0; c < DBGridEh1->columnCount(); ++c)
            DBGridEh1->column(c).readOnly = c != amount;
        btReset->setVisible(true);
    }
    DBGridEh1->applyColumns();
    showSums();
}

void TFormAssignJE1::showSums() {
    const QString paid =
        TFormDM::FormatNumber(12, 2, false, header_.asFloat(QStringLiteral("XJS")));
    const QString open =
        TFormDM::FormatNumber(12, 2, false, header_.asFloat(QStringLiteral("WJS")));
    Label_Sum->setText(QStringLiteral("本次结算：") + paid.trimmed() +
                       QStringLiteral("    未结算：") + open.trimmed());
}

void TFormAssignJE1::btOKClick() {
    if (split_.audited()) {
        accepted_ = true;
        accept();
        return;
    }
    const QString refusal = split_.accept();
    if (!refusal.isEmpty()) {
        MsgBox(this, refusal, QStringLiteral("提示："), MB::OK | MB::ICONWARNING);
        DBGridEh1->setFocus();
        return;
    }
    // Must be set by the time the dialog is destroyed, or the destructor would cancel the split
    // just accepted. The handler is dropped as well, because it captures this.
    accepted_ = true;
    lines_.onFieldChange = nullptr;
    accept();
}

void TFormAssignJE1::btResetClick() {
    if (split_.audited() || !btReset->isVisible())
        return;
    split_.reset();
    showSums();
    DBGridEh1->setFocus();
}

// The change handler goes first, so that the lines put back by cancel() do not trigger recompute()
// and a redraw, and the grid is detached before its rows change under it. A second call finds
// accepted_ set and cancels nothing.
bool TFormAssignJE1::FormCloseQuery() {
    lines_.onFieldChange = nullptr;
    if (!accepted_ && !split_.audited()) {
        DBGridEh1->setDataset(nullptr);
        split_.cancel();
    }
    accepted_ = true; // once
    return true;
}

// Esc and the window's close button both arrive here through QDialog::reject(), so this one place
// undoes the split for them.
void TFormAssignJE1::done(int result) {
    if (result != QDialog::Accepted)
        FormCloseQuery();
    QDialog::done(result);
}

void TFormAssignJE1::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (btReset->isVisible())
        DBGridEh1->setFocus();
}

void TFormAssignJE1::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_F1:
    case Qt::Key_Plus:
        btOKClick();
        return;
    case Qt::Key_F2:
        btResetClick();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

bool TFormAssignJE1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGridEh1 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Taken before the grid sees them, since a grid may use such keys to start or fill a cell
        // edit.
        if (key->key() == Qt::Key_Plus || key->key() == Qt::Key_F1 || key->key() == Qt::Key_F2) {
            keyPressEvent(key);
            return true;
        }
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !lines_.isEmpty()) {
            if (!DBGridEh1->postEdit())
                return true;
            // recNo() counts from 1, so Enter wraps: with 3 lines it goes from 1 to 2 to 3 and
            // back to 1. A refused edit has already returned above and keeps the cursor on its
            // line.
            if (lines_.recNo() >= lines_.recordCount())
                lines_.first();
            else
                lines_.next();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
