#pragma once

#include "platform/db/Dataset.h"

#include "shell/ui/ClosingDialog.h"

class DBGrid;
class QPushButton;

// What the pay-item and tax-bracket windows share: a modal editor over one table in batch mode
// with "保存[&S]", "导出[&O]", "打印[&P]", "退出[&E]" and a navigator; the whole batch is written
// in one transaction, and closing with unsaved rows asks first.
class TGZListForm : public ClosingDialog {
    Q_OBJECT
public:
    ~TGZListForm() override;

    void tbSaveClick();
    void tbDCClick();
    void tbPrintClick();
    void tbExitClick() { reject(); }
    bool FormCloseQuery() override;

    DBGrid* DBGridEh1 = nullptr;
    QPushButton *tbSave = nullptr, *tbDC = nullptr, *tbPrint = nullptr, *tbExit = nullptr;
    Dataset query;

protected:
    TGZListForm(QWidget* owner, const QString& name, const QString& caption, const QString& sql);
    void FormClose() override { query.close(); }
    // The refusal of the rows as edited (the cursor on the row at fault), or "".
    virtual QString check() { return {}; }
    // Writes the batch inside the caller's transaction (throws DbError).
    virtual void write();
    // After the batch was committed.
    virtual void afterSave() {}
    void focusCell(int row, const QString& field);
};

// "工资项目": the pay items in XH order.
class TFormGZ_XM : public TGZListForm {
    Q_OBJECT
public:
    explicit TFormGZ_XM(QWidget* owner = nullptr);

protected:
    QString check() override;
    void afterSave() override;

private:
    void rememberReadOrder();
};

// "个人所得税税率": the income-tax brackets in JS order.
class TFormGZ_SL : public TGZListForm {
    Q_OBJECT
public:
    explicit TFormGZ_SL(QWidget* owner = nullptr);
};
