/*
 * Keeps one product's pictures in a dataset opened once by the constructor, and moves them between
 * that dataset and either its PIC column or JPEG files. The row methods share the dataset's
 * current row, so a lookup by one call decides what the next read or set touches. File names read
 * from the database go through resolve() before a file is read or deleted, while new files get a
 * name built from the code and number. store() and remove() end in write().
 */
#include "masterdata/PictureStore.h"

#include "platform/core/ProgramFolder.h"
#include "platform/db/TransactionScope.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <stdexcept>

// A storage value other than 1 becomes 0, so the later tests against 0 and 1 leave no third case.
PictureStore::PictureStore(Connection& db, const QString& productCode, int storage)
    : rows_(&db), code_(productCode), storage_(storage == 1 ? 1 : 0) {
    rows_.setSql(QStringLiteral("select * from SP_PIC where SPBM=? order by XH"));
    rows_.addParam(code_);
    rows_.open();
}

QString PictureStore::folder() {
    return ProgramFolder::file(QStringLiteral("Picture/"));
}

QString PictureStore::ownFileName(const QString& productCode, int n) {
    // The allowed characters leave out separators, and a leading dot is refused, so the result is
    // one plain file name. "A-10" with 2 gives "A-10-2.JPG"; "A/10" gives "".
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    if (!plain.match(productCode).hasMatch() || productCode.startsWith(QLatin1Char('.')))
        return QString();
    return productCode + QLatin1Char('-') + QString::number(n) + QStringLiteral(".JPG");
}

void PictureStore::select(int n) {
    if (rows_.locate(QStringLiteral("XH"), n))
        return;
    // The appended row stays current, and store() relies on that when it sets PIC or FileName
    // next.
    rows_.append();
    rows_.setValue(QStringLiteral("SPBM"), code_);
    rows_.setValue(QStringLiteral("XH"), n);
    rows_.post();
}

QString PictureStore::resolve(const QString& stored, int n) const {
    // A blank stored name falls back to the picture's own name, so a file can be found even when
    // there is no row.
    const QString name = stored.trimmed().isEmpty() ? ownFileName(code_, n) : stored.trimmed();
    if (name.isEmpty())
        return QString();
    const QString base = QDir(folder()).absolutePath();
    QString path;
    if (!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')))
        path = base + QLatin1Char('/') + name;
    else if (!name.contains(QLatin1Char('\\')))
        path = QDir::cleanPath(QDir(base).absoluteFilePath(name));
    else
        return QString();
    // Inside the picture folder only, also after links are followed.
    const QString clean = QDir::cleanPath(path);
    // The slash after the base keeps a sibling such as "Picture2/a.jpg" from passing as inside
    // "Picture". "../a.jpg" fails here too, because cleaning has already moved it to the parent
    // folder.
    if (!clean.startsWith(base + QLatin1Char('/')))
        return QString();
    const QFileInfo info(clean);
    // A canonical path is empty for a missing file, so links are checked only when the file
    // exists.
    if (info.exists()) {
        const QString real = info.canonicalFilePath();
        const QString realBase = QFileInfo(base).canonicalFilePath();
        if (realBase.isEmpty() || !real.startsWith(realBase + QLatin1Char('/')))
            return QString();
    }
    return clean;
}

QString PictureStore::fileOf(int n) {
    if (!rows_.locate(QStringLiteral("XH"), n))
        return resolve(QString(), n);
    return resolve(rows_.asString(QStringLiteral("FileName")), n);
}

bool PictureStore::exists(int n) {
    if (storage_ == 1) {
        const QString file = fileOf(n);
        return !file.isEmpty() && QFileInfo(file).isFile();
    }
    // locate() must come first, since isNull() and value() read the current row.
    return rows_.locate(QStringLiteral("XH"), n) && !rows_.isNull(QStringLiteral("PIC")) &&
           !rows_.value(QStringLiteral("PIC")).toByteArray().isEmpty();
}

QByteArray PictureStore::load(int n) {
    if (!exists(n))
        return {};
    // exists() has left the dataset on row n, so PIC is read without another lookup.
    if (storage_ == 0)
        return rows_.value(QStringLiteral("PIC")).toByteArray();
    QFile f(fileOf(n));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void PictureStore::store(int n, const QByteArray& jpeg) {
    select(n);
    if (storage_ == 0) {
        rows_.setValue(QStringLiteral("PIC"), jpeg);
    } else {
        const QString name = ownFileName(code_, n);
        if (name.isEmpty())
            throw std::runtime_error("the product code cannot name a picture file");
        QDir().mkpath(folder());
        // QSaveFile replaces the target only on commit(), so a failed write leaves the earlier
        // picture in place. FileName is set after that, once the file is there.
        QSaveFile f(folder() + name);
        if (!f.open(QIODevice::WriteOnly) || f.write(jpeg) != jpeg.size() || !f.commit())
            throw std::runtime_error(f.errorString().toStdString());
        rows_.setValue(QStringLiteral("FileName"), name);
    }
    rows_.post();
    write();
}

void PictureStore::remove(int n) {
    if (!rows_.locate(QStringLiteral("XH"), n))
        return;
    if (storage_ == 1) {
        const QString file = fileOf(n);
        const QString own = ownFileName(code_, n);
        // The file goes only if it bears this picture's own name and lies directly in the folder.
        // A row naming another file loses just the row.
        if (!file.isEmpty() && !own.isEmpty() && QFileInfo(file).fileName() == own &&
            QFileInfo(file).absolutePath() == QDir(folder()).absolutePath())
            QFile::remove(file);
    }
    rows_.remove();
    write();
}

void PictureStore::write() {
    TransactionScope transaction(*rows_.connection());
    rows_.applyUpdates();
    transaction.commit();
}
