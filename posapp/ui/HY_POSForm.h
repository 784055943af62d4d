#pragma once

#include <QDialog>

class DBGrid;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QTreeWidget;
class TFormHY;

// "VIP会员管理" at the counter: the back office's member window, with its rules, rights and
// logging, shown maximised and modal, with its own page size (Default.ini [FormHY_POS]) and grid
// layout, the enabled categories only and no category maintenance.
class TFormHY_POS : public QDialog {
    Q_OBJECT
public:
    explicit TFormHY_POS(QWidget* owner = nullptr);
    ~TFormHY_POS() override;

    void tbSaveClick();
    void tbImportClick();
    void tbExcelClick();
    void tbPrintClick();
    void tbBLClick();
    void tbTJClick();
    void tbHZClick();
    void tbExitClick();
    void tbCard_SaleClick();
    void tbCZClick();
    void tbDFClick();
    void tbCard_ListClick();
    void spFirstClick();
    void spPriorClick();
    void spNextClick();
    void spLastClick();

    // The hosted member window and its controls.
    TFormHY* members = nullptr;
    QTreeWidget* tv_lb = nullptr;
    DBGrid* DBGridEh1 = nullptr;
    QComboBox* ComboBox_FilterItems = nullptr;
    QLineEdit* Edit_FilterContent = nullptr;
    QLineEdit* Edit_PageSize = nullptr;
    QCheckBox* CheckBox1 = nullptr; // 过生日的会员
    QLineEdit* Edit_Birthdy_Alert_Dates = nullptr;
    QCheckBox* CheckBox2 = nullptr; // 显示合计

public Q_SLOTS:
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clickTool(const char* name);
    bool closed_ = false;
};
