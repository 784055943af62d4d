#pragma once

#include "platform/db/Dataset.h"
#include "shell/ui/MdiChildForm.h"

class DBGrid;
class QComboBox;
class QDateEdit;
class QLineEdit;

// "商品进价分析表": the audited receipt lines of one product picked from a searchable list of at
// most 50 products, cheapest first, to compare what each supplier charged over time.
class TFormCG103 : public MdiChildForm {
    Q_OBJECT
public:
    explicit TFormCG103(QWidget* owner = nullptr);

    void FormCreate() override;
    void FormClose() override;

    void tbHZClick();
    void tbDCClick();
    void tbPrintClick();
    void tbExitClick() { close(); }
    void ComboBox_sdChange();
    void DBGridEh2TitleClick(int column);
    void ComboBox_FilterItemsChange();
    // typed: a change of the text; false: the reload at creation.
    void Edit_FilterContentChange(bool typed = true);
    void Edit_FilterContentKeyDown(int key);

    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QComboBox* ComboBox_sd = nullptr;
    QComboBox* ComboBox_FilterItems = nullptr;
    QLineEdit* Edit_FilterContent = nullptr;
    DBGrid* DBGridEh1 = nullptr;
    DBGrid* DBGridEh2 = nullptr;
    Dataset SQL_BM_SP;
    Dataset SQL_ZB;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadProducts();
};
