/*
 * Asks for one coded item, typed or picked, and returns its code and name. The kind given to the
 * constructor fixes the caption, the table searched and the pick-list opened. Typed codes go
 * through lookUp and picked ones come straight from the list, but both end in showItem, which
 * keeps the box, the name label and shownCode_ in step. The OK button compares the box with
 * shownCode_ to see whether a look-up is still due.
 */
#include "masterdata/ui/ChoiceFzhsForm.h"

#include "masterdata/MasterEditor.h"
#include "masterdata/ui/GuardedHandler.h"
#include "platform/db/Connection.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One row for each kind: the caption shown to the user and the table that holds its BM and MC
// columns.
struct AuxItem {
    const char* kind;
    const char* caption;
    const char* table;
};
const AuxItem kItems[] = {
    {"BM", "部门", "BM_BM"}, {"YG", "员工", "BM_YG"}, {"DW", "往来单位", "BM_WLDW"}};

} // namespace

TFormChoiceFzhs::TFormChoiceFzhs(QWidget* owner, const QString& kind, const QString& initialCode)
    : CodeChoiceWindow(owner), kind_(kind) {
    setObjectName(QStringLiteral("FormChoiceFzhs"));
    setWindowTitle(QStringLiteral("辅助核算"));
    // A kind that is not in the list leaves caption_ and table_ empty; lookUp then clears the box
    // instead of running a query.
    for (const AuxItem& item : kItems)
        if (kind == QLatin1String(item.kind)) {
            caption_ = QString::fromUtf8(item.caption);
            table_ = QLatin1String(item.table);
        }

    lbCaption = new QLabel(caption_ + QStringLiteral("："), this);
    Edit_BM = new QLineEdit(this);
    Edit_BM->setObjectName(QStringLiteral("Edit_BM"));
    btSelect = new QToolButton(this);
    btSelect->setObjectName(QStringLiteral("btSelect"));
    btSelect->setText(QStringLiteral("…"));
    stMC = new QLabel(this);
    stMC->setObjectName(QStringLiteral("stMC"));
    stMC->setMinimumWidth(160);
    btChoice = new QPushButton(QStringLiteral("确定(&O)"), this);
    btChoice->setObjectName(QStringLiteral("btChoice"));
    btExit = new QPushButton(QStringLiteral("退出(&E)"), this);
    btExit->setObjectName(QStringLiteral("btExit"));
    // Push buttons in a dialog are auto-default, so without this Enter in the code box would also
    // press one of them.
    for (QPushButton* b : {btChoice, btExit})
        b->setAutoDefault(false);

    auto* field = new QHBoxLayout;
    field->addWidget(lbCaption);
    field->addWidget(Edit_BM);
    field->addWidget(btSelect);
    field->addWidget(stMC, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btChoice);
    buttons->addWidget(btExit);
    auto* root = new QVBoxLayout(this);
    root->addLayout(field);
    root->addLayout(buttons);

    // Each handler is wrapped by guardedHandler before it is connected; btExit goes directly to
    // reject.
    const auto guarded = [this](void (TFormChoiceFzhs::*handler)()) {
        return guardedHandler(this, this, handler);
    };
    connect(Edit_BM, &QLineEdit::editingFinished, this, guarded(&TFormChoiceFzhs::Edit_BMExit));
    connect(btSelect, &QToolButton::clicked, this, guarded(&TFormChoiceFzhs::btSelectClick));
    connect(btChoice, &QPushButton::clicked, this, guarded(&TFormChoiceFzhs::btChoiceClick));
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
    Edit_BM->installEventFilter(this);

    // The code passed in is looked up silently: if it no longer exists the window opens with an
    // empty box and no warning.
    if (!initialCode.isEmpty()) {
        Edit_BM->setText(initialCode);
        lookUp(false);
    }
}

bool TFormChoiceFzhs::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // EnterToTab takes the key code by reference. A code that comes back as 0 means the
            // key is used up, so the event stops here; with any other value it goes on to the base
            // class.
            int code = 13;
            DMWindows::EnterToTab(this, qobject_cast<QWidget*>(watched), code, 0);
            if (code == 0)
                return true;
        }
    }
    return CodeChoiceWindow::eventFilter(watched, event);
}

void TFormChoiceFzhs::Edit_BMExit() {
    if (!Edit_BM->text().isEmpty())
        lookUp(true);
}

void TFormChoiceFzhs::lookUp(bool report) {
    const QString typed = Edit_BM->text();
    if (table_.isEmpty()) {
        showItem(QString(), QString());
        return;
    }
    // A table name cannot be bound as a parameter, so it is joined in from the fixed list above;
    // the typed code is bound.
    QSqlQuery q = TFormDM::Instance().MainConnection.exec(
        QStringLiteral("select BM,MC from ") + table_ + QStringLiteral(" where BM=?"), {typed});
    if (q.next()) {
        showItem(q.value(0).toString(), q.value(1).toString());
        return;
    }
    if (report)
        warnOwner(this, QStringLiteral("无符合条件的") + caption_ + QStringLiteral("！"));
    showItem(QString(), QString());
}

// Shows the code as the table or pick-list holds it and remembers it in shownCode_. Setting the
// box elsewhere without shownCode_ would make the OK button look the code up again.
void TFormChoiceFzhs::showItem(const QString& code, const QString& name) {
    shownCode_ = code;
    Edit_BM->setText(code);
    stMC->setText(name);
}

// A cancelled pick-list leaves ok false and the item shown before stays.
void TFormChoiceFzhs::btSelectClick() {
    QString code;
    QString name;
    bool ok = false;
    if (kind_ == QLatin1String("BM"))
        ok = TFormDM::ChooseDepartment(code, name);
    else if (kind_ == QLatin1String("YG"))
        ok = TFormDM::ChooseEmployee(code, name, QStringLiteral("员工"), UserDept, QString());
    else if (kind_ == QLatin1String("DW"))
        ok = TFormDM::ChoosePartner(code, name, QStringLiteral("GHS"));
    if (ok)
        showItem(code, name);
}

void TFormChoiceFzhs::btChoiceClick() {
    // A code typed but not yet looked up (the box still has the focus) is looked up first.
    if (Edit_BM->text() != shownCode_)
        Edit_BMExit();
    // A code that was not found has been cleared by the look-up, so the box is empty here and the
    // window stays open for another try.
    if (Edit_BM->text().isEmpty())
        return;
    ChosenCode = Edit_BM->text();
    ChosenName = stMC->text();
    accept();
}
