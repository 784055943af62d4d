#pragma once

#include "platform/db/Dataset.h"
#include "trade/document/ReferenceBills.h"

#include <QDialog>
#include <QList>
#include <QPair>

class DBGrid;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The columns (field, caption) a caller shows of a header table in the picker.
using PickerColumns = QList<QPair<QString, QString>>;
// The usual columns of a bill kind's header table.
PickerColumns CX_CKDJColumns(const QString& headerTable);

// "参考单据": finds an earlier audited bill of one kind, by date range, department and partner,
// or by the beginning of its number, and hands back the chosen number. Mode 0 the full dialog,
// 1 without the number row, 2 the number row only. Modal; the caller copies the lines itself.
class TFormCX_CKDJ : public QDialog {
    Q_OBJECT
public:
    TFormCX_CKDJ(QWidget* owner, const QString& department, const QString& partner,
                 const QString& headerTable, const QString& captionSuffix,
                 const PickerColumns& columns, int mode);
    ~TFormCX_CKDJ() override;

    const QString& chosenNumber() const { return chosen_; }
    Dataset& listing() { return list_; }

    void tbHZClick();
    void tbChoiceClick();
    void tbExitClick() { reject(); }
    void Edit1Change();
    void Edit1Exit();
    void ComboBox_sdChange();
    void FormClose();

    QLineEdit* Edit1 = nullptr;
    QLabel* Label_Hint = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QComboBox* ComboBox_sd = nullptr;
    QComboBox* ComboBox_BM = nullptr;
    QLabel* Label_BM = nullptr;
    DBGrid* DBGridEh1 = nullptr;
    QPushButton* tbHZ = nullptr;
    QPushButton* tbChoice = nullptr;
    QPushButton* tbExit = nullptr;

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    ReferenceFilter filter() const;
    void show(const ReferenceQuery& q);

    Dataset list_;
    Dataset depts_;
    QString table_, partner_, chosen_;
    bool closed_ = false;
};
