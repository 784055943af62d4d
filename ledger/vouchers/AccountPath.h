#pragma once

#include <QString>
#include <QStringList>

class Dataset;

// What a voucher, template or opening-balance line books: the account's level codes (the
// BM_KM.ID path split at its commas, at most three) and full name, and optionally one item of
// the account's auxiliary accounting ("DW" partner, "BM" department, "YG" employee).
struct AccountPath {
    QStringList levels;
    QString fullName;
    QString auxKind;
    QString itemCode;
    QString itemName;

    static AccountPath fromId(const QString& id, const QString& fullName);
    bool hasItem() const { return !auxKind.isEmpty() && !itemCode.isEmpty(); }
    // The code booked: the account's own code, or the sub-account (account code + item code).
    QString bookedCode() const;
    // The full name shown: QC, or QC + " - " + item name + "(" + item code + ")".
    QString shownName() const;
    // KM1BM..KM3BM: the account's levels, the sub-account in the level after the account's
    // own while there is one; a third-level account keeps its own levels. Always three entries.
    QStringList levelColumns() const;
    // The line column of the item: DWBM, BMBM or YGBM ("" for none).
    static QString itemColumn(const QString& auxKind);
};

// The auxiliary kind of a BM_KM row: "DW" when FZ_DW is set, "BM" when FZ_BM, "YG" when FZ_YG,
// tested in this order so the last set flag wins; "" for none.
QString AuxKindOf(const Dataset& account);

// Writes the path into the current row of a line dataset (edited, not posted): KM1BM..KM3BM, KMBM,
// KMQC and, where the dataset has them, DWBM, BMBM and YGBM. The sub-account of an item goes
// into the level column after the account's own; a third-level account has none left, so its
// levels stay the account's and only KMBM carries the sub-account.
void ApplyAccountPath(Dataset& line, const AccountPath& path);
