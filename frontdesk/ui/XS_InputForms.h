#pragma once

#include "platform/db/Dataset.h"

#include <QDate>
#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// The small dialogs of the spectacle-job list. Each works on the job list's current row (a
// YGD_ZB row with ID and BMBM) and writes through SpectacleJobs; a failed write is shown and
// the dialog stays open.

// "开始加工": the lens maker of the job, then JGZT "加工中".
class TFormXS_InputZJS : public QDialog {
    Q_OBJECT
public:
    TFormXS_InputZJS(QWidget* owner, const Dataset& job);
    static TFormXS_InputZJS* CreateForJob(QWidget* owner, const Dataset& job) {
        return new TFormXS_InputZJS(owner, job);
    }
    void DBLookupComboboxEh_ZJSKeyValueChanged();
    void btOKClick();

    QComboBox* DBLookupComboboxEh_ZJS = nullptr;
    QLabel* DBText_ZJSMC = nullptr;
    QPushButton* btOK = nullptr;
    QPushButton* btCancel = nullptr;

private:
    QString id_, code_, name_;
};

// "加工完成(终检结果录入)" (mode 0: the final inspection and JGZT "已完工") or "终检结果"
// (mode 1: the final inspection only).
class TFormXS_InputZJJG : public QDialog {
    Q_OBJECT
public:
    TFormXS_InputZJJG(QWidget* owner, int mode, const Dataset& job);
    static TFormXS_InputZJJG* CreateForJob(QWidget* owner, int mode, const Dataset& job) {
        return new TFormXS_InputZJJG(owner, mode, job);
    }
    void btOKClick();

    Dataset SQL_MX;
    // The boxes by YGD_MX column ("N01" .. "N15", "BZ").
    QLineEdit* edit(const QString& field) const;
    QComboBox* DBComboBox_ZBZL = nullptr;
    QComboBox* DBLookupComboboxEh_YG = nullptr;
    QPushButton* btOK = nullptr;
    QPushButton* btCancel = nullptr;

private:
    int mode_;
    QString id_;
    QList<QPair<QString, QLineEdit*>> edits_;
};

// "请输入" + item: a date, preset to the server date.
class TFormXS_InputDate : public QDialog {
    Q_OBJECT
public:
    TFormXS_InputDate(QWidget* owner, const QString& item);
    static TFormXS_InputDate* CreateWithCaption(QWidget* owner, const QString& item) {
        return new TFormXS_InputDate(owner, item);
    }
    QDate date() const;
    QDateEdit* DateTimePicker1 = nullptr;
};

// "请输入" + item: one of the comma-separated values, the current one selected.
class TFormXS_InputState : public QDialog {
    Q_OBJECT
public:
    TFormXS_InputState(QWidget* owner, const QString& current, const QString& values,
                       const QString& item);
    static TFormXS_InputState* CreateWithItems(QWidget* owner, const QString& current,
                                               const QString& values, const QString& item) {
        return new TFormXS_InputState(owner, current, values, item);
    }
    QString value() const;
    QComboBox* ComboBox1 = nullptr;
};
