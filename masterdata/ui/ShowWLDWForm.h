#pragma once

#include "masterdata/ui/RowPickDialog.h"

// "<<往来单位>>选择": one row among the partners a typed code matched, on the caller's own rows.
class TFormShowWLDW : public RowPickDialog {
    Q_OBJECT
public:
    explicit TFormShowWLDW(QWidget* owner = nullptr);
    ~TFormShowWLDW() override;
};
