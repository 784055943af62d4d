#pragma once

#include "masterdata/PickLists.h"
#include "masterdata/ui/PagedPickList.h"
#include "masterdata/ui/ProductRowMenu.h"

#include <QHash>
#include <QVariant>
#include <functional>

// "<<商品资料>>选择": the enabled products of a category subtree, paged and filtered, to choose
// one or tick several; at the same time a quick editor of products (insert, batch add of lens
// powers, copy and paste of rows, delete, save under the right SPTZ). The list holds the
// parameters when the window is created (supplier code or a mode marker, "0" for a single
// choice) and the chosen codes in tick order afterwards.
class TFormChoiceSP : public PagedPickList {
    Q_OBJECT
public:
    enum Mode { Normal, AddNew, Customize };

    static TFormChoiceSP* CreateWithList(QWidget* owner, QStringList& list);
    ~TFormChoiceSP() override;

    void ShowGoodsInfo() override;
    void tbSaveClick();
    void tbJPClick();
    void tbBLClick();
    void spBatchAddClick();
    void sbCopyClick();
    void sbPasteClick();
    void tv_lbClick() override;

    // The lens-power rows of a range, from the current row (which must have a name).
    void batchAdd(const PickLists::PowerRange& range);
    // The range dialog; replaceable (tests). False when cancelled.
    std::function<bool(QWidget* owner, PickLists::PowerRange& range)> askPowerRange;

    Mode mode() const { return mode_; }
    QPushButton* sbPaste = nullptr;
    ProductRowMenu* PopupMenu1 = nullptr;

private:
    TFormChoiceSP(QWidget* owner, QStringList& list);
    void FormCreate();
    QString insertRefusal();
    void fieldChanged(Dataset& rows, const QString& field);
    void hookTypedText();

    Mode mode_ = Normal;
    QString supplier_;
    QString lastUnit_;
    QHash<QString, QVariant> copied_;
    bool batch_ = false;
};
