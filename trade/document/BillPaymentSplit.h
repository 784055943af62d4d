#pragma once

#include "platform/db/Dataset.h"

#include <QList>
#include <QString>
#include <QVariantMap>

// The split of a bill's amount paid at once over several settlement methods, on the caller's
// open header, settlement lines and list of methods (BM_JSFS rows). It stores nothing: the
// caller saves the lines with its bill. Serves the receipt, the purchase return, the sales
// return ("XTD") and the counter return ("XTD_POS").
//
// While it is open on an unaudited bill the lines are held: their dataset's "Tag" property is 1
// and inserting or deleting a line outside the split is refused silently. Every change keeps
//   XJS = EJS = sum of JSJE,  WJS = YJS - sum.
class BillPaymentSplit {
public:
    BillPaymentSplit(Dataset& header, Dataset& lines, Dataset& methods, const QString& kind);
    ~BillPaymentSplit();
    BillPaymentSplit(const BillPaymentSplit&) = delete;
    BillPaymentSplit& operator=(const BillPaymentSplit&) = delete;

    // The lines' "Tag" property while they are held.
    static constexpr int HeldTag = 1;

    bool audited() const { return audited_; }
    double due() const { return due_; }
    double sum() const { return sum_; }
    double remainder() const { return due_ - sum_; }
    const QString& multiAccountCode() const { return multiCode_; }

    // Reads the header, remembers the lines as they are, builds one line per method (other than
    // the multi-account one) when there are none, holds them and makes the line of the bill's
    // method current. An audited bill is only read.
    void begin();
    // XJS, EJS and WJS from the lines.
    void recompute();
    // Accepts the split: "" when done, else the refusal (a sum above what is due). Lines without
    // an amount are dropped, the rest numbered 1..n; on the counter return the bill's method
    // becomes the single remaining one, or the multi-account method for two or more.
    QString accept();
    // One empty line per method again.
    void reset();
    // Puts back the lines the bill had before begin(), with the amounts that follow from them.
    void cancel();

private:
    void buildLines();
    void hold(bool on);
    void release();
    void clearLines();
    void selectMethodLine(const QString& method);

    Dataset& header_;
    Dataset& lines_;
    Dataset& methods_;
    QString kind_;
    bool audited_ = false;
    bool held_ = false;
    bool working_ = false; // the split's own inserts and deletes
    bool begun_ = false;
    double due_ = 0;
    double sum_ = 0;
    QString multiCode_, multiName_;
    QList<QVariantMap> before_;
};
