#pragma once

#include "frontdesk/MemberList.h"
#include "masterdata/PartnerRules.h"
#include "masterdata/ui/MasterEditorHost.h"
#include "masterdata/ui/PartnerPaging.h"
#include "shell/ui/MdiChildForm.h"

#include <QHash>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "VIP会员管理": the members (BM_WLDW of kind 3) under their categories, page by page, edited
// in one batch; cards, top-ups and points redemption for the current member. MDI child with
// one instance.
class TFormHY : public MasterEditorHost<MdiChildForm> {
    Q_OBJECT
public:
    explicit TFormHY(QWidget* owner = nullptr);
    ~TFormHY() override;

    void FormCreate() override;
    bool FormCloseQuery() override { return MasterEditorHost::FormCloseQuery(); }
    void FormClose() override;

    // 汇总[&H], the tree, paging, the filter and the check boxes.
    void RefreshList();
    void tv_lbChange();
    void tv_lbClick();
    void tbSaveClick();
    void tbImportClick();
    void tbTJClick();
    void tbFKClick();
    void tbCZClick();
    void tbDFClick();
    void tbQDClick();
    // The pop-up's 验光记录(&Y) and 消费记录(&X) (also the grid's double click).
    void N_YGJLClick();
    void N_XFJLClick();
    void spFirstClick();
    void spPriorClick();
    void spNextClick();
    void spLastClick();
    void Edit_PageSizeExit();
    // Selects the category node of key, loading children on the way.
    bool selectCategory(const QString& key);

    int pageSize() const { return paging_.size; }
    int pageCount() const { return paging_.count; }
    int recordCount() const { return paging_.records; }
    // The condition dialog's predicates, applied at the next refresh.
    QString condition;
    // Default.ini section of the page size; a window that hosts this one sets its own before
    // FormCreate.
    QString section = QStringLiteral("FormHY");

    QComboBox* ComboBox_Filter = nullptr;
    QLineEdit* Edit_Filter = nullptr;
    QLineEdit* Edit_PageSize = nullptr;
    QLabel* Label_PageInfo = nullptr;
    QPushButton* spFirst = nullptr;
    QPushButton* spPrior = nullptr;
    QPushButton* spNext = nullptr;
    QPushButton* spLast = nullptr;
    QCheckBox* CheckBox_SR = nullptr; // 过生日的会员
    QLineEdit* Edit_Days = nullptr;
    QCheckBox* CheckBox_Sum = nullptr; // 显示合计

private:
    QString selectedKey() const;
    QString currentMember() const;
    void takeSnapshot();
    // HYJBMC, the name of the row's level.
    void showLevelName(Dataset& rows);

    PartnerRules::MemberTerms terms_;
    bool isAdmin_ = false;
    bool importing_ = false;
    PartnerPaging paging_;
    QHash<QString, QString> levelNames_;
    // The account columns as read, by bookmark: what an administrator's edit is logged against
    // and what anyone else's is put back to.
    QHash<int, MemberList::Account> readAccounts_;
};
