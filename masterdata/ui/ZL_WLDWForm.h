#pragma once

#include "masterdata/PartnerRules.h"
#include "masterdata/ui/MasterEditorHost.h"
#include "masterdata/ui/PartnerPaging.h"
#include "platform/db/Dataset.h"
#include "shell/ui/MdiChildForm.h"

#include <QHash>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class RowFieldBinder;

// "往来单位": suppliers, dealers, members and ordinary customers of BM_WLDW, one kind at a
// time, filed under the partner categories of that kind (tree on the left), listed in pages
// with their balances and edited in one batch. MDI child with one instance.
class TFormZL_WLDW : public MasterEditorHost<MdiChildForm> {
    Q_OBJECT
public:
    explicit TFormZL_WLDW(QWidget* owner = nullptr);
    ~TFormZL_WLDW() override;

    void FormCreate() override;
    bool FormCloseQuery() override { return MasterEditorHost::FormCloseQuery(); }
    void FormClose() override;

    // The kind buttons (and "显示合计"): the detail pages of the kind, then a new tree.
    void RB1Click();
    // Lists the selected category's partners of the kind, page by page.
    void RefreshList();
    void tv_lbChange();
    void tv_lbClick();
    bool SQL_BM_WLDWBMSetText(const QString& text) { return editor().codeTyped(this, text); }
    void tbSaveClick();
    void tbImportClick();
    void tbJPClick();
    void tbBLClick();
    void DBLookupComboboxEh_LLBMKeyValueChanged();
    void spFirstClick();
    void spPriorClick();
    void spNextClick();
    void spLastClick();
    void Edit_PageSizeExit();
    void ComboBox_FilterItemsChange();
    void Edit_FilterContentChange();
    void Edit_FilterContentKeyDown();
    void CheckBox2Click();
    void CheckBox_MoreClick();

    int kind() const { return kind_; }
    int pageSize() const { return paging_.size; }
    int pageNo() const { return paging_.no; }
    int pageCount() const { return paging_.count; }
    int recordCount() const { return paging_.records; }
    // Selects the category node of key (loading children on the way as clicks do).
    bool selectCategory(const QString& key);
    // Typed birthday text: stored as SR keeps it, or refused with a message.
    bool SQL_BM_WLDWSRSetText(const QString& text);

    QRadioButton* RB[4] = {};
    QComboBox* ComboBox_Filter = nullptr;
    QLineEdit* Edit_FilterContent = nullptr;
    QLineEdit* Edit_PageSize = nullptr;
    QLabel* Label_PageInfo = nullptr;
    QPushButton* spFirst = nullptr;
    QPushButton* spPrior = nullptr;
    QPushButton* spNext = nullptr;
    QPushButton* spLast = nullptr;
    QCheckBox* CheckBox2 = nullptr;     // 显示合计
    QCheckBox* CheckBox_More = nullptr; // 显示更多属性
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheetCompany = nullptr;
    QWidget* TabSheetMember = nullptr;
    QCheckBox* CheckBox_SJ = nullptr;
    QCheckBox* CheckBox_SB = nullptr;
    QComboBox* DBLookupComboboxEh_LLBM = nullptr;
    QComboBox* DBLookupComboboxEh_LLR = nullptr;
    QLabel* Label_SR = nullptr;
    QPushButton* tbImport = nullptr;

private:
    void buildFilterBar();
    void buildDetailPages();
    void buildFooter();
    void rebuildTree();
    void showBirthday();
    void takeSnapshot();
    void fillStaffList();
    QString selectedKey() const;

    int kind_ = PartnerRules::Customer;
    PartnerRules::MemberTerms terms_;
    bool isAdmin_ = false;
    bool importing_ = false;
    PartnerPaging paging_;
    // The balances of the listed rows as read (by bookmark): what a direct edit is logged
    // against and what others' edits are put back to.
    QHash<int, PartnerRules::Balances> readBalances_;
    Dataset departments_;
    Dataset staff_;
    RowFieldBinder* binder_ = nullptr;
};
