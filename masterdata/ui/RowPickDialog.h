#pragma once

#include <QDialog>

class DBGrid;
class Dataset;
class QPushButton;

// A read-only grid of rows with "双击.回车或+ =>选中  Esc=>退出" and "选中(&O)": Enter, "+", a
// double click and the button choose, Esc cancels. The row pickers bind it to the caller's rows;
// the department pick-list to its own.
class RowPickDialog : public QDialog {
    Q_OBJECT
public:
    RowPickDialog(QWidget* owner, const QString& caption);
    ~RowPickDialog() override;

    // Shows the visible fields of rows with their captions.
    void bind(Dataset* rows);
    // Closes with OK; windows with a result of their own check it first.
    virtual void btChoiceClick();
    // True when the key was taken.
    bool FormKeyDown(int key, const QString& text);

    DBGrid* DBGridEh1 = nullptr;
    QPushButton* btChoice = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
