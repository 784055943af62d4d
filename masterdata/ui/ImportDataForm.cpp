/*
 * Lets the user map workbook columns to grid fields and appends the sheet's rows to the caller's
 * dataset. The constructor loads the mapping from the grid's columns, openWorkbook reads the sheet
 * and offers its titles as choices, and spImportClick combines the two. The flag open_ and the
 * position next_ tie these steps together: an import needs an opened sheet, and a sheet that was
 * imported once must be chosen again. Editing the mapping needs no workbook, and it is stored when
 * tbSaveClick runs.
 */
#include "masterdata/ui/ImportDataForm.h"

#include "masterdata/MasterEditor.h"
#include "masterdata/ui/GuardedButton.h"
#include "platform/db/DatasetFields.h"
#include "platform/office/TCovExcel.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/DMForm.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormImportData::TFormImportData(QWidget* owner, const QString& importKey, DBGrid* grid)
    : QDialog(owner), key_(importKey), target_(grid),
      mapping_(FormDM ? &FormDM->MainConnection : nullptr) {
    setObjectName(QStringLiteral("FormImportData"));
    setWindowTitle(QStringLiteral("导入外部数据"));
    auto* root = new QVBoxLayout(this);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("数据源文件(Excel)："), this));
    Edit_File = new QLineEdit(this);
    Edit_File->setObjectName(QStringLiteral("Edit_File"));
    Edit_File->setReadOnly(true);
    fileRow->addWidget(Edit_File, 1);
    // Wraps a member function as a guarded handler, so an exception that the method does not catch
    // itself still ends in a warning.
    const auto addButton = [this](QBoxLayout* row, const char* name, const char* caption,
                                  void (TFormImportData::*handler)()) {
        guardedButton(this, row, name, caption, [this, handler] { (this->*handler)(); });
    };
    addButton(fileRow, "spBrowse", "浏览...", &TFormImportData::spBrowseClick);
    addButton(fileRow, "spImport", "导入[&I]", &TFormImportData::spImportClick);
    guardedButton(this, fileRow, "spExit", "退出[&E]", [this] { reject(); });
    root->addLayout(fileRow);
    auto* help = new QPlainTextEdit(this);
    help->setReadOnly(true);
    help->setMaximumHeight(70);
    help->setPlainText(QStringLiteral(
        "[数据源文件]必须是Excel文件，它的第1个工作表的表名是[Sheet1]；该工作表中第1行是表栏，"
        "第2行开始是数据，数据行中不能有空行。在点击[导入]前，务必先关闭[数据源文件]，"
        "否则不能成功导入。"));
    root->addWidget(help);

    auto* group = new QGroupBox(QStringLiteral("定义导入项目"), this);
    auto* groupLayout = new QVBoxLayout(group);
    auto* tools = new QHBoxLayout;
    addButton(tools, "tbSave", "保存定义[&S]", &TFormImportData::tbSaveClick);
    addButton(tools, "tbDelete", "清空定义[&D]", &TFormImportData::tbDeleteClick);
    addButton(tools, "btAll", "全选", &TFormImportData::btAllClick);
    addButton(tools, "btNone", "全撤", &TFormImportData::btNoneClick);
    tools->addStretch(1);
    groupLayout->addLayout(tools);
    DBGrid1 = new DBGrid(group);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->beginUpdate();
    DBGrid1->addColumn(QStringLiteral("XH"), QStringLiteral("序号"), 45);
    const int caption = DBGrid1->addColumn(QStringLiteral("ZDMC"), QStringLiteral("导入项目"), 140);
    DBGrid1->column(caption).readOnly = true;
    const int title =
        DBGrid1->addColumn(QStringLiteral("BL"), QStringLiteral("数据源文件表栏"), 160);
    DBGrid1->column(title).titleColor = Qt::blue;
    DBGrid1->column(DBGrid1->addColumn(QStringLiteral("XZ"), QStringLiteral("选择"), 45)).checkBox =
        true;
    DBGrid1->endUpdate();
    groupLayout->addWidget(DBGrid1, 1);
    root->addWidget(group, 1);

    // Hidden columns are passed along too, with their visible flag, so that ImportMapping can tell
    // them apart.
    QList<ImportMapping::GridField> columns;
    for (int i = 0; i < grid->columnCount(); ++i)
        columns.append({grid->column(i).fieldName, grid->column(i).title, grid->column(i).visible});
    ImportMapping::open(mapping_, key_, columns);
    // Installed after the mapping is opened, so loading the rows cannot trigger it. The field name
    // is compared without regard to case.
    mapping_.onFieldChange = [this](Dataset& rows, const QString& field) {
        if (field.compare(QLatin1String("BL"), Qt::CaseInsensitive) == 0)
            titleChosen(rows);
    };
    // Rows are never added by hand.
    mapping_.beforeInsert = [](Dataset&) { return false; };
    DBGrid1->setDataset(&mapping_);
    resize(640, 520);
}

TFormImportData::~TFormImportData() {
    // The handler captures this window, so it is detached before the dataset closes. mapping_ is a
    // member and is destroyed before the QDialog base deletes the child grid that shows it.
    mapping_.onFieldChange = nullptr;
    mapping_.close();
}

void TFormImportData::titleChosen(Dataset& rows) {
    // Ticks the row when it has a source column and unticks it when the title is blank: "Price"
    // gives T, spaces give F. Writing XZ raises the change handler again, but that reacts to BL
    // alone, so there is no recursion.
    const QString xz = rows.asString(QStringLiteral("BL")).trimmed().isEmpty()
                           ? QStringLiteral("F")
                           : QStringLiteral("T");
    if (rows.asString(QStringLiteral("XZ")) != xz)
        rows.setValue(QStringLiteral("XZ"), xz);
}

