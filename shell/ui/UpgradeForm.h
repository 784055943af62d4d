#pragma once

#include <QDialog>

class QCheckBox;
class QPlainTextEdit;
class QToolBar;
class QAction;

// "升级数据库(帐套升级)": runs the account set's upgrade (DatabaseUpgrade) on
// FormDM->MainConnection with the script shown in the window, the registry's dictionary too while
// FormDM->ZTConnection is open (the account-set manager), and reports every statement that failed.
class TFormZT_UpdateDB : public QDialog {
    Q_OBJECT
public:
    // Created any other way than CreateForUser the script is editable and "打开脚本[&O]" shows.
    explicit TFormZT_UpdateDB(QWidget* parent = nullptr);
    // The main window's way: for anyone but the administrator the script is read-only and
    // cannot be replaced.
    static TFormZT_UpdateDB* CreateForUser(QWidget* owner);

    void FormCreate();
    void tbStartClick();
    void tbOpenClick();
    void tbExitClick();
    void CheckBox1Click();

    // True after a run in which nothing failed.
    bool succeeded() const { return succeeded_; }

    QToolBar* ToolBar1 = nullptr;
    QAction* tbStart = nullptr;
    QAction* tbOpen = nullptr;
    QAction* tbExit = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;

private:
    int memoHeight_ = 235;
    bool succeeded_ = false;
};
