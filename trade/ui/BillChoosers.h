#pragma once

#include <QString>
#include <QStringList>

class Dataset;

// The pick-lists and choosers a bill window opens (product and partner pick-lists, the chooser
// of one row among several matches, product pictures and search). The bill windows reach them
// only through this seam, so a test installs its own answers. The default is the data module's
// pick-lists.
class BillChoosers {
public:
    virtual ~BillChoosers() = default;
    static BillChoosers& instance();
    // Takes no ownership; nullptr restores the default.
    static void install(BillChoosers* choosers);

    // The product pick-list: list's first item is a partner code, "@@AddNewCode@@" (then "0")
    // or empty; on OK the list holds the chosen codes and the result is true.
    virtual bool ChooseProduct(QStringList& list);
    // The partner pick-list of a kind ("GHS" suppliers, "KH" customers); true with code and name.
    virtual bool ChoosePartner(QString& code, QString& name, const QString& kind);
    // The stock pick-list of a store: list holds the store code, the price column, the bill kind
    // and optionally "0" for a single choice; on OK it holds the chosen codes and the result is
    // true.
    virtual bool ChooseStockProduct(QStringList& list);
    // One row among several matches: the dataset is left on the chosen row; true when cancelled.
    virtual bool PickProductRow(Dataset& rows, const QString& priceColumns);
    virtual bool PickPartnerRow(Dataset& rows);
    virtual void ShowPicture(const QString& productCode, const QString& deptCode);
    virtual void SearchProduct(Dataset& lines);
};
