#pragma once

#include "platform/db/Dataset.h"

#include <QDialog>
#include <QPointer>

class DBGrid;
class QPushButton;
class QSpinBox;

// "表栏设置": the operator's column layout of one grid and report (captions, widths, which
// columns show, how many stay frozen at the left). The grid shows the result on closing, saved
// or not; saving and clearing need the other right "SetupBL".
class TFormSetDisplayStyle : public QDialog {
    Q_OBJECT
public:
    TFormSetDisplayStyle(QWidget* owner, DBGrid* grid, const QString& reportName,
                         const QString& extraHidden);
    ~TFormSetDisplayStyle() override;

    // "保存[&S]", "清空[&D]", "退出[&E]".
    void tbSaveClick();
    void tbClearClick();
    void tbExitClick();
    // The close check; canClose stays true when the frozen count leaves a column displayed.
    void FormCloseQuery(bool& canClose);
    // Applies the rows to the grid (unless the operator may not set layouts).
    void FormClose();

    void reject() override;

    Dataset Query1;
    Dataset Query2;
    DBGrid* DBGrid1 = nullptr;
    QSpinBox* SpinEdit1 = nullptr;
    QPushButton* tbSave = nullptr;
    QPushButton* tbClear = nullptr;
    QPushButton* tbExit = nullptr;

private:
    bool passRight();

    QPointer<DBGrid> grid_;
    QString reportName_;
    QString extraHidden_;
    bool rightPassed_ = false;
};
