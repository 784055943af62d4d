#pragma once

#include <QDialog>

class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// "商品资料检测": product codes used in any table but missing from the product list, and products
// sharing a barcode. Modal; opened from the product window.
class TFormCheckError : public QDialog {
    Q_OBJECT
public:
    explicit TFormCheckError(QWidget* parent = nullptr);
    ~TFormCheckError() override;

    void tbJCClick();
    void tbPrintClick();
    void tbExitClick();

    QPlainTextEdit* Memo1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
};
