/*
 * Asks for a sphere range, a cylinder range, their steps and a sign pattern, and keeps them as one
 * ProductRules::PowerRange. The number boxes hold free text, so btOKClick first parses the six
 * values, then lets ProductRules::rangeFinding judge them together, and accepts only when both
 * pass. An event filter on the child widgets passes Enter to DMWindows::EnterToTab.
 */
#include "masterdata/ui/ZL_BatchAddForm.h"

#include "masterdata/MasterEditor.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Offers 0.25 to 3.00 in quarters (i = 3 gives 0.75) with 0.25 preselected. The box is editable,
// so its text can be anything and has to pass number().
QComboBox* stepBox(QWidget* parent, const char* name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    for (int i = 1; i <= 12; ++i)
        box->addItem(QString::number(i * 0.25, 'f', 2));
    box->setCurrentIndex(0);
    return box;
}

QLineEdit* numberBox(QWidget* parent, const char* name, const char* value) {
    auto* edit = new QLineEdit(QLatin1String(value), parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

bool number(const QString& text, double& value) {
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value);
}

} // namespace

TFormZL_BatchAdd::TFormZL_BatchAdd(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormZL_BatchAdd"));
    setWindowTitle(QStringLiteral("输入度数范围"));
    auto* root = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    Edit_QGD1 = numberBox(this, "Edit_QGD1", "0.00");
    Edit_QGD2 = numberBox(this, "Edit_QGD2", "8.00");
    cbQGDStep = stepBox(this, "cbQGDStep");
    Edit_SGD1 = numberBox(this, "Edit_SGD1", "0.00");
    Edit_SGD2 = numberBox(this, "Edit_SGD2", "3.00");
    cbSGDStep = stepBox(this, "cbSGDStep");
    grid->addWidget(new QLabel(QStringLiteral("屈光度范围："), this), 0, 0);
    grid->addWidget(Edit_QGD1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("至"), this), 0, 2);
    grid->addWidget(Edit_QGD2, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("间隔："), this), 0, 4);
    grid->addWidget(cbQGDStep, 0, 5);
    grid->addWidget(new QLabel(QStringLiteral("散光度范围："), this), 1, 0);
    grid->addWidget(Edit_SGD1, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("至"), this), 1, 2);
    grid->addWidget(Edit_SGD2, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("间隔："), this), 1, 4);
    grid->addWidget(cbSGDStep, 1, 5);
    grid->addWidget(new QLabel(QStringLiteral("类      型："), this), 2, 0);
    cbSigns = new QComboBox(this);
    cbSigns->setObjectName(QStringLiteral("cbSigns"));
    cbSigns->addItems(ProductRules::kSignPatterns);
    grid->addWidget(cbSigns, 2, 1);
    root->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    ok->setObjectName(QStringLiteral("btOK"));
    ok->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancel->setObjectName(QStringLiteral("btCancel"));
    cancel->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    root->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TFormZL_BatchAdd::btOKClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Stays after the widgets are built, because findChildren sees only those that exist; its
    // search is recursive, so the line edits inside the editable combo boxes are covered too.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

bool TFormZL_BatchAdd::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Push buttons are left out, so Enter on them takes Qt's ordinary way instead of moving
        // between fields.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !qobject_cast<QPushButton*>(watched)) {
            int code = 13;
            DMWindows::EnterToTab(this, qobject_cast<QWidget*>(watched), code, 0);
            // A code of 0 means EnterToTab has used the key; the event then stops here so that
            // neither the box nor the dialog acts on it as well.
            if (code == 0)
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormZL_BatchAdd::btOKClick() {
    // The values are gathered in a local, so after a refusal range_ keeps its former contents and
    // the dialog stays open.
    ProductRules::PowerRange r;
    // The chain stops at the first text that does not parse, so one message appears however many
    // boxes are wrong.
    if (!number(Edit_QGD1->text(), r.sphereFrom) || !number(Edit_QGD2->text(), r.sphereTo) ||
        !number(cbQGDStep->currentText(), r.sphereStep) ||
        !number(Edit_SGD1->text(), r.cylinderFrom) || !number(Edit_SGD2->text(), r.cylinderTo) ||
        !number(cbSGDStep->currentText(), r.cylinderStep)) {
        warnOwner(this, QStringLiteral("数值有误，请重新输入！"));
        return;
    }
    // cbSigns is not editable, so this text is one of ProductRules::kSignPatterns and needs no
    // parsing.
    r.signs = cbSigns->currentText();
    const QString finding = ProductRules::rangeFinding(r);
    if (!finding.isEmpty()) {
        warnOwner(this, finding);
        return;
    }
    range_ = r;
    accept();
}
