#pragma once

#include "masterdata/ui/RowPickDialog.h"

// "<<商品资料>>选择": one row among the products a typed code matched, on the caller's own rows.
class TFormShowSP : public RowPickDialog {
    Q_OBJECT
public:
    explicit TFormShowSP(QWidget* owner = nullptr);
    ~TFormShowSP() override;
};
