/*
 * Gives the shared row picker its product caption and object name.
 */
#include "masterdata/ui/ShowSPForm.h"

TFormShowSP::TFormShowSP(QWidget* owner)
    : RowPickDialog(owner, QStringLiteral("<<商品资料>>选择")) {
    setObjectName(QStringLiteral("FormShowSP"));
}

TFormShowSP::~TFormShowSP() = default;
