#pragma once

#include "hr/attendance/AttendanceRules.h"

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

// "考勤管理": staff sign in and off against the server clock. A modal dialog the main window
// creates, runs and frees; its buttons open the shift list, the record list and the summary.
class TFormKQ_Main : public QDialog {
    Q_OBJECT
public:
    explicit TFormKQ_Main(QWidget* owner = nullptr);
    ~TFormKQ_Main() override;

    void FormCreate();
    void Timer1Timer();
    void RB_Click();
    void Edit_BMChange();
    void Edit_BMExit();
    void CB_KGClick();
    void CB_QJClick();
    void btnQDClick();
    void btnJLClick();
    void btnHZClick();
    void btnBCClick();
    // The window's keys (F1..F6, Enter); true when the key was taken.
    bool FormKeyDown(int key);

    // The shift chosen in the box ("" none).
    QString shiftCode() const;
    void loadShifts();

    QLineEdit* Edit_Time = nullptr;
    QComboBox* DBLookupComboboxEh_BC = nullptr;
    QRadioButton* RB_SB = nullptr;
    QRadioButton* RB_XB = nullptr;
    QLineEdit* Edit_BM = nullptr;
    QLineEdit* Edit_MC = nullptr;
    QCheckBox* CB_KG = nullptr;
    QCheckBox* CB_QJ = nullptr;
    QComboBox* ComboBox_SY = nullptr;
    QLineEdit* Edit_BZ = nullptr;
    QPushButton* btnQD = nullptr;
    QPushButton* btnJL = nullptr;
    QPushButton* btnHZ = nullptr;
    QPushButton* btnBC = nullptr;
    QPushButton* btnExit = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void showTime(const QDateTime& now);
    void selectDefaultShift();
    void clearCode();

    QDateTime now_;
    QString defaultDay_; // the day the default shift was chosen for
    QList<AttendanceShift> shifts_;
    std::optional<AttendanceEmployee> employee_;
    bool codeChanged_ = false;
    bool ticking_ = false;
};
