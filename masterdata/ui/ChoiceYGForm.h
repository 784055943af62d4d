/*
 * Declares a modal staff chooser whose private constructor forces callers through CreateForDept.
 * The code and name of the choice stay in the window, so the caller reads them after the modal run
 * and before freeing it.
 */
#pragma once

#include "platform/db/Dataset.h"

#include <QDialog>

class DBGrid;
class QComboBox;
class QLineEdit;

// "<<caption>>选择": the enabled staff of one department, filtered in memory.
class TFormChoiceYG : public QDialog {
    Q_OBJECT
public:
    static TFormChoiceYG* CreateForDept(QWidget* owner, const QString& caption,
                                        const QString& deptCode, const QString& filter);
    ~TFormChoiceYG() override;

    void tbChoiceClick();
    void tbExitClick() { reject(); }
    void Edit_FilterContentChange();
    bool FormKeyDown(QWidget* focus, int key, const QString& text);
    // QDialog routes both accept and reject through here, so tbExitClick arrives here as well as a
    // confirmed choice.
    void done(int result) override;

    QString chosenCode() const { return code_; }
    QString chosenName() const { return name_; }

    QComboBox* ComboBox_FilterItems = nullptr;
    QLineEdit* Edit_FilterContent = nullptr;
    DBGrid* DBGridEh1 = nullptr;
    Dataset SQL_YG;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TFormChoiceYG(QWidget* owner, const QString& caption);

    QString code_, name_;
};
