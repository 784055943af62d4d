#pragma once

#include "masterdata/ui/MasterEditorHost.h"

#include <QDialog>
#include <QHash>

class QGroupBox;
class QLabel;
class QLineEdit;

// "赠品促销方案": the enabled gift promotion schemes BM_ZPCX as a flat list, with the definition
// page of the current scheme's kind below. A modal dialog of the promotion manager.
class TFormZL_ZPCX : public MasterEditorHost<QDialog> {
    Q_OBJECT
public:
    explicit TFormZL_ZPCX(QWidget* owner = nullptr);
    ~TFormZL_ZPCX() override;

    void FormCreate();
    void tbJPClick();
    // The gift product typed into "商品编码：" (code or part of a short code); empty clears it.
    void Edit_ZPBMExit();
    // The product pick-list for the gift product.
    void btChoiceCodeClick();
    void btClearClick();

    // The definition boxes by field (MZSL .. ZS3, ZPBM and the copies of the gift product).
    QLineEdit* box(const QString& field) const { return boxes_.value(field); }
    QGroupBox* pageSingle = nullptr;   // "单品促销"
    QGroupBox* pageCombined = nullptr; // "组合促销"

public Q_SLOTS:
    void reject() override;

private:
    void showScheme();
    void boxEdited(const QString& field);
    void takeGiftProduct(const QString& text, bool exactCode);
    void clearGiftProduct();

    QHash<QString, QLineEdit*> boxes_;
    Dataset found_;
    bool showing_ = false;
};
