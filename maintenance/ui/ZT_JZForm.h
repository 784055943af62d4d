#pragma once

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;

// The dialog "帐套年终结转": backs the set up, carries the year over and clears it, in four steps.
class TFormZT_JZ : public QDialog {
    Q_OBJECT
public:
    explicit TFormZT_JZ(QWidget* owner = nullptr);

    // Step 1: the backup dialog.
    void BitBtn1Click();
    // Step 2: the carry-over of the year typed.
    void BitBtn2Click();
    // Step 3: the clearing of that year.
    void BitBtn3Click();

    QLineEdit* Edit_ND = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QPushButton* BitBtn4 = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The year typed, or 0 after the warning when the edit is empty.
    int typedYear();
    // Runs a step under the hourglass and shows its refusal, failure or success.
    void runStep(const std::function<void()>& step, const QString& action);
};
