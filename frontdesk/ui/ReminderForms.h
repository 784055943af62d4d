#pragma once

#include "frontdesk/Reminders.h"
#include "platform/db/Dataset.h"
#include "shell/ui/MdiChildForm.h"

#include <QDialog>

class DBGrid;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

// "请输入回访情况": one line of at most 50 characters.
class TFormXS_InputHFQK : public QDialog {
    Q_OBJECT
public:
    static TFormXS_InputHFQK* CreateWithText(QWidget* owner, const QString& text);
    TFormXS_InputHFQK(QWidget* owner, const QString& text);

    QString text() const;
    QLineEdit* Edit_HFQK = nullptr;
};

// The audited sales bills due for a return visit or a re-check, with the lines of the current
// bill and one SMS text for the listed customers. The two windows differ only by their kind.
class TReminderForm : public MdiChildForm {
    Q_OBJECT
public:
    TReminderForm(QWidget* owner, Reminders::Kind kind);
    ~TReminderForm() override;

    void FormCreate() override;
    void FormClose() override;

    // 汇总[&H], also on every tab change.
    void tbHZClick();
    void tbDCClick();
    void tbPrintClick();
    void ComboBox_sdChange();
    // Double click on a row: the visit result, or the re-check confirmation.
    void DBGridEh1DblClick();
    void btSendClick();
    // The lines of the current bill.
    void SQL_ZBAfterScroll();

    Reminders::Kind kind() const { return kind_; }
    // The INI key of the SMS text (HFTX or FCTX).
    QString textKey() const;

    Dataset SQL_ZB;
    Dataset SQL_MX;
    QComboBox* ComboBox_BM = nullptr;
    QLabel* Label_Hint = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* Panel_Filter = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QComboBox* ComboBox_sd = nullptr;
    // Return visits: 配镜日期, 回访期至, 回访日期; re-checks: 配镜日期, 复查期至.
    QList<QRadioButton*> dateButtons;
    DBGrid* DBGridEh1 = nullptr;
    DBGrid* DBGridEh2 = nullptr;
    QPlainTextEdit* Memo_SMS = nullptr;
    QPushButton* btSend = nullptr;

private:
    void recordVisit();
    void confirmRecheck();
    bool write();

    Reminders::Kind kind_;
    Dataset depts_;
    QStringList dateColumns_;
};

class TFormXS_HFTX : public TReminderForm {
    Q_OBJECT
public:
    explicit TFormXS_HFTX(QWidget* owner = nullptr)
        : TReminderForm(owner, Reminders::Kind::ReturnVisit) {}
};

class TFormXS_FCTX : public TReminderForm {
    Q_OBJECT
public:
    explicit TFormXS_FCTX(QWidget* owner = nullptr)
        : TReminderForm(owner, Reminders::Kind::Recheck) {}
};
