#pragma once

#include <QString>

class Dataset;
struct FieldDef;

// The account set's decimal places per value class (GG_TB_XS): a field belongs to a class when
// the class's FW list holds ",NAME,". A field in no class keeps two decimals.
class NumberFormats {
public:
    // Reads GG_TB_XS on the given query, which the caller owns for the object's lifetime.
    explicit NumberFormats(Dataset& query);
    ~NumberFormats();

    // XSW of the field's class, -1 when the field belongs to none.
    int decimalsOf(const QString& fieldName);
    // "0.00" for no class, else "0." followed by XSW zeros.
    QString formatOf(const QString& fieldName);
    // Format as display and edit format; the class's decimals as the field's size (unless
    // keepSize).
    void applyTo(FieldDef& field, bool keepSize = false);

    // The format text of a number of decimals ("0." for none).
    static QString formatText(int decimals);

private:
    Dataset& query_;
};
