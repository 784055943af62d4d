#pragma once

#include "frontdesk/counter/UnpackingBill.h"
#include "trade/ui/BillForm.h"

class BillDialog;

// "拆零单" at the counter: one pack of the current sale line broken into its pieces in the store
// of the sale's department. Lines come only from the pack's split definition. After an audit
// the window keeps the pack and the first piece for the caller and closes.
class TFormKC_CLD_POS : public TBillForm {
    Q_OBJECT
public:
    explicit TFormKC_CLD_POS(QWidget* owner = nullptr);
    ~TFormKC_CLD_POS() override;

    // A new bill for the product of the caller's line (SPBM) in the store of the caller's
    // department (the header's BMBM). The caller runs and frees the dialog, then reads
    // pieceCode() of form().
    static BillDialog* CreateForProduct(QWidget* owner, const Dataset& header, const Dataset& line);
    static BillDialog* CreateForProduct(QWidget* owner, const QString& deptCode,
                                        const QString& productCode);
    // The stored bill with that number.
    static BillDialog* CreateForBill(QWidget* owner, const QString& billNo);
    // Opened by name: a stored bill's number, else a product code unpacked in the store of the
    // operator's department. After an audit the dialog's properties "PackCode" and "PieceCode"
    // name the pack and the first piece.
    static BillDialog* CreateByName(QWidget* owner, const QString& billOrProduct);

    UnpackingBill& bill() { return static_cast<UnpackingBill&>(document()); }
    // The store the bills post to: the department's store and its name.
    void setDepartment(const QString& deptCode);

    // The pack typed into its box (typed) or handed over by code.
    void enterPack(const QString& text, bool typed);
    void SLSetText(const QString& text);
    void tbDYClick();
    void btOKClick() override;
    void DBGridEh1Columns1EditButtonClick() override;
    void frReport1GetValue(const QString& name, QString& value) override;
    void CalcTotals() override;
    bool CheckLines() override;
    void FormCreate() override;
    // Hot key 403 shows the pack's pictures, not the current piece's.
    int FormKeyDown(QKeyEvent* event) override;

    // After an audit: the pack and the piece the caller sells.
    const QString& packCode() const { return packCode_; }
    const QString& pieceCode() const { return pieceCode_; }

    QLineEdit* Edit_SPBM = nullptr;
    QPushButton* btSPBM = nullptr;
    QLabel* DBText_SPMC = nullptr;
    QLabel* DBText_SX[3] = {};
    QLineEdit* DBEdit_SL = nullptr;
    QLabel* DBText_JE = nullptr;
    QPushButton* tbDY = nullptr;

protected:
    void declareLineColumns(DBGrid* grid) override;
    QString defaultPartner() const override { return {}; }
    void newBillShown() override;
    void billShown() override;
    bool kindHotKey(int action) override;
    void kindAuditStateChanged(bool audited) override;

private:
    void lineChanged(const QString& field);
    void showPack();
    bool filling_ = false;
    QString packCode_, pieceCode_;
};
