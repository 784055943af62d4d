#pragma once

#include <QString>

class Dataset;
class QWidget;

// The data module's chooser wrappers for the master-data pick-lists: each opens its modal list,
// copies the choice into the caller's variables and returns whether OK was chosen.

// A code of a coded table (BM, MC, JP, QY_FLAG), captioned "<<" + caption + ">>选择", listing
// the enabled rows whose BM, MC or JP contains filter (all for an empty filter).
bool ChooseCode(QWidget* owner, QString& code, QString& name, const QString& caption,
                const QString& table, const QString& filter);
// A partner of the kind "GHS" (suppliers) or "KH" (customers and members).
bool ChoosePartner(QWidget* owner, QString& code, QString& name, const QString& kind);
// Chooses among the partners the caller fetched (BM, MC, DZ, DH, SJ): the query holds the
// chosen partner afterwards. True when the user cancelled; false when a row was chosen or
// there were fewer than two rows to choose from.
bool PickPartnerRow(QWidget* owner, Dataset& query);
// The pictures window of a product (nothing for an empty code).
void ShowPicture(QWidget* owner, const QString& productCode, const QString& deptCode);
