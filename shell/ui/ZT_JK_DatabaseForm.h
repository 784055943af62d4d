#pragma once

#include "shell/ui/SessionDialog.h"

class QLineEdit;
class QPushButton;

// "总店数据库服务器(SQLServer)配置": the four values of this workstation's direct connection to
// the head-office database (Default.ini [JK]). Saving keeps the dialog open.
class TFormZT_JK_Database : public SessionDialog {
    Q_OBJECT
public:
    explicit TFormZT_JK_Database(QWidget* parent = nullptr);

    void FormCreate();
    // "保存[&S]".
    void btSaveClick();

    QLineEdit* edServer = nullptr;
    QLineEdit* edUser = nullptr;
    QLineEdit* edPassword = nullptr;
    QLineEdit* edDbname = nullptr;
    QPushButton* btSave = nullptr;
    QPushButton* btExit = nullptr;
};
