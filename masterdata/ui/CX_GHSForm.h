#pragma once

#include "platform/db/Dataset.h"

#include <QDialog>

class DBGrid;

// "供货商": every partner from whom one product was received (purchase receipts, audited or
// not), each once. Read-only; modal.
class TFormCX_GHS : public QDialog {
    Q_OBJECT
public:
    TFormCX_GHS(QWidget* owner, const QString& productName, const QString& productCode);
    ~TFormCX_GHS() override;

    Dataset& query() { return query_; }
    DBGrid* DBGrid1 = nullptr;

private:
    Dataset query_;
};
