#pragma once

#include "shell/business/BLL_2.h"
#include "trade/ui/BillForm.h"

#include <QComboBox>
#include <QLineEdit>

// What the counter's sale and return windows do alike over the bill window they extend
// (Window: TFormXS_XSD or TFormXS_THD).
template <class Window> class TCounterBillWindow : public Window {
public:
    using Window::Window;

protected:
    // The next bill: numbered at once ([POS] DH) with the barcode box focused, else the number
    // box emptied for the number the clerk types.
    void newCounterBill(bool autoNumber) {
        if (autoNumber) {
            this->tbADDClick();
            if (this->Edit_Codebar)
                this->Edit_Codebar->setFocus();
            return;
        }
        this->setNumberBox(QString());
        this->Edit_IDChange();
        this->Edit_ID->setReadOnly(false);
        this->Edit_ID->setFocus();
    }

    // Names the empty party ("客户", "部门" or "营业员") and puts the focus on its box.
    void focusMissingParty(const QString& caption) {
        CheckFilled(this, QString(), caption);
        if (caption == QStringLiteral("客户"))
            this->DBEdit_DWBM->setFocus();
        else if (caption == QStringLiteral("部门"))
            this->DBLookupComboboxEh_BM->setFocus();
        else
            this->DBLookupComboboxEh_JBR->setFocus();
    }
};
