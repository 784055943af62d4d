#pragma once

#include "masterdata/ProductRules.h"
#include "masterdata/ui/MasterEditorHost.h"
#include "shell/ui/MdiChildForm.h"

#include <QList>
#include <QPair>
#include <QVariant>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class FieldEdit;

// "商品资料": the products BM_SP filed under the categories of the tree on the left, listed a
// page at a time with a search, edited in one batch; the power grid, the per-department
// settings, the suppliers, the pictures and the list import start here. MDI child with one
// instance.
class TFormZL_SP : public MasterEditorHost<MdiChildForm> {
    Q_OBJECT
public:
    explicit TFormZL_SP(QWidget* owner = nullptr);
    ~TFormZL_SP() override;

    void FormCreate() override;
    bool FormCloseQuery() override { return MasterEditorHost::FormCloseQuery(); }
    void FormClose() override;

    // Lists the products of the selected node, a page at a time (ShowGoodsInfo).
    void ShowGoodsInfo();
    void tv_lbChange();
    void tv_lbClick();
    // Search: the text lists again at once without paging, on Enter with paging.
    void Edit_FilterChange();
    void Edit_FilterEnter();
    void cbFieldsChange();
    void sbFirstClick();
    void sbPriorClick();
    void sbNextClick();
    void sbLastClick();
    void Edit_PageSizeExit();
    void cbMorePropertyClick();
    void cbHideDisabledClick();

    // Field rules of typed text (the grid and the detail boxes hand it here).
    void SQL_ZBTMSetText(const QString& text);
    void SQL_ZBPowerSetText(const QString& field, const QString& text);
    void SQL_ZBAttributeSetText(const QString& field, const QString& text);
    void SQL_ZBJLDWSetText(const QString& text);
    void SQL_ZBZPCXSetText(const QString& text);
    void SQL_ZBGHSBMSetText(const QString& text);
    // The list buttons of the attribute and unit columns: the pick-list unfiltered.
    void ListButtonClick(const QString& field);
    void sbZPCXClick();
    void sbGHSClick();

    void spBatchAddClick();
    void sbCopyClick();
    void sbPasteClick();
    void spGHSClick();
    void tbImportClick();
    void tbSplitClick();
    void tbAssembleClick();
    void tbJPClick();
    void rbJCClick();
    void tbBLClick();
    // "&1.商品售价设置", "&2.货位编号设置", "&3.库存预警设置", "&4.商品图片设置".
    void btPriceClick();
    void btHWBHClick();
    void btKCYJClick();
    void btPictureClick();

    int pageSize() const { return pageSize_; }
    int pageNo() const { return pageNo_; }
    int pageCount() const { return pageCount_; }
    int recordCount() const { return recordCount_; }
    void setPageSize(int size) { pageSize_ = size; }

    QComboBox* cbFields = nullptr;
    QLineEdit* Edit_Filter = nullptr;
    QLineEdit* Edit_PageSize = nullptr;
    QLabel* lbPageInfo = nullptr;
    QPushButton* sbFirst = nullptr;
    QPushButton* sbPrior = nullptr;
    QPushButton* sbNext = nullptr;
    QPushButton* sbLast = nullptr;
    QPushButton* sbPaste = nullptr;
    QCheckBox* cbMoreProperty = nullptr;
    QCheckBox* cbHideDisabled = nullptr;
    QTabWidget* pcDetail = nullptr;
    QLabel* lbZPCXName = nullptr;
    QList<FieldEdit*> detailEdits;

private:
    QString insertRefusal();
    void perDepartment(int kind);
    void fieldChanged(Dataset& rows, const QString& field);

    int pageSize_ = 0;
    int pageNo_ = 1;
    int pageCount_ = 0;
    int recordCount_ = 0;
    QString lastUnit_;
    QList<QPair<QString, QVariant>> copied_;
    std::function<void(Dataset&, const QString&)> productRules_;
};
