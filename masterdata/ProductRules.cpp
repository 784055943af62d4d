/*
 * Wires the product table's rules into a MasterEditor and supplies the calculations behind them.
 * Field rules pass a change on through further setValue calls: a power takes its stored form, then
 * goes into SX03, and SX03 together with MC into JP. The refresh functions write only a differing
 * value, which ends the chain. powerGrid works out pairs of powers without touching data, while
 * buildPowerGrid writes them into rows through the editor and so leans on the same field rules.
 */
#include "masterdata/ProductRules.h"

#include "masterdata/MasterEditor.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlQuote.h"
#include "shell/business/Pinyin.h"
#include "shell/datamodule/LensPower.h"

#include <cmath>

namespace ProductRules {

namespace {

QString text(const QVariant& v) {
    return v.isNull() ? QString() : v.toString().trimmed();
}

// Values are accumulated in double precision; a bound reached within rounding noise counts.
constexpr double kTolerance = 1e-9;

} // namespace

void configure(MasterEditor& e) {
    e.table = QStringLiteral("BM_SP");
    e.seed = QStringLiteral("0001");
    e.filterKind = QStringLiteral("lb");
    e.keyField = QStringLiteral("LB");
    e.shortCodeField.clear();
    e.guardRight = QStringLiteral("SPTZ");
    e.usage.caption = QStringLiteral("商品");
    e.usage.columns = {QStringLiteral("SPBM")};
    e.addRowCheck([](const Dataset& rows) {
        QString finding;
        if (rows.asString(QStringLiteral("LB")).trimmed().isEmpty())
            finding = QStringLiteral("当前行的[类别]还没有填呢！");
        if (rows.asString(QStringLiteral("BM")).trimmed().isEmpty())
            finding = QStringLiteral("当前行的[商品编码]还没有填呢！");
        return finding;
    });
    e.insertDefaults = [](Dataset& rows) {
        rows.setValue(QStringLiteral("ZP_FLAG"), QStringLiteral("F"));
        rows.setValue(QStringLiteral("DZ_FLAG"), QStringLiteral("T"));
        rows.setValue(QStringLiteral("JF_FLAG"), QStringLiteral("T"));
        rows.setValue(QStringLiteral("YD_FLAG"), QStringLiteral("F"));
    };
    // The root "%" is no category of its own, so an import made there leaves LB as the imported
    // row has it.
    e.importDefaults = [&e](Dataset& rows) {
        if (e.selectedKey != QLatin1String("%"))
            rows.setValue(QStringLiteral("LB"), e.selectedKey);
        rows.setValue(QStringLiteral("QY_FLAG"), QStringLiteral("T"));
    };
    e.fieldChanged = [](Dataset& rows, const QString& field) {
        const QString f = field.toUpper();
        if (f == QLatin1String("MC") || f == QLatin1String("SX03"))
            refreshShortCode(rows);
        else if (f == QLatin1String("JJ"))
            rows.setValue(QStringLiteral("GZJ"), rows.value(QStringLiteral("JJ")));
        else if (f == QLatin1String("QGD") || f == QLatin1String("SGD")) {
            // Powers set by code or an import take the stored form too.
            const QString v = rows.asString(field);
            const std::optional<QString> stored = LensPower::normalise(v);
            if (!stored)
                throw DbError(QStringLiteral("[%1]的值[%2]不是合法的数字！")
                                  .arg(f == QLatin1String("QGD") ? QStringLiteral("屈光度")
                                                                 : QStringLiteral("散光度"),
                                       v));
            // A corrected power is written back first. The change this raises comes round again
            // with the stored form and takes the else branch, so SX03 is built from the stored
            // form and not from the typed one.
            if (*stored != v)
                rows.setValue(field, stored->isEmpty() ? QVariant() : QVariant(*stored));
            else
                refreshSummary(rows);
        } else if (f == QLatin1String("ZSL"))
            refreshSummary(rows);
    };
}

int buildPowerGrid(MasterEditor& editor, const PowerRange& range) {
    const QList<QPair<QString, QString>> grid = powerGrid(range);
    Dataset& rows = editor.rows();
    // A refused range and a closed or empty dataset end here, before any row is touched.
    if (grid.isEmpty() || !rows.isOpen() || rows.isEmpty())
        return 0;
    if (rows.state() != Dataset::Browse)
        rows.post();
    // Copied before the loop, because inserting moves the dataset off the source row. BM is left
    // out since a new row gets its own code from insertRow.
    QList<QPair<QString, QVariant>> kept;
    for (const QString& field : rows.fieldNames())
        if (field.compare(QLatin1String("BM"), Qt::CaseInsensitive) != 0)
            kept.append({field, rows.value(field)});
    const ControlsDisabled walk(rows);
    for (int i = 0; i < grid.size(); ++i) {
        if (i > 0) {
            // The first new code asks the database, the others follow it.
            if (!editor.insertRow(nullptr, i > 1))
                break;
            for (const auto& [field, value] : std::as_const(kept))
                rows.setValue(field, value);
        }
        // Set after the kept values, which include the source row's own QGD and SGD, so that the
        // grid's powers win.
        rows.setValue(QStringLiteral("QGD"), grid.at(i).first);
        rows.setValue(QStringLiteral("SGD"), grid.at(i).second);
        rows.post();
    }
    return int(grid.size());
}

// Missing parts keep their slashes: a cylinder "-0.50" alone gives "/-0.50/0.000". The format pads
// to a width of 8, so 1.56 comes out with leading blanks and is trimmed to "1.560".
QString opticalSummary(const QVariant& sphere, const QVariant& cylinder, const QVariant& index) {
    const QString s = text(sphere);
    const QString c = text(cylinder);
    const QString i = text(index);
    if (s.isEmpty() && c.isEmpty() && i.isEmpty())
        return QString();
    const double n = i.isEmpty() ? 0.0 : i.toDouble();
    return s + QLatin1Char('/') + c + QLatin1Char('/') + QString::asprintf("%8.3f", n).trimmed();
}

void refreshSummary(Dataset& row) {
    const QString summary =
        opticalSummary(row.value(QStringLiteral("QGD")), row.value(QStringLiteral("SGD")),
                       row.value(QStringLiteral("ZSL")));
    // Writing only a difference keeps a refresh that changes nothing from raising another change.
    // An empty summary is stored as null.
    if (summary != row.asString(QStringLiteral("SX03")))
        row.setValue(QStringLiteral("SX03"), summary.isEmpty() ? QVariant() : QVariant(summary));
}

void refreshShortCode(Dataset& row) {
    const QString jp =
        PinyinInitials(row.asString(QStringLiteral("MC")) + row.asString(QStringLiteral("SX03")));
    if (jp != row.asString(QStringLiteral("JP")))
        row.setValue(QStringLiteral("JP"), jp);
}

QString rangeFinding(const PowerRange& r) {
    // Written as !(step > 0), the test refuses NaN as well as zero and negative steps; an infinite
    // step is caught by the isfinite calls.
    if (!(r.sphereStep > 0) || !(r.cylinderStep > 0) || !std::isfinite(r.sphereStep) ||
        !std::isfinite(r.cylinderStep))
        return QStringLiteral("[间隔]必须大于0！");
    if (!std::isfinite(r.sphereFrom) || !std::isfinite(r.sphereTo) ||
        !std::isfinite(r.cylinderFrom) || !std::isfinite(r.cylinderTo) || r.sphereFrom < 0 ||
        r.cylinderFrom < 0)
        return QStringLiteral("数值有误，请重新输入！");
    // powerGrid reads characters 0 and 2 of the pattern; this check makes sure they exist.
    if (!kSignPatterns.contains(r.signs))
        return QStringLiteral("数值有误，请重新输入！");
    return QString();
}

// The default range gives 33 spheres (0 to 8 by 0.25) for each of 13 cylinders (0 to 3 by 0.25),
// 429 pairs. A lower bound above the upper one passes rangeFinding but yields an empty grid.
QList<QPair<QString, QString>> powerGrid(const PowerRange& r) {
    QList<QPair<QString, QString>> grid;
    if (!rangeFinding(r).isEmpty())
        return grid;
    const QChar sphereSign = r.signs.at(0);
    const QChar cylinderSign = r.signs.at(2);
    // Repeated adding drifts: from 0 to 0.3 by 0.1 the last value is 0.30000000000000004, which
    // the tolerance still lets in.
    for (double c = r.cylinderFrom; c <= r.cylinderTo + kTolerance; c += r.cylinderStep)
        for (double s = r.sphereFrom; s <= r.sphereTo + kTolerance; s += r.sphereStep)
            grid.append({LensPower::withSign(sphereSign, s), LensPower::withSign(cylinderSign, c)});
    return grid;
}

QList<QPair<QString, QString>> listMatches(Connection& db, const QString& table,
                                           const QString& text) {
    // A table name cannot be bound and becomes part of the statement text, so it is checked before
    // use.
    requirePlainIdentifier(table);
    const QString like = Dialect::likeValue(text, Dialect::Match::Contains);
    // The placeholders take the plain text for BM, then the contains pattern once for MC and once
    // for JP.
    QSqlQuery q = db.exec(
        QStringLiteral("select BM,MC from ") + table +
            QStringLiteral(" where BM=? or %1 or %2 order by BM")
                .arg(Dialect::like(QStringLiteral("MC")), Dialect::like(QStringLiteral("JP"))),
        {text, like, like});
    QList<QPair<QString, QString>> rows;
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString()});
    return rows;
}

QString attributeList(const QString& field) {
    const QString f = field.toUpper();
    if (f == QLatin1String("SX02"))
        return QStringLiteral("BM_YS");
    if (f == QLatin1String("SX04"))
        return QStringLiteral("BM_JMLX");
    if (f == QLatin1String("SX05"))
        return QStringLiteral("BM_CZ");
    if (f == QLatin1String("SX06"))
        return QStringLiteral("BM_CD");
    return QString();
}

} // namespace ProductRules
