#pragma once

#include "hr/assets/AssetLists.h"
#include "platform/db/Dataset.h"
#include "shell/ui/MdiChildForm.h"

#include <initializer_list>
#include <utility>

class DBGrid;
class QComboBox;
class QHBoxLayout;
class QLineEdit;

// The money and quantity columns of the asset tables show two places ("0.00").
void FormatAssetAmounts(DBGrid* grid);

// What the asset list and the change list share: the toolbar "汇总[&H]" to "退出[&E]", the
// category box, the filter box, a read-only grid over the query itself (titles sort it), and the
// card window opened from it.
class AssetListWindow : public MdiChildForm {
    Q_OBJECT
public:
    AssetListWindow(QWidget* owner, const QString& name, const QString& caption,
                    const QString& codeField, const QStringList& filterFields);
    ~AssetListWindow() override;

    void FormCreate() override;
    void FormClose() override;

    void tbHZClick();
    void tbDCClick();
    void tbPrintClick();
    void tbBLClick();
    // "增加[&A]", "减少[&C]": the card window in that mode without a code; "修改[&M]" and the
    // double-click: mode 修改 with the current row's code.
    void openCard(const QString& mode, bool withCode);
    void FilterChange();

    Dataset SQL_1;
    Dataset SQL_Type;
    DBGrid* DBGridEh1 = nullptr;
    QComboBox* DBLookupComboboxEh_Type = nullptr;
    QLineEdit* Edit_Filter = nullptr;

protected:
    // The window's own statement; the filter panel row for its controls.
    virtual AssetLists::Statement statement() const = 0;
    QHBoxLayout* filterRow = nullptr;
    QString typeCode() const;
    void addFilterBox(const QString& caption);
    // The grid's columns, field and title, followed by the three accounts.
    void addColumns(std::initializer_list<std::pair<const char*, const char*>> columns);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString codeField_;
    QStringList filterFields_;
};
