#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// One line of input: a caption, a prompt and an edit box prefilled with the text. Mode 0 plain,
// 1 password entry, 2 without a cancel button. The caller reads Edit1 after an OK result.
class TFormInputQuery : public QDialog {
    Q_OBJECT
public:
    TFormInputQuery(QWidget* owner, const QString& caption, const QString& prompt,
                    const QString& text, int mode);

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* BitBtn1 = nullptr; // "确定[&O]"
    QPushButton* BitBtn2 = nullptr; // "取消[&C]"
};
