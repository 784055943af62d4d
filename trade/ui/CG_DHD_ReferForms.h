#pragma once

#include "platform/db/Dataset.h"
#include "trade/document/OrderSuggestions.h"

#include <QDialog>

class DBGrid;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QLineEdit;
class QPushButton;

// The order-suggestion dialogs of the purchase order: a department and a category, the rule's
// own boxes, "生成[&G]" to compute, "确定[&O]" to hand the list to the order. Modal.
class TOrderSuggestionForm : public QDialog {
    Q_OBJECT
public:
    TOrderSuggestionForm(QWidget* owner, const QString& caption, const QString& department,
                         const QString& supplier);

    Dataset rows;
    void btGenerateClick();
    // The list computed again into target (the order's own rows), with the dialog's choices.
    void generateInto(Dataset& target) { generate(target); }

    QComboBox* ComboBox_BM = nullptr;
    QComboBox* ComboBox_LB = nullptr;
    DBGrid* DBGridEh1 = nullptr;
    QPushButton* btGenerate = nullptr;
    QPushButton* btOK = nullptr;
    QPushButton* btExit = nullptr;

protected:
    SuggestionFilter filter() const;
    // The rule's own computation into rows.
    virtual void generate(Dataset& target) = 0;
    // The rule's own columns, between the descriptive ones and DHSL.
    virtual void declareColumns(DBGrid* grid) { Q_UNUSED(grid); }
    QGridLayout* options() const { return options_; }
    void buildColumns();

private:
    Dataset depts_, categories_;
    QString supplier_;
    QGridLayout* options_ = nullptr;
};

// "根据最高与最低库存设置生成订单".
class TFormCG_DHD_ReferKC : public TOrderSuggestionForm {
    Q_OBJECT
public:
    TFormCG_DHD_ReferKC(QWidget* owner, const QString& department, const QString& supplier);

protected:
    void generate(Dataset& target) override;
    void declareColumns(DBGrid* grid) override;
};

// "根据期间销售数量生成订单".
class TFormCG_DHD_ReferXS : public TOrderSuggestionForm {
    Q_OBJECT
public:
    TFormCG_DHD_ReferXS(QWidget* owner, const QString& department, const QString& supplier);
    ~TFormCG_DHD_ReferXS() override;

    QLineEdit* Edit_Days = nullptr;
    QLineEdit* Edit_KCSL = nullptr;

protected:
    void generate(Dataset& target) override;
};

// "根据数学模型生成订单".
class TFormCG_DHD_ReferMX : public TOrderSuggestionForm {
    Q_OBJECT
public:
    TFormCG_DHD_ReferMX(QWidget* owner, const QString& department, const QString& supplier);
    ~TFormCG_DHD_ReferMX() override;

    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QComboBox* ComboBox_sd = nullptr;
    QLineEdit* Edit_XS = nullptr;

protected:
    void generate(Dataset& target) override;
    void declareColumns(DBGrid* grid) override;
};
