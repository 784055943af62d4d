#pragma once

#include "maintenance/BackupLog.h"

#include <QDialog>
#include <QList>

class QLineEdit;
class QPushButton;
class QTableWidget;

// The dialog "数据恢复": lists the backup log, deletes ticked backups and restores the account set
// from a backup file.
class TFormZT_Restore : public QDialog {
    Q_OBJECT
public:
    explicit TFormZT_Restore(QWidget* owner = nullptr);

    // "恢复[&H]".
    void BitBtn1Click();
    // "删除备份日志及文件[&D]".
    void BitBtn5Click();
    // "全选" (true) and "全撤" (false).
    void Choice(bool ticked);
    // "浏览...".
    void BitBtn2Click();
    // Clears every tick and reads the log again.
    void OpenLog();

    QTableWidget* DBGrid1 = nullptr;
    QPushButton* BitBtn3 = nullptr; // 全选
    QPushButton* BitBtn4 = nullptr; // 全撤
    QPushButton* BitBtn5 = nullptr;
    QLineEdit* Edit_File = nullptr;
    QPushButton* BitBtn2 = nullptr; // 浏览...
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn6 = nullptr; // 退出[&E]

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fill();
    void tickChanged(int row);
    QList<BackupLog::Entry> rows_;
    bool filling_ = false;
};
