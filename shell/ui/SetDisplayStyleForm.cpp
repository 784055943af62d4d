/*
 * Lets the operator edit the column layout of another grid and hands the result back on closing.
 * The constructor copies the grid's columns into GridLayoutRows::prepare, which gets Query1 for
 * the column rows and Query2 for the frozen count LS. DBGrid1 and SpinEdit1 edit those two
 * datasets, and save writes them to the database. Leaving runs through reject, which calls
 * FormCloseQuery first and FormClose only if the check passes.
 */
#include "shell/ui/SetDisplayStyleForm.h"

#include "platform/db/DatasetFields.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/GridLayoutRows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
const QString& kCaption = PromptCaption::kTip;
const QString kRight = QStringLiteral("SetupBL");
} // namespace

// FormDM must exist already, because both datasets take its connection here. The grid may be null:
// prepare then gets no columns and the closing steps have nothing to change.
TFormSetDisplayStyle::TFormSetDisplayStyle(QWidget* owner, DBGrid* grid, const QString& reportName,
                                           const QString& extraHidden)
    : QDialog(owner), Query1(&FormDM->MainConnection), Query2(&FormDM->MainConnection), grid_(grid),
      reportName_(reportName), extraHidden_(extraHidden) {
    setObjectName(QStringLiteral("FormSetDisplayStyle"));
    setWindowTitle(QStringLiteral("表栏设置"));
    resize(520, 420);

    tbSave = new QPushButton(QStringLiteral("保存[&S]"), this);
    tbClear = new QPushButton(QStringLiteral("清空[&D]"), this);
    tbExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    SpinEdit1 = new QSpinBox(this);
    SpinEdit1->setRange(0, 99);
    auto* bar = new QHBoxLayout;
    bar->addWidget(tbSave);
    bar->addWidget(tbClear);
    bar->addWidget(tbExit);
    bar->addStretch();
    bar->addWidget(new QLabel(QStringLiteral("锁定栏数："), this));
    bar->addWidget(SpinEdit1);

    DBGrid1 = new DBGrid(this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(DBGrid1);

    QVector<GridLayoutRows::Column> columns;
    Dataset* gridData = grid ? grid->dataset() : nullptr;
    for (int i = 0; grid && i < grid->columnCount(); ++i) {
        const DBGridColumn& c = grid->column(i);
        GridLayoutRows::Column col;
        col.index = i;
        col.fieldName = c.fieldName;
        // A column without a title of its own takes the caption of its dataset field, so that its
        // row has a name to show.
        col.caption = c.title.isEmpty() && gridData
                          ? DatasetFields::of(*gridData).caption(c.fieldName)
                          : c.title;
        col.width = c.width;
        col.visible = c.visible;
        col.tag = c.tag;
        columns << col;
    }
    GridLayoutRows::prepare(Query1, Query2, reportName_, columns, grid ? grid->frozenColumns() : 0,
                            HideCost, extraHidden_);

    DBGrid1->setDataset(&Query1);
    DBGrid1->beginUpdate();
    DBGrid1->clearColumns();
    const auto add = [this](const char* field, const QString& title, int width, bool editable) {
        return DBGrid1->addColumn(QString::fromLatin1(field), title, width, editable);
    };
    add("XH", QStringLiteral("序号"), 40, false);
    add("DisplayName_Old", QStringLiteral("栏名|默认"), 130, false);
    add("DisplayName_New", QStringLiteral("栏名|自定义"), 130, true);
    add("DisplayWidth", QStringLiteral("栏宽"), 60, true);
    DBGrid1->column(add("AllowDisplay", QStringLiteral("显示"), 50, true)).checkBox = true;
    DBGrid1->endUpdate();

    // The value is set before the signal is connected, so showing the stored count does not write
    // it back to Query2.
    SpinEdit1->setValue(Query2.asInteger(QStringLiteral("LS")));
    // Each change goes straight into LS, because the close check and save read Query2 and not the
    // spin box.
    connect(SpinEdit1, &QSpinBox::valueChanged, this, [this](int v) {
        if (Query2.isOpen() && !Query2.isEmpty())
            Query2.setValue(QStringLiteral("LS"), v);
    });
    connect(tbSave, &QPushButton::clicked, this, &TFormSetDisplayStyle::tbSaveClick);
    connect(tbClear, &QPushButton::clicked, this, &TFormSetDisplayStyle::tbClearClick);
    connect(tbExit, &QPushButton::clicked, this, &TFormSetDisplayStyle::tbExitClick);
}

TFormSetDisplayStyle::~TFormSetDisplayStyle() = default;

// DenyOther returns true when the right is missing. A granted right is remembered for as long as
// the dialog lives, while a refusal is asked again at the next click. FormClose reads the same
// flag.
bool TFormSetDisplayStyle::passRight() {
    if (rightPassed_)
        return true;
    if (TFormDM::DenyOther(this, kRight))
        return false;
    rightPassed_ = true;
    return true;
}

void TFormSetDisplayStyle::tbSaveClick() {
    if (!passRight())
        return;
    try {
        GridLayoutRows::save(FormDM->MainConnection, Query1, Query2);
    } catch (const DbError& e) {
        // After a failure the dialog stays open with its rows, so the operator can try again.
        Prompt::instance().message(this, QStringLiteral("保存失败！原因：") + e.text(), kCaption,
                                   MB::OK | MB::ICONWARNING);
        return;
    }
    Prompt::instance().message(this, QStringLiteral("保存成功！"), kCaption,
                               MB::OK | MB::ICONINFORMATION);
}

void TFormSetDisplayStyle::tbClearClick() {
    if (!passRight())
        return;
    // Only the column rows are handed over; the frozen count in Query2 is not touched here.
    GridLayoutRows::clear(Query1);
}

void TFormSetDisplayStyle::tbExitClick() {
    reject();
}

void TFormSetDisplayStyle::FormCloseQuery(bool& canClose) {
    // Posting first brings a row that is still being edited into the count and the titles below.
    Query1.post();
    const int displayed = GridLayoutRows::displayedCount(Query1);
    const int frozen = Query2.isEmpty() ? 0 : Query2.asInteger(QStringLiteral("LS"));
    for (int r = 0; grid_ && r < Query1.recordCount(); ++r) {
        const QString caption = Query1.valueAt(r, QStringLiteral("DisplayName_New")).toString();
        const int xh = Query1.valueAt(r, QStringLiteral("XH")).toInt();
        // An empty custom name leaves the grid's title as it is, and XH must be a valid column
        // index of the target grid.
        if (!caption.isEmpty() && xh >= 0 && xh < grid_->columnCount())
            grid_->column(xh).title = caption;
    }
    // At least one shown column must stay unfrozen. With 5 shown, 4 frozen passes; 5 frozen is
    // refused and the message asks for at least 6 shown. Without any rows the check does not
    // apply.
    if (frozen < displayed || Query1.isEmpty()) {
        if (grid_) {
            grid_->applyColumns();
            grid_->setFrozenColumns(frozen);
        }
        canClose = true;
        return;
    }
    Prompt::instance().message(this, QStringLiteral("显示列不能少于%1！").arg(frozen + 1), kCaption,
                               MB::OK | MB::ICONWARNING);
    canClose = false;
}

void TFormSetDisplayStyle::FormClose() {
    // grid_ is a QPointer, so it turns null if the grid is destroyed while the dialog is open.
    if (!grid_)
        return;
    // An operator who may not set layouts tries them out here but takes nothing away.
    if (!rightPassed_ && TFormDM::DenyOther(nullptr, kRight, false))
        return;
    Dataset* data = grid_->dataset();
    grid_->beginUpdate();
    for (int r = 0; r < Query1.recordCount(); ++r) {
        const int xh = Query1.valueAt(r, QStringLiteral("XH")).toInt();
        // An index outside the grid ends the loop, but endUpdate below still runs and closes the
        // beginUpdate.
        if (xh < 0 || xh >= grid_->columnCount())
            break;
        DBGridColumn& c = grid_->column(xh);
        c.width = Query1.valueAt(r, QStringLiteral("DisplayWidth")).toInt();
        c.visible =
            Query1.valueAt(r, QStringLiteral("AllowDisplay")).toString() == QLatin1String("T");
        // The dataset's field gets the same visibility, so that the field definition and the grid
        // column agree.
        if (data)
            if (FieldDef* f = DatasetFields::of(*data).field(c.fieldName))
                f->visible = c.visible;
    }
    grid_->endUpdate();
}

// Esc, the window's close box and the exit button all end up here. A refused check returns before
// the base call and keeps the dialog open. The dialog result is Rejected even after a save, so a
// caller cannot tell from it whether anything was stored.
void TFormSetDisplayStyle::reject() {
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose)
        return;
    FormClose();
    QDialog::reject();
}
