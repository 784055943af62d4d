#pragma once

#include "platform/db/Dataset.h"
#include "shell/ui/MdiChildForm.h"

#include <QDate>

class DBGrid;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

// "系统日志": lists, filters, prints, exports and clears the system log GG_LOG. MDI child with
// one instance.
class TFormSystemLog : public MdiChildForm {
    Q_OBJECT
public:
    explicit TFormSystemLog(QWidget* owner = nullptr);
    ~TFormSystemLog() override;

    // Fills the period list and sets both dates to the server date; nothing is listed yet.
    void FormCreate() override;
    void FormClose() override;
    void cbPeriodChange();
    void cbFilterFieldChange();
    void edFilterChange();
    void tbHZClick();
    void tbPrintClick();
    void tbDCClick();
    void tbClearClick();
    void tbExitClick();

    Dataset& query() { return query_; }
    // The range of the last listing (printed in the page header).
    QString listedFrom() const { return from_; }
    QString listedTo() const { return to_; }

    QDateEdit* dtFrom = nullptr;
    QDateEdit* dtTo = nullptr;
    QComboBox* cbPeriod = nullptr;
    QComboBox* cbFilterField = nullptr;
    QLineEdit* edFilter = nullptr;
    DBGrid* DBGrid1 = nullptr;

private:
    // The server date the window works with.
    QDate reportDate() const;

    Dataset query_;
    QString from_;
    QString to_;
};
