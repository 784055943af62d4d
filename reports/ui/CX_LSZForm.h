/*
 * Declares one journal window that serves purchases and sales alike: the kind given to the
 * constructor decides which, and two thin subclasses do no more than fix that kind. Controls,
 * datasets and print settings are public members, so code outside the class can reach them
 * directly, while the kind, the condition text and the summarised flag stay private behind
 * accessors.
 */
#pragma once

#include "platform/db/Dataset.h"
#include "platform/print/ReportLayout.h"
#include "reports/Journals.h"
#include "shell/ui/MdiChildForm.h"

#include <optional>

class DBGrid;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

// The purchase or sales journal: every line of a period's audited bills and returns, the
// return lines negated, with the net sums in the footer.
class TJournalForm : public MdiChildForm {
    Q_OBJECT
public:
    TJournalForm(QWidget* owner, Journals::Kind kind);
    ~TJournalForm() override;

    void FormCreate() override;
    void FormClose() override;

    void tbHZClick();
    void tbTJClick();
    void tbPrintClick();
    void tbDCClick();
    void tbPrintFormatClick();
    void tbBLClick();
    void tbExitClick() { close(); }
    void ComboBox_sdChange();
    void CheckBox1Click();
    void CheckBox2Click();
    void Edit_WLDWChange();
    // A call without an argument counts as coming from the user; code that calls it for another
    // reason has to pass false.
    void Edit_WLDWExit(bool fromUser = true);
    void btWLDWClick();
    void DBGridEh1DblClick();
    std::optional<QString> reportValue(const QString& name) const;

    Journals::Kind kind() const { return kind_; }
    QString conditionText() const { return condition_; }
    // Just stores the text: no query or redraw starts from here.
    void setConditionText(const QString& text) { condition_ = text; }
    bool summarised() const { return summarised_; }

    // The control pointers start null, so nothing may dereference them before they have been
    // assigned.
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QComboBox* ComboBox_sd = nullptr;
    QComboBox* DBLookupComboboxEh_BM = nullptr;
    QLineEdit* Edit_WLDW = nullptr;
    QPushButton* btWLDW = nullptr;
    QLineEdit* stWLDW = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    DBGrid* DBGridEh1 = nullptr;
    Dataset SQL_ZB;
    Dataset SQL_BM_BM;
    QString reportFile;
    bool reportPreview = true;
    ReportLayout report;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void resolveFormat();
    void applyLayout();
    QString extraHidden() const;

    Journals::Kind kind_;
    QString condition_;
    bool summarised_ = false;
};

// "商品采购流水帐".
class TFormCX_LSZ_CG : public TJournalForm {
    Q_OBJECT
public:
    explicit TFormCX_LSZ_CG(QWidget* owner = nullptr) : TJournalForm(owner, Journals::Purchase) {}
};

// "商品销售流水帐".
class TFormCX_LSZ_XS : public TJournalForm {
    Q_OBJECT
public:
    explicit TFormCX_LSZ_XS(QWidget* owner = nullptr) : TJournalForm(owner, Journals::Sales) {}
};
