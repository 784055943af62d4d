// The widget forms of the period and look-up routines of TFormDM (the data forms are in
// shell/datamodule/DMLookups.cpp).
#include "shell/datamodule/DMForm.h"

#include <QComboBox>
#include <QDateEdit>

void TFormDM::FillPeriodCombo(QComboBox* combo) {
    if (!combo)
        return;
    combo->clear();
    combo->addItems(PeriodChoices());
    combo->setCurrentIndex(0);
    combo->setMaxVisibleItems(20);
}

void TFormDM::ApplyPeriod(const QString& period, QDateEdit* from, QDateEdit* to) {
    if (!from || !to)
        return;
    QDate a = from->date();
    QDate b = to->date();
    ApplyPeriod(period, a, b);
    from->setDate(a);
    to->setDate(b);
}

void TFormDM::FillDistinctCombo(const QString& expression, QComboBox* combo) {
    if (!combo)
        return;
    combo->clear();
    combo->addItems(DistinctValues(expression));
}
