#pragma once

#include "inventory/StockList.h"
#include "platform/db/Dataset.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

// "库存调整": one stock row's quantity, average cost and value overwritten directly, without a
// bill, in one transaction. Modal; the stock list creates, runs and frees it.
class TFormKC_KCTZ : public QDialog {
    Q_OBJECT
public:
    TFormKC_KCTZ(QWidget* owner, const QString& productName, const QString& productCode,
                 const QString& deptName, const QString& deptCode);
    ~TFormKC_KCTZ() override;

    static TFormKC_KCTZ* CreateForStock(const QString& productName, const QString& productCode,
                                        const QString& deptName, const QString& deptCode);

    void BitBtn1Click(); // 保存
    void BitBtn2Click(); // 退出
    // Whether the last save went through.
    bool saved() const { return saved_; }

    QLineEdit* Edit_KCSL = nullptr;
    QLineEdit* Edit_CBJJ = nullptr;
    QLineEdit* Edit_KCJE = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    Dataset SQL_KC;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void typed(QLineEdit* edit, const QString& field, const QString& caption);
    void show(const QString& field);
    StockList::RowValues current() const;

    QString deptCode_, productCode_;
    StockList::RowValues opened_;
    bool saved_ = false;
    bool showing_ = false;
};
