#pragma once

#include "masterdata/ui/MasterEditorHost.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;

// "<<caption>>选择": one code of any coded table (BM, MC, JP, QY_FLAG), disabled codes
// included, filtered in memory; also a quick editor of the table open to every operator. A
// delete asks first and is refused for a code other rows use.
class TFormChoiceCode : public MasterEditorHost<QDialog> {
    Q_OBJECT
public:
    static TFormChoiceCode* CreateForTable(QWidget* owner, const QString& caption,
                                           const QString& table, const QString& filter);
    ~TFormChoiceCode() override;

    void tbChoiceClick();
    void tbJPClick();
    void Edit_FilterContentChange();
    void ComboBox_FilterItemsChange();
    bool FormKeyDown(QWidget* focus, int key, const QString& text);
    void reject() override;

    QString chosenCode() const { return code_; }
    QString chosenName() const { return name_; }

    QComboBox* ComboBox_FilterItems = nullptr;
    QLineEdit* Edit_FilterContent = nullptr;
    QCheckBox* ckDoubleClick = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TFormChoiceCode(QWidget* owner, const QString& caption, const QString& table);
    void FormCreate(const QString& filter);

    QString table_;
    QString caption_;
    QString code_, name_;
};
