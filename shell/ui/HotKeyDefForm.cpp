/*
 * Shows the hot keys of one command range in an editable grid and writes the changes back on
 * request. The constructor opens the key names, fills the range selector and loads the first set
 * of rows; after that each change of the selector reloads Query1, the dataset that the grid, save,
 * export and print all share. The row work itself is done by HotKeyRows, which needs QueryKeys
 * open. Leaving goes through reject(), which asks first when Query1 holds unsaved changes.
 */
#include "shell/ui/HotKeyDefForm.h"

#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString& kCaption = PromptCaption::kTip;
}

// Both datasets take the address of the main connection in the initializer list, so FormDM must
// exist before this dialog is created.
TFormHotKeyDef::TFormHotKeyDef(QWidget* owner, const QString& range)
    : QDialog(owner), Query1(&FormDM->MainConnection), QueryKeys(&FormDM->MainConnection) {
    setObjectName(QStringLiteral("FormHotKeyDef"));
    setWindowTitle(QStringLiteral("热键(快捷键)定义"));
    resize(640, 460);

    tbSave = new QPushButton(QStringLiteral("保存[&S]"), this);
    tbExport = new QPushButton(QStringLiteral("导出[&O]"), this);
    tbPrint = new QPushButton(QStringLiteral("打印[&P]"), this);
    tbExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    ComboBox1 = new QComboBox(this);
    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {tbSave, tbExport, tbPrint, tbExit})
        bar->addWidget(b);
    bar->addStretch();
    bar->addWidget(new QLabel(QStringLiteral("适用范围："), this));
    bar->addWidget(ComboBox1);
    DBGrid1 = new DBGrid(this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(DBGrid1);

    // Must come before the grid is built and before ComboBox1Change: the key column copies its
    // lookup entries from QueryKeys, and openCommands is handed the same dataset.
    HotKeyRows::openKeyNames(QueryKeys);
    Dataset rows(&FormDM->MainConnection);
    ranges_ = HotKeyRows::ranges(rows, range);

    DBGrid1->setDataset(&Query1);
    DBGrid1->beginUpdate();
    const auto add = [this](const char* field, const QString& title, int width, bool editable) {
        return DBGrid1->addColumn(QString::fromLatin1(field), title, width, editable);
    };
    add("XH", QStringLiteral("序号"), 40, false);
    add("ITEM", QStringLiteral("命令"), 220, false);
    // The title is made from the field name by keeping the first letter and lowering the rest, so
    // "CTRL" is shown as "Ctrl".
    for (const char* flag : {"CTRL", "ALT", "SHIFT"})
        DBGrid1
            ->column(
                add(flag,
                    QString::fromLatin1(flag).left(1) + QString::fromLatin1(flag).mid(1).toLower(),
                    45, true))
            .checkBox = true;
    const int key = add("KEY_VALUE", QStringLiteral("键名"), 90, true);
    // The first lookup entry pairs a null value with an empty text, which gives the list a choice
    // for no key.
    DBGrid1->column(key).lookup.push_back({QVariant(), QString()});
    for (int r = 0; r < QueryKeys.recordCount(); ++r)
        DBGrid1->column(key).lookup.push_back(
            {QueryKeys.valueAt(r, QStringLiteral("KEY_VALUE")),
             QueryKeys.valueAt(r, QStringLiteral("KEY_NAME")).toString()});
    add("KEY_LIST", QStringLiteral("热键"), 120, false);
    DBGrid1->endUpdate();

    {
        const QSignalBlocker quiet(ComboBox1);
        // Stays 0 when no entry matches the requested range, so the first range is then shown.
        int selected = 0;
        for (int i = 0; i < ranges_.size(); ++i) {
            ComboBox1->addItem(ranges_[i].label, ranges_[i].shortName);
            if (ranges_[i].shortName == range)
                selected = i;
        }
        ComboBox1->setCurrentIndex(selected);
    }
    // The change signal is connected only on the next line, so the first rows have to be loaded by
    // this direct call.
    ComboBox1Change(ComboBox1->currentIndex());
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TFormHotKeyDef::ComboBox1Change);
    connect(tbSave, &QPushButton::clicked, this, &TFormHotKeyDef::tbSaveClick);
    connect(tbExport, &QPushButton::clicked, this, &TFormHotKeyDef::tbExportClick);
    connect(tbPrint, &QPushButton::clicked, this, &TFormHotKeyDef::tbPrintClick);
    connect(tbExit, &QPushButton::clicked, this, &TFormHotKeyDef::tbExitClick);
}

TFormHotKeyDef::~TFormHotKeyDef() = default;

QString TFormHotKeyDef::currentRange() const {
    return ComboBox1->currentData().toString();
}

// The index is ignored; the range comes from the data stored with the selected entry, which is its
// short name and not the label on screen.
void TFormHotKeyDef::ComboBox1Change(int) {
    HotKeyRows::openCommands(Query1, QueryKeys, currentRange());
}

void TFormHotKeyDef::tbSaveClick() {
    // The right is checked at the first save and the pass is kept for the life of the dialog. A
    // refusal is not kept, so the next click checks again.
    if (!rightPassed_) {
        if (TFormDM::DenyOther(this, QStringLiteral("SetupHotKey")))
            return;
        rightPassed_ = true;
    }
    try {
        HotKeyRows::save(Query1);
    } catch (const DbError& e) {
        Prompt::instance().message(this, QStringLiteral("保存失败！原因：") + e.text(), kCaption,
                                   MB::OK | MB::ICONWARNING);
        return;
    }
    Prompt::instance().message(this, QStringLiteral("保存成功！"), kCaption,
                               MB::OK | MB::ICONINFORMATION);
}

void TFormHotKeyDef::tbExportClick() {
    DMWindows::ExportToExcel(Query1, windowTitle(), QStringLiteral("黑体"), 18);
}

void TFormHotKeyDef::tbPrintClick() {
    DMWindows::PrintDataSetTable(windowTitle(), QString(), QString(), Query1, 9, false, 1, 0);
}

void TFormHotKeyDef::tbExitClick() {
    reject();
}

// The answer No is the default button, so a hasty Enter keeps the dialog and its changes.
void TFormHotKeyDef::FormCloseQuery(bool& canClose) {
    canClose = true;
    if (!TFormDM::HasPendingChanges(Query1))
        return;
    canClose = Prompt::instance().message(this, QStringLiteral("数据还没有保存，您确信要退出吗？"),
                                          QStringLiteral("提示"),
                                          MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) == ID::YES;
}

// QDialog sends Esc and the close box here as well, so this one override puts the question on
// every such way out, not just on the exit button.
void TFormHotKeyDef::reject() {
    bool canClose = true;
    FormCloseQuery(canClose);
    if (canClose)
        QDialog::reject();
}
