#pragma once

#include "platform/db/Dataset.h"
#include "shell/ui/MdiChildForm.h"

class DBGrid;

// The administrator's window over every global print format of one side: bills (GG_PZ rows
// listed for printing) or reports (GG_BB). Rows are neither added nor deleted here; saving
// stores every row and the layout file of each row whose file changed.
class PrintFormatListForm : public MdiChildForm {
    Q_OBJECT
public:
    PrintFormatListForm(QWidget* owner, const QString& kind);
    ~PrintFormatListForm() override;

    void FormCreate() override;
    bool FormCloseQuery() override;
    void FormClose() override;
    // The ellipsis of the file column: chooses the current row's layout file.
    void DBGridEh1Columns1EditButtonClick();
    // "设计[&D]" (and a double click on the grid).
    void tbDesignClick();
    // "保存[&S]".
    void tbSaveClick();
    void tbExitClick();

    Dataset& query() { return query_; }
    // The current row's file: a bare name is taken as R + FullName + "/" + name.
    QString rowFile() const;

    DBGrid* DBGridEh1 = nullptr;

private:
    QString kind_;
    QString root_;
    Dataset query_;
};

// "单据打印格式设置 ( 全局打印格式 )".
class TFormPrintFormat_DJ : public PrintFormatListForm {
    Q_OBJECT
public:
    explicit TFormPrintFormat_DJ(QWidget* owner = nullptr)
        : PrintFormatListForm(owner, QStringLiteral("DJ")) {}
};

// "业务报表打印格式设置 ( 全局打印格式 )".
class TFormPrintFormat_BB : public PrintFormatListForm {
    Q_OBJECT
public:
    explicit TFormPrintFormat_BB(QWidget* owner = nullptr)
        : PrintFormatListForm(owner, QStringLiteral("BB")) {}
};