void TFormImportData::spBrowseClick() {
    const QString file =
        Prompt::instance().openFileName(this, QStringLiteral("选择数据源"), QString(),
                                        QStringLiteral("Excel 文件 (*.xlsx *.xls *.csv)"));
    if (file.isEmpty())
        return;
    openWorkbook(file);
}

void TFormImportData::openWorkbook(const QString& fileName) {
    Edit_File->setText(fileName);
    // The previous sheet is forgotten before the new file is checked, so after any failure below
    // open_ stays false and spImportClick refuses to run.
    open_ = false;
    sheet_ = Sheet();
    next_ = 0;
    if (!QFileInfo(fileName).isFile()) {
        warnOwner(this, QStringLiteral("[数据源文件]不存在！"));
        return;
    }
    try {
        sheet_ = readFirstSheet(fileName);
    } catch (const OfficeError& e) {
        warnOwner(this, QStringLiteral("打开数据源文件失败！\r\r失败原因：") + e.text() +
                            QStringLiteral("\r\r") + QStringLiteral("解决方法：请先关闭[") +
                            fileName + QStringLiteral("]，然后再尝试导入!"));
        return;
    }
    // Only missing titles are refused here. A sheet with titles but no data rows opens, and the
    // import then reports that nothing is left to import.
    if (sheet_.titles.isEmpty()) {
        warnOwner(this, QStringLiteral("[数据源文件]无数据！"));
        return;
    }
    open_ = true;
    DBGridColumn& title = DBGrid1->column(DBGrid1->indexOfField(QStringLiteral("BL")));
    // Titles of an earlier workbook must go before the new ones are added. The blank first entry
    // lets the user clear a mapping, which also unticks the row through titleChosen.
    title.lookup.clear();
    title.lookup.append({QString(), QString()});
    for (const QString& t : std::as_const(sheet_.titles))
        title.lookup.append({t, t});
    DBGrid1->applyColumns();
}

// The checks run from the cheapest user mistake to the state of the target, and all of them come
// before the first row is written. The confirmation has No as its default button, so a stray Enter
// imports nothing.
void TFormImportData::spImportClick() {
    if (!open_) {
        warnOwner(this, QStringLiteral("请先选择[数据源文件]！"));
        return;
    }
    if (Prompt::instance().message(this, QStringLiteral("您确信要导入数据吗?"),
                                   QStringLiteral("提示："),
                                   MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
        return;
    // Built anew on each press, because both the mapping and the sheet may have changed since the
    // last one.
    const ImportMapping::ColumnMap map = ImportMapping::columnMap(mapping_, sheet_);
    if (map.missingTitle) {
        warnOwner(this, QStringLiteral("当前行的[数据源文件表栏]在[数据源文件]中不存在！"));
        return;
    }
    if (!map.anyField()) {
        warnOwner(this, QStringLiteral("请先设置[数据源文件表栏]，然后再导入！"));
        return;
    }
    // The sheet stays after its last imported row: a second press has nothing left to import.
    if (next_ >= sheet_.rows.size()) {
        warnOwner(this, QStringLiteral("没有导入任何数据！[数据源文件]中的数据已经导入，"
                                       "请重新选择[数据源文件]。"));
        return;
    }
    // Fetched at import time rather than kept from the constructor, because the grid may have no
    // dataset or a closed one.
    Dataset* target = target_->dataset();
    if (!target || !target->isOpen()) {
        warnOwner(this, QStringLiteral("导入失败！原因：数据集没有打开"));
        return;
    }
    try {
        ImportMapping::importRows(*target, map, sheet_, next_);
    } catch (const DbError& e) {
        warnOwner(this, QStringLiteral("导入失败！原因：") + e.text());
        return;
    }
    // Reached only when importRows did not throw. With 20 data rows next_ becomes 20, so a second
    // press stops at the check above until openWorkbook sets it back to 0.
    next_ = int(sheet_.rows.size());
    Prompt::instance().message(this, QStringLiteral("导入成功！"), QStringLiteral("提示："),
                               MB::OK);
}

void TFormImportData::tbSaveClick() {
    // Caught here so that the message gets its own prefix, since the button was made without one,
    // and so that the success message is skipped.
    try {
        ImportMapping::save(mapping_);
    } catch (const DbError& e) {
        warnOwner(this, QStringLiteral("保存失败！原因：") + e.text());
        return;
    }
    Prompt::instance().message(this, QStringLiteral("保存成功！"), QStringLiteral("提示："),
                               MB::OK);
}

void TFormImportData::tbDeleteClick() {
    // An edit in progress is posted first, so that the deletion starts from the browse state.
    if (mapping_.state() != Dataset::Browse)
        mapping_.post();
    // Runs from the last record to the first, because removing a record renumbers those behind it.
    // With three rows it removes 3, 2 and 1; counting upwards would skip the row that moved into
    // the gap.
    for (int recNo = mapping_.recordCount(); recNo >= 1; --recNo) {
        mapping_.setRecNo(recNo);
        mapping_.remove();
    }
}

void TFormImportData::btAllClick() {
    // Each row is posted before the move to the next one. Setting XZ does not touch the chosen
    // titles, and the list ends on its first row again.
    for (mapping_.first(); !mapping_.eof(); mapping_.next()) {
        mapping_.setValue(QStringLiteral("XZ"), QStringLiteral("T"));
        mapping_.post();
    }
    mapping_.first();
}

void TFormImportData::btNoneClick() {
    for (mapping_.first(); !mapping_.eof(); mapping_.next()) {
        mapping_.setValue(QStringLiteral("XZ"), QStringLiteral("F"));
        mapping_.post();
    }
    mapping_.first();
}
