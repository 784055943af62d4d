/*
 * Edits a table of print formats in a grid and, on saving, copies changed layout files from disk
 * into the database. The kind "DJ" selects the bill side and any other value the report side,
 * which changes the query, the columns and the file types offered. FormCreate has to run first,
 * since browse, design and save return while the query is closed. Browse and design act on the
 * current row of query_, while save walks all rows; design and save both find the file through
 * rowFile.
 */
#include "shell/ui/PrintFormatListForm.h"

#include "platform/db/DbError.h"
#include "platform/db/TransactionScope.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/PrintFormatFiles.h"
#include "shell/ui/PrintFormatDesign.h"
#include "shell/ui/ToolButtons.h"

#include <QFile>
#include <QHBoxLayout>
#include <QShortcut>
#include <QVBoxLayout>

PrintFormatListForm::PrintFormatListForm(QWidget* owner, const QString& kind)
    : MdiChildForm(owner), kind_(kind), query_(FormDM ? &FormDM->MainConnection : nullptr) {
    const bool bill = kind_ == QLatin1String("DJ");
    setObjectName(bill ? QStringLiteral("FormPrintFormat_DJ")
                       : QStringLiteral("FormPrintFormat_BB"));
    setWindowTitle(bill ? QStringLiteral("单据打印格式设置 ( 全局打印格式 )")
                        : QStringLiteral("业务报表打印格式设置 ( 全局打印格式 )"));
    root_ = PrintFormatFiles::customFolder(kind_);
    auto* root = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    addToolButtons<PrintFormatListForm>(
        this, tools,
        {{"tbBrowse", "浏览[&B]", &PrintFormatListForm::DBGridEh1Columns1EditButtonClick},
         {"tbDesign", "设计[&D]", &PrintFormatListForm::tbDesignClick},
         {"tbSave", "保存[&S]", &PrintFormatListForm::tbSaveClick},
         {"tbExit", "退出[&E]", &PrintFormatListForm::tbExitClick}});
    tools->addStretch();
    root->addLayout(tools);
    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    root->addWidget(DBGridEh1, 1);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this,
            &PrintFormatListForm::tbDesignClick);
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Esc closes this window only while the focus is inside it, so other child windows are left
    // alone.
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, this, &PrintFormatListForm::tbExitClick);
}

PrintFormatListForm::~PrintFormatListForm() = default;

void PrintFormatListForm::FormCreate() {
    const bool bill = kind_ == QLatin1String("DJ");
    query_.open(bill ? QStringLiteral("select * from GG_PZ where IsPrint='T' order by ID")
                     : QStringLiteral("select * from GG_BB order by ID"));
    query_.setKeyFields({QStringLiteral("ShortName")});
    // Refusing both events keeps the set of formats fixed while their values can still be edited.
    query_.beforeInsert = [](Dataset&) { return false; };
    query_.beforeDelete = [](Dataset&) { return false; };
    if (bill) {
        // DisplayName is filled in memory: FullName followed directly by Attribute.
        query_.addField(QStringLiteral("DisplayName"));
        for (int r = 0; r < query_.recordCount(); ++r)
            query_.setValueAt(r, query_.fieldIndex(QStringLiteral("DisplayName")),
                              query_.valueAt(r, QStringLiteral("FullName")).toString() +
                                  query_.valueAt(r, QStringLiteral("Attribute")).toString());
        // The names are shown, never stored: nothing is pending after filling them in.
        query_.acceptChanges();
        query_.first();
    }
    DBGridEh1->setDataset(&query_);
    DBGridEh1->beginUpdate();
    DBGridEh1->clearColumns();
    const struct {
        const char* field;
        const char* title;
        int width;
        bool editable;
        bool billOnly;
    } columns[] = {
        {"DisplayName", "单据名称", 170, false, true},  {"FullName", "报表名称", 170, false, false},
        {"FileName", "打印格式文件", 320, true, false}, {"AllCopies", "打印份数", 70, true, true},
        {"AllRows", "每页行数", 70, true, true},        {"Preview", "预览", 50, true, false},
        {"AddDate", "添加日期", 140, false, false}};
    for (const auto& c : columns) {
        // Drops the other side's columns. For bills, FullName goes because DisplayName stands in
        // for it; FileName has billOnly false too but stays, leaving six columns. For reports,
        // DisplayName, AllCopies and AllRows go, leaving four.
        if (c.billOnly != bill &&
            (c.billOnly || QLatin1String(c.field) == QLatin1String("FullName")))
            continue;
        const int i = DBGridEh1->addColumn(QLatin1String(c.field), QString::fromUtf8(c.title),
                                           c.width, c.editable);
        DBGridEh1->column(i).checkBox = QLatin1String(c.field) == QLatin1String("Preview");
    }
    DBGridEh1->endUpdate();
}

