/*
 * Shows rows for picking and closes with accepted or rejected. The grid stays empty until bind
 * gives it a dataset. Button, double click and keys all end in the virtual btChoiceClick, so an
 * override there covers each way of choosing. Keys reach FormKeyDown by two routes, the grid's
 * event filter and the dialog's own key handler.
 */
#include "masterdata/ui/RowPickDialog.h"

#include "platform/db/DatasetFields.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/ui/DMFormWindows.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

RowPickDialog::RowPickDialog(QWidget* owner, const QString& caption) : QDialog(owner) {
    setWindowTitle(caption);
    auto* root = new QVBoxLayout(this);
    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The focused grid gets key presses before the dialog does, so the dialog has to filter them
    // to catch Enter, "+" and Esc.
    DBGridEh1->installEventFilter(this);
    root->addWidget(DBGridEh1, 1);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("双击.回车或+ =>选中  Esc=>退出"), this), 1);
    btChoice = new QPushButton(QStringLiteral("选中(&O)"), this);
    btChoice->setObjectName(QStringLiteral("btChoice"));
    btChoice->setAutoDefault(false);
    bar->addWidget(btChoice);
    root->addLayout(bar);
    connect(btChoice, &QPushButton::clicked, this, [this] { btChoiceClick(); });
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] { btChoiceClick(); });
    resize(640, 400);
    // Centres on the main window and must follow resize, as rect() supplies the size. With the
    // main window centred at (960, 540), the centre of 640 x 400 is (319, 199), which puts the
    // corner at (641, 341).
    if (QWidget* main = FormWindows::mainWindow())
        move(main->geometry().center() - rect().center());
}

RowPickDialog::~RowPickDialog() = default;

// Columns are cleared after the dataset is set, so only those added below remain. A null dataset
// leaves the grid unbound and without columns.
void RowPickDialog::bind(Dataset* rows) {
    DBGridEh1->setDataset(rows);
    DBGridEh1->clearColumns();
    if (!rows)
        return;
    DBGridEh1->beginUpdate();
    DatasetFields& fields = DatasetFields::of(*rows);
    for (const QString& name : rows->fieldNames()) {
        FieldDef* def = fields.field(name);
        if (!def || !def->visible)
            continue;
        // A display width counts as 8 pixels per unit, so 20 gives 160; a width of zero or less
        // falls back to 80.
        DBGridEh1->addColumn(name, fields.caption(name),
                             def->displayWidth > 0 ? def->displayWidth * 8 : 80);
    }
    DBGridEh1->endUpdate();
}

void RowPickDialog::btChoiceClick() {
    accept();
}

// "+" is compared as text, not as a key code, so the main keyboard and the keypad both work.
bool RowPickDialog::FormKeyDown(int key, const QString& text) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter || text == QLatin1String("+")) {
        btChoiceClick();
        return true;
    }
    if (key == Qt::Key_Escape) {
        reject();
        return true;
    }
    return false;
}

void RowPickDialog::keyPressEvent(QKeyEvent* event) {
    if (!FormKeyDown(event->key(), event->text()))
        QDialog::keyPressEvent(event);
}

bool RowPickDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGridEh1 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Returning true keeps the key from the grid, which would otherwise handle it too.
        if (FormKeyDown(key->key(), key->text()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}
