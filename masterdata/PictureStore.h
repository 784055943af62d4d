#pragma once

#include "platform/db/Dataset.h"

#include <QByteArray>
#include <QString>

class Connection;

// The pictures of one product (SP_PIC, numbers 1 to 5) in either storage: 0 the JPEG data in
// PIC, 1 JPEG files in the program folder's "Picture/" folder with the row holding the name.
// File storage only ever writes and deletes files of its own naming (product code + "-" +
// number + ".JPG") inside that folder; a stored name that leads outside it is never opened or
// deleted. Every change is written at once with the rows still pending (one transaction).
class PictureStore {
public:
    static constexpr int kCount = 5;

    PictureStore(Connection& db, const QString& productCode, int storage);

    Dataset& rows() { return rows_; }
    const QString& productCode() const { return code_; }
    int storage() const { return storage_; }

    // The picture folder ("<program folder>/Picture/").
    static QString folder();
    // The file name of the program's own making for picture n of a product; "" when the code
    // cannot be part of a file name.
    static QString ownFileName(const QString& productCode, int n);

    // Moves to the row of picture n, appending it (pending) when there is none.
    void select(int n);
    // Whether picture n exists (a row with data, or its file).
    bool exists(int n);
    // The JPEG data of picture n; empty when none.
    QByteArray load(int n);
    // The file of picture n in file storage, "" when it has none inside the picture folder.
    QString fileOf(int n);

    // Stores JPEG data as picture n and writes the pending rows. Throws DbError (or
    // std::runtime_error for a file that cannot be written).
    void store(int n, const QByteArray& jpeg);
    // Deletes picture n (its own file, then its row) and writes the pending rows.
    void remove(int n);

private:
    void write();
    QString resolve(const QString& stored, int n) const;

    Dataset rows_;
    QString code_;
    int storage_;
};
