#pragma once

#include "platform/db/Dataset.h"
#include "reports/DocumentFinder.h"
#include "shell/ui/MdiChildForm.h"

class DBGrid;
class QButtonGroup;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "业务单据查找": documents of one kind by date, product, category, partner, department and
// state, each kind with its own columns, the footer's sums and count; a double-click opens one.
class TFormCX_FindDJ : public MdiChildForm {
    Q_OBJECT
public:
    explicit TFormCX_FindDJ(QWidget* owner = nullptr);
    ~TFormCX_FindDJ() override;

    void FormCreate() override;
    void FormClose() override;

    // The kind list's current row changed.
    void SQL_DJAfterScroll();
    void tbHZClick();
    void tbTJClick();
    void tbPrintClick();
    void tbDCClick();
    void tbExitClick() { close(); }
    void ComboBox_sdChange();
    void Edit_SPBMChange();
    void Edit_SPBMExit(bool fromUser = true);
    void btCodeClick();
    void Edit_WLDWChange();
    void Edit_WLDWExit(bool fromUser = true);
    void btWLDWClick();
    void DBGridEh2DblClick();

    // Chooses the kind of header table (false when it is not listed).
    bool chooseKind(const QString& table);
    const DocumentFinder::Kind* kind() const { return kind_; }
    QString tableName() const { return kind_ ? QLatin1String(kind_->table) : QString(); }
    QString conditionText() const { return condition_; }
    void setConditionText(const QString& text) { condition_ = text; }

    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QComboBox* ComboBox_sd = nullptr;
    QLineEdit* Edit_SPBM = nullptr;
    QPushButton* btCode = nullptr;
    QLineEdit* stSPMC = nullptr;
    QLineEdit* Edit_WLDW = nullptr;
    QPushButton* btWLDW = nullptr;
    QLineEdit* stWLDW = nullptr;
    QLabel* lbBM1 = nullptr;
    QComboBox* DBLookupComboboxEh_BM1 = nullptr;
    QLabel* lbBM2 = nullptr;
    QComboBox* DBLookupComboboxEh_BM2 = nullptr;
    QComboBox* DBLookupComboboxEh_LB = nullptr;
    QGroupBox* RadioGroup1 = nullptr;
    QButtonGroup* stateButtons = nullptr;
    DBGrid* DBGridEh1 = nullptr;
    DBGrid* DBGridEh2 = nullptr;
    Dataset SQL_DJ;
    Dataset SQL_ZB;
    Dataset SQL_BM_BM, SQL_BM_LB;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openResult(const QString& sql, const QVariantList& binds);
    void applyLayout();

    const DocumentFinder::Kind* kind_ = nullptr;
    QString condition_;
};
