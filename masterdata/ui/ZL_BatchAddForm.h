#pragma once

#include "masterdata/ProductRules.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

// "输入度数范围": the sphere and cylinder ranges, their steps and the sign pattern of a power
// grid. OK converts the six numbers; a value that is no number, or a step of zero or below,
// keeps the dialog open with a warning.
class TFormZL_BatchAdd : public QDialog {
    Q_OBJECT
public:
    explicit TFormZL_BatchAdd(QWidget* owner = nullptr);

    void btOKClick();
    // The range read by the last accepted OK.
    const ProductRules::PowerRange& range() const { return range_; }

    QLineEdit* Edit_QGD1 = nullptr;
    QLineEdit* Edit_QGD2 = nullptr;
    QComboBox* cbQGDStep = nullptr;
    QLineEdit* Edit_SGD1 = nullptr;
    QLineEdit* Edit_SGD2 = nullptr;
    QComboBox* cbSGDStep = nullptr;
    QComboBox* cbSigns = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ProductRules::PowerRange range_;
};
