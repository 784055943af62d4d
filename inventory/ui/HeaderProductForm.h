#pragma once

#include "inventory/ui/StockBillForm.h"

class QLabel;
class QPushButton;

// What the split and assembly windows share over the stock bill window: the product of the bill
// stands in the header (code box with its pick button, name, attributes, unit), its definition
// opens from "定义[&C]", hot key 403 shows its pictures, and the print variable "SP" describes
// it with its quantity. While the window fills lines from the definition its own arithmetic
// rests.
class THeaderProductForm : public TStockBillForm {
    Q_OBJECT
public:
    // productCaption "拆零商品"; quantityCaption the print variable's "拆零数量"; attributes
    // shown in the header.
    THeaderProductForm(std::unique_ptr<InventoryBill> document, const QString& caption,
                       const QString& productCaption, const QString& quantityCaption,
                       int attributes, QWidget* owner);

    int FormKeyDown(QKeyEvent* event) override;
    void frReport1GetValue(const QString& name, QString& value) override;
    // The product typed into its box (typed) or chosen by code.
    virtual void SQL_ZBSPBMSetText(const QString& text, bool typed = true) = 0;
    // The pick button: the product from the kind's list.
    virtual void btSPBMClick() = 0;
    // "定义[&C]": the definition window of the header's product.
    virtual void tbDefineClick() = 0;

    QLineEdit* Edit_SPBM = nullptr;
    QPushButton* btSPBM = nullptr;
    QLabel* DBText_SPMC = nullptr;
    QList<QLabel*> DBText_SX;
    QLabel* DBText_JLDW = nullptr;
    QPushButton* tbDefine = nullptr;

protected:
    void billShown() override { showProduct(); }
    void kindAuditStateChanged(bool audited) override;
    // The header's product shown in its box and labels.
    virtual void showProduct();
    // The product a look-up found: "无符合条件的商品！" for none, the operator's pick among
    // several (false when cancelled), the current row.
    bool oneProductOf(Dataset& products);
    // The department is filled; else its warning and the focus there.
    bool departmentFilled();
    // Header fields the save requires, in the order asked: the first empty one is warned of by
    // its caption and gets the focus; false then.
    struct Required {
        const char* field;
        const char* caption;
        QWidget* box;
    };
    bool requireFilled(std::initializer_list<Required> fields);
    // The header product's code, empty without an open bill.
    QString headerProduct() const;
    // Runs fn with definition lines allowed and the window's arithmetic off.
    template <class Fn> void filling(Fn&& fn) {
        filling_ = true;
        ready = false;
        try {
            fn();
        } catch (...) {
            filling_ = false;
            ready = true;
            throw;
        }
        filling_ = false;
        ready = true;
    }
    void warn(const QString& text);

    bool filling_ = false;

private:
    QString quantityCaption_;
};
