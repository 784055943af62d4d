#pragma once

#include "shell/business/QueryCondition.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <functional>

class Dataset;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTableWidget;

// "设置查询.检索.汇总条件": puts a report's filter together from its condition items and hands
// the caller ConditionText; the operator's conditions are kept per report key when
// "自动保存查询条件" is ticked. The caller runs it modally (Prompt::runModal) and reads
// ConditionText unless it was cancelled.
class TFormCX_TJ : public QDialog {
    Q_OBJECT
public:
    // reportKey may be empty ("PUBLIC" items, nothing kept); query, when given, is the report's
    // result, whose fields give the items.
    static TFormCX_TJ* CreateForReport(QWidget* owner, const QString& reportKey,
                                       Dataset* query = nullptr);
    ~TFormCX_TJ() override;

    QString ConditionText;

    // Picks one of several matching rows; returns true when the user chose one (false when
    // cancelled). The row left current is the choice. Replaceable (tests); the default is the
    // data module's row picker of partners or products, else a list of the rows.
    static std::function<bool(QWidget* owner, Dataset& rows)> PickRow;
    // The partner ("GHS") and single-product pickers: a chosen code, or '' when cancelled.
    // The defaults are the data module's choosers; the buttons stay disabled while none is set.
    static std::function<QString(QWidget* owner)> ChoosePartner;
    static std::function<QString(QWidget* owner)> ChooseProduct;

    // Handlers.
    void FormCreate();
    void ItemListClick(int row);
    void btnAddClick();
    void btnDeleteClick();
    void btnClearClick();
    void btnOKClick();
    void btnCancelClick();
    void edPartnerChange();
    void edProductChange();
    // Leaving a code box (fromPicker: filled by its picker, so no short-code match).
    void edPartnerExit(bool fromPicker = false);
    void edProductExit(bool fromPicker = false);
    void btnPartnerClick();
    void btnProductClick();
    // The number box's key filter: true when the character is accepted.
    static bool acceptsNumberKey(int key, const QString& text);

    QString reportKey() const { return key_; }
    const QList<QueryCondition::Item>& items() const { return items_; }
    const QList<QueryCondition::Condition>& conditions() const { return conditions_; }
    int currentItem() const { return current_; }
    QString partnerCode() const { return partnerCode_; }
    QString productCode() const { return productCode_; }

    QListWidget* lbItems = nullptr;
    QLabel* lblItem = nullptr;
    QStackedWidget* pages = nullptr;
    QComboBox* cbLookup = nullptr;
    QLineEdit* edPartner = nullptr;
    QPushButton* btnPartner = nullptr;
    QLabel* lblPartnerName = nullptr;
    QLineEdit* edProduct = nullptr;
    QPushButton* btnProduct = nullptr;
    QLabel* lblProductName = nullptr;
    QComboBox* cbNumberOp = nullptr;
    QLineEdit* edNumber = nullptr;
    QLineEdit* edString = nullptr;
    QComboBox* cbPeriod = nullptr;
    QDateEdit* dtFrom = nullptr;
    QDateEdit* dtTo = nullptr;
    QTableWidget* gridConditions = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnClear = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QCheckBox* cbAutoSave = nullptr;

public Q_SLOTS:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TFormCX_TJ(QWidget* owner, const QString& reportKey, Dataset* query);
    void buildControls();
    void showConditions();
    void addConditions(const QList<QueryCondition::Condition>& rows);
    // Reads the partner or product of the box into its code and name ('' when none).
    void lookupCode(bool partner, bool fromPicker);
    // Runs the partner or product picker and takes its choice like a typed code.
    void chooseCode(bool partner);

    QString key_;
    Dataset* query_ = nullptr;
    QList<QueryCondition::Item> items_;
    QList<QueryCondition::Entry> entries_;
    QList<QueryCondition::Condition> conditions_;
    int current_ = -1;
    QString partnerCode_;
    QString productCode_;
    bool filling_ = false;
};
