#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "小票打印格式设计": edits one receipt layout file. Created with the file name, shown modally
// and freed by its caller.
class TFormSetupXPFormat : public QDialog {
    Q_OBJECT
public:
    TFormSetupXPFormat(QWidget* owner, const QString& fileName);

    // "保存[&S]".
    void tbSaveClick();
    // "退出[&E]": closes without saving.
    void tbExitClick();

    QComboBox* cbPort = nullptr;
    QLineEdit* edBlankBefore = nullptr;
    QLineEdit* edBlankAfter = nullptr;
    QCheckBox* cbAutoCut = nullptr;
    QPlainTextEdit* mmTitle = nullptr;
    QPlainTextEdit* mmData = nullptr;
    QPlainTextEdit* mmFooter = nullptr;
    QPlainTextEdit* mmHelp = nullptr;
    QPushButton* tbSave = nullptr;
    QPushButton* tbExit = nullptr;

private:
    void loadLayout();
    QString fileName_;
};
