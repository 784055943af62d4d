#pragma once

#include "frontdesk/LabelWorkList.h"
#include "platform/db/Dataset.h"
#include "platform/print/ReportLayout.h"
#include "shell/ui/MdiChildForm.h"

#include <QDialog>

class DBGrid;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// "从[采购入库单]中选取商品": the lines of one purchase receipt with their ticks; after OK the
// caller reads the receipt number (empty when none) and the ticked lines.
class TFormCX_RKD : public QDialog {
    Q_OBJECT
public:
    explicit TFormCX_RKD(QWidget* owner = nullptr);
    ~TFormCX_RKD() override;

    QString receiptNo() const;
    QList<int> tickedLines() const { return receipt_.ticked(); }
    ReceiptLines& receipt() { return receipt_; }

    void Edit_IDExit();
    void btFindClick();
    void btAllClick();
    void btNoneClick();
    void btOKClick();

    QLineEdit* Edit_ID = nullptr;
    DBGrid* DBGridEh1 = nullptr;

private:
    ReceiptLines receipt_;
};

// The work list of barcode labels (SP_TMDY) or price tags (SP_JQDY) of the operator, filled by
// hand, from stock or (labels) from a purchase receipt, printed through the report engine with
// every row repeated by its copies. MDI child with one instance each.
class TLabelPrintForm : public MdiChildForm {
    Q_OBJECT
public:
    TLabelPrintForm(QWidget* owner, bool labels);
    ~TLabelPrintForm() override;

    void FormCreate() override;
    void FormClose() override;
    int FormKeyDown(QKeyEvent* event) override;

    void tbSaveClick();
    void tbDeleteClick();
    void tbPrintClick();
    void tbFormatClick();
    void tbGenerateClick(); // labels only
    void btStockClick();
    void btReceiptClick(); // labels only
    // A code typed into the SPBM cell of the current row.
    void EnterProductCode(const QString& text);
    // The product pick-list: the first product into the current row, the others appended.
    void ChooseProducts();
    void ShowPicture();
    void LoadPrintFormat();

    // SPTM or SPJQ: hot keys, grid layout and print format.
    QString key() const;
    QString dept() const;
    LabelWorkList& work() { return work_; }
    bool printFormatLoaded() const { return formatLoaded_; }

    QComboBox* ComboBox_BM = nullptr;
    QComboBox* ComboBox_LB = nullptr;
    QCheckBox* CheckBox_Limit = nullptr;
    DBGrid* DBGridEh1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool save(bool silent);

    LabelWorkList work_;
    Dataset depts_;
    Dataset categories_;
    Dataset hotKeys_;
    ReportLayout layout_;
    bool preview_ = true;
    bool formatLoaded_ = false;
    bool filling_ = false;
    QString rowCode_; // SPBM of the current row before an edit
};

class TFormPrintTM : public TLabelPrintForm {
    Q_OBJECT
public:
    explicit TFormPrintTM(QWidget* owner = nullptr) : TLabelPrintForm(owner, true) {}
};

class TFormPrintJQ : public TLabelPrintForm {
    Q_OBJECT
public:
    explicit TFormPrintJQ(QWidget* owner = nullptr) : TLabelPrintForm(owner, false) {}
};