bool PrintFormatListForm::FormCloseQuery() {
    if (!TFormDM::HasPendingChanges(query_))
        return true;
    // No is the default button, so a stray Enter keeps the window and its unsaved data.
    return Prompt::instance().message(this, QStringLiteral("数据还没有保存，您确信要退出吗？"),
                                      QStringLiteral("提示"),
                                      MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) == ID::YES;
}

void PrintFormatListForm::FormClose() {
    query_.close();
}

// An empty result means there is no file: the query is closed, has no rows, or the trimmed name is
// blank. Callers test for it before using the path.
QString PrintFormatListForm::rowFile() const {
    if (!query_.isOpen() || query_.isEmpty())
        return {};
    const QString file = query_.asString(QStringLiteral("FileName")).trimmed();
    if (file.isEmpty())
        return {};
    return PrintFormatFiles::inFolder(root_, query_.asString(QStringLiteral("FullName")), file);
}

void PrintFormatListForm::DBGridEh1Columns1EditButtonClick() {
    if (!query_.isOpen() || query_.isEmpty())
        return;
    const QString fullName = query_.asString(QStringLiteral("FullName"));
    QString filter = QStringLiteral("FastReport 格式文件 (*.frf);;ReportMachine 格式文件 (*.rmf)");
    if (kind_ == QLatin1String("DJ"))
        filter += QStringLiteral(";;小票打印格式文件 (*.rvx)");
    // The dialog starts in the format's own folder; root_ and the name are joined directly, so
    // root_ has to end with a separator. An empty answer leaves FileName as it was.
    const QString file = Prompt::instance().openFileName(
        this, QStringLiteral("选择“") + fullName + QStringLiteral("”打印格式文件"),
        root_ + fullName, filter);
    if (!file.isEmpty())
        query_.setValue(QStringLiteral("FileName"), file);
}

void PrintFormatListForm::tbDesignClick() {
    if (!query_.isOpen() || query_.isEmpty())
        return;
    // An open edit is posted first so that the designer starts from a settled row.
    if (query_.state() == Dataset::Edit || query_.state() == Dataset::Insert)
        query_.post();
    const QString file = rowFile();
    if (file.isEmpty())
        return;
    DesignLayoutFile(this, kind_, query_.asString(QStringLiteral("ShortName")),
                     query_.asString(QStringLiteral("FullName")), file);
}

void PrintFormatListForm::tbSaveClick() {
    if (!query_.isOpen())
        return;
    try {
        // One server time stamps all files changed in this save. Asking for it first means that a
        // DbError here stops the save before any row is touched.
        const QDateTime now = TFormDM::GetServerDate();
        if (query_.state() == Dataset::Edit || query_.state() == Dataset::Insert)
            query_.post();
        // The loop moves the current row, because rowFile reads just that one; the bookmark then
        // restores the operator's place.
        const int at = query_.bookmark();
        for (int r = 1; r <= query_.recordCount(); ++r) {
            query_.setRecNo(r);
            const QString path = rowFile();
            QFile file(path);
            // A row without a readable file keeps its stored FileData and AddDate; its other edits
            // still go through applyUpdates.
            if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
                continue;
            // Only a changed file is restamped: a new AddDate makes every workstation fetch it.
            const QByteArray bytes = file.readAll();
            // The null test matters for an empty file: a null value converts to an empty array and
            // would look equal, so the file would never be stored.
            if (!query_.isNull(QStringLiteral("FileData")) &&
                query_.value(QStringLiteral("FileData")).toByteArray() == bytes)
                continue;
            query_.setValue(QStringLiteral("AddDate"), now);
            query_.setValue(QStringLiteral("FileData"), bytes);
            query_.post();
        }
        query_.gotoBookmark(at);
        // Files are read before the transaction opens, so it spans the database writes alone.
        // commit is reached only if applyUpdates has not thrown.
        TransactionScope transaction(FormDM->MainConnection);
        query_.applyUpdates();
        transaction.commit();
    } catch (const DbError& e) {
        Prompt::instance().warn(QStringLiteral("保存失败！") + QStringLiteral("原因：") + e.text());
        return;
    }
    Prompt::instance().inform(QStringLiteral("保存成功！"));
}

void PrintFormatListForm::tbExitClick() {
    close();
}
