// The widget forms of the period and look-up routines of TFormDM (the data forms are in
// shell/datamodule/DMLookups.cpp).
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"

#include <QComboBox>
#include <QDateEdit>

void DMWindows::FillPeriodCombo(QComboBox* combo) {
    if (!combo)
        return;
    combo->clear();
    combo->addItems(TFormDM::PeriodChoices());
    combo->setCurrentIndex(0);
    combo->setMaxVisibleItems(20);
}

void DMWindows::ApplyPeriod(const QString& period, QDateEdit* from, QDateEdit* to) {
    if (!from || !to)
        return;
    QDate a = from->date();
    QDate b = to->date();
    TFormDM::ApplyPeriod(period, a, b);
    from->setDate(a);
    to->setDate(b);
}

void DMWindows::FillDistinctCombo(const QString& expression, QComboBox* combo) {
    if (!combo)
        return;
    combo->clear();
    combo->addItems(TFormDM::DistinctValues(expression));
}
