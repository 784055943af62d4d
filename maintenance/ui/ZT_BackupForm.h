#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The dialog "数据备份": backs the open account set up to a file and logs it.
class TFormZT_Backup : public QDialog {
    Q_OBJECT
public:
    explicit TFormZT_Backup(QWidget* owner = nullptr);

    // "备份[&B]".
    void BitBtn1Click();
    // The folder picker of "备份文件存放位置：".
    void SpeedButton1Click();
    // Writes the [Backup] settings.
    void FormClose();

    QLineEdit* Edit_FileName = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QLabel* Label_Default = nullptr;
    QLabel* Label_Remote = nullptr;
    QLineEdit* Edit_Server = nullptr;
    QLineEdit* Edit_Share = nullptr;
    QLineEdit* Edit_Path = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The remote settings as read: the choices that cannot be made here keep their values.
    bool remoteChosen_ = false;
    bool copyChosen_ = false;
};
