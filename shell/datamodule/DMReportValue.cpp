/*
 * Turns one variable name from a report layout into the text printed for it. GetReportValue starts
 * from the fallback "empty", hands dotted names to dottedValue and matches the rest against a
 * chain of fixed names, which read the header and detail rows, the form's own state, or a query
 * made through lookup. Double columns and the sums computed here pass through numberText, so they
 * print without binary noise. The word "empty" marks a name or dataset that could not be resolved,
 * while a plain lookup that finds no row gives blank text.
 */
#include "platform/core/DateFormats.h"
#include "platform/db/SqlQuote.h"
#include "shell/datamodule/DMForm.h"

#include <QRegularExpression>
#include <cmath>

namespace {

const QString kEmpty = QStringLiteral("empty");

// Shortest decimal text, up to 15 significant digits, never an exponent.
QString numberText(double v) {
    if (!std::isfinite(v))
        return QString::number(v);
    // log10 of zero is minus infinity, which cannot be converted to an int, so zero has to leave
    // before the magnitude is taken.
    if (v == 0)
        return QStringLiteral("0");
    // The power of ten of the leading digit. 1234.5 gives 3 and so 11 decimals, 15 digits in all;
    // 0.1 + 0.2 gives -1 and 15 decimals, printed as 0.300000000000000 and trimmed to 0.3. Because
    // decimals stop at 15, a value such as 1e-16 comes out as 0.
    const int magnitude = int(std::floor(std::log10(std::fabs(v))));
    const int decimals = std::clamp(14 - magnitude, 0, 15);
    QString s = QString::number(v, 'f', decimals);
    // Zeros are trimmed only behind a decimal point. Without this test a whole number printed with
    // no decimals, such as 100000000000000, would lose its own zeros.
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    // A tiny negative such as -1e-16 has been trimmed down to "-0" by this point.
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

QString columnText(const QVariant& v) {
    // Null is tested before the type, since a null double would otherwise print as 0 instead of
    // staying blank.
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    // The default conversion of a floating-point value can produce an exponent, so these types
    // take their own route.
    case QMetaType::Double:
    case QMetaType::Float:
        return numberText(v.toDouble());
    case QMetaType::QDateTime:
        return DateFormats::toText(v.toDateTime());
    case QMetaType::QDate:
        return DateFormats::toText(v.toDate());
    default:
        return v.toString();
    }
}

// Columns never printed, whatever a layout asks: passwords, hashes, ciphertexts and keys.
bool isSecretColumn(const QString& column) {
    // The pattern is not anchored, so a fragment such as PWD or HASH hides a column wherever it
    // occurs in the name. KEY counts only at the end, and MM only as the whole name or after an
    // underscore: USER_MM is hidden, MMBZ is not.
    static const QRegularExpression secret(
        QStringLiteral("PASSWORD|PASSWD|PWD|SECRET|HASH|CIPHER|TOKEN|SALT|KEY$|^MM$|_MM$"));
    return secret.match(column.toUpper()).hasMatch();
}

// The first column of the first row as text; '' when there is no row.
QString lookup(const QString& sql, const QVariantList& binds) {
    Dataset q(&FormDM->MainConnection);
    q.open(sql, binds);
    return q.isEmpty() ? QString() : columnText(q.value(0));
}

double lookupNumber(const QString& sql, const QVariantList& binds) {
    return lookup(sql, binds).toDouble();
}

QString text(const Dataset* d, const char* field) {
    return columnText(d->value(QLatin1String(field)));
}

double number(const Dataset* d, const char* field) {
    return d->value(QLatin1String(field)).toDouble();
}

// Dataset."Field": the header's columns and the master rows the bill's codes point at.
QString dottedValue(const Dataset* header, const Dataset* detail, const QString& name) {
    const int dot = int(name.indexOf(QLatin1Char('.')));
    const QString set = name.left(dot).trimmed();
    // Skips the dot and the opening quote and drops the closing one. For SQL_ZB."DWBM" the dot is
    // at 6 and the size is 13, so mid(8, 4) gives DWBM.
    const QString field = name.mid(dot + 2, name.size() - dot - 3).trimmed();
    // A column name cannot be a bound parameter and is joined into the statement below, so it must
    // pass both tests before any query is built.
    if (!isPlainIdentifier(field) || isSecretColumn(field))
        return kEmpty;
    // Several set names can share a table: BM_BM, BM_DCBM and BM_DRBM all read BM_BM, each through
    // a different code column of the header. A new master table needs only a new row here.
    const struct {
        const char* set;
        const char* table;
        const char* code; // header column holding the key; null: the detail's SPBM
    } keyed[] = {{"BM_WLDW", "BM_WLDW", "DWBM"},
                 {"BM_BM", "BM_BM", "BMBM"},
                 {"BM_DCBM", "BM_BM", "DCBMBM"},
                 {"BM_DRBM", "BM_BM", "DRBMBM"},
                 {"BM_SP", "BM_SP", nullptr}};
    if (set == QLatin1String("SQL_ZB"))
        return header ? columnText(header->value(field)) : kEmpty;
    if (set == QLatin1String("GG_XTBL"))
        return lookup(QStringLiteral("select ") + field + QStringLiteral(" from GG_XTBL"), {});
    for (const auto& k : keyed) {
        if (set != QLatin1String(k.set))
            continue;
        const Dataset* source = k.code ? header : detail;
        // The code is taken from a row of this dataset, so without one there is nothing to look
        // up.
        if (!source || source->isEmpty())
            return kEmpty;
        const QString code = k.code ? text(header, k.code) : text(detail, "SPBM");
        return lookup(QStringLiteral("select ") + field + QStringLiteral(" from ") +
                          QLatin1String(k.table) + QStringLiteral(" where BM=?"),
                      {code});
    }
    return kEmpty;
}

} // namespace

// Header is only read, but Detail cannot be const because the BZSLHJ branch moves its cursor.
// Names are matched without regard to case.
void TFormDM::GetReportValue(const Dataset* Header, Dataset* Detail, const QString& VarName,
                             const QString& TitleSuffix, double Amount, QString& Value) {
    Value = kEmpty;
    const QString name = VarName.toUpper();
    if (name.contains(QLatin1Char('.'))) {
        Value = dottedValue(Header, Detail, name);
        return;
    }
    // A closed or empty dataset is treated like a null one, so branches behind these flags read
    // columns only when there are rows.
    const bool hasHeader = Header && Header->isOpen() && !Header->isEmpty();
    const bool hasDetail = Detail && Detail->isOpen() && !Detail->isEmpty();
    const QString partner = QStringLiteral(" from BM_WLDW where BM=?");

    if (name == QLatin1String("TITLE")) {
        Value = CompanyShortName + TitleSuffix;
    } else if (name == QLatin1String("DX")) {
        Value = AmountInWords(Amount);
    } else if (name == QLatin1String("DXJE")) {
        Value = QStringLiteral("合计：") + AmountInWords(Amount) + QStringLiteral(" ￥") +
                FormatNumber(12, 2, false, Amount);
    } else if (name == QLatin1String("JQH")) {
        Value = ComputerName;
    } else if (name == QLatin1String("NOW")) {
        Value = DateFormats::toText(GetServerDate());
    } else if (name == QLatin1String("CZYBM")) {
        Value = UserCode;
    } else if (name == QLatin1String("RECORDCOUNT")) {
        // Needs an open dataset but no rows, so an open, empty detail prints 0 rather than the
        // fallback.
        if (Detail && Detail->isOpen())
            Value = QString::number(Detail->recordCount());
    } else if (name == QLatin1String("PMGG")) {
        if (hasDetail)
            Value = text(Detail, "SPMC") + text(Detail, "SX01");
    } else if (name == QLatin1String("ZQHJ") || name == QLatin1String("YJHJ")) {
        if (hasHeader)
            Value = numberText(number(Header, "ZHJ") + number(Header, "ZZK"));
    } else if (name == QLatin1String("LSJHJ")) {
        if (hasHeader)
            Value =
                numberText(number(Header, "ZHJ") - number(Header, "ZSE") + number(Header, "YHE"));
    } else if (name == QLatin1String("ZK_ADD_TJ")) {
        if (hasHeader)
            Value = numberText(number(Header, "ZZK") + number(Header, "TJE"));
    } else if (name == QLatin1String("HY_ZKL")) {
        if (hasDetail) {
            // The price as a percentage of DJ_LSJ: 45 against 60 gives 75. When DJ_LSJ is zero or
            // negative the division is avoided and the row's stored ZK is printed.
            const double retail = number(Detail, "DJ_LSJ");
            Value = retail > 0
                        ? numberText(RoundTo(4, QString(), number(Detail, "DJ") / retail * 100))
                        : text(Detail, "ZK");
        }
    } else if (name == QLatin1String("HY_ZKE")) {
        // The line at DJ_LSJ minus what it was billed at: SL 3, DJ_LSJ 20 and JE 54 give 60 - 54 =
        // 6. The product is rounded before the subtraction.
        if (hasDetail)
            Value =
                numberText(RoundTo(2, QString(), number(Detail, "SL") * number(Detail, "DJ_LSJ")) -
                           number(Detail, "JE"));
    } else if (name == QLatin1String("QZ_ALL") || name == QLatin1String("CZ_ALL")) {
        if (hasHeader)
            Value = lookup(QStringLiteral("select ") +
                               (name == QLatin1String("QZ_ALL") ? QStringLiteral("WLYE")
                                                                : QStringLiteral("CARD_YE")) +
                               partner,
                           {text(Header, "DWBM")});
    } else if (name == QLatin1String("QZ_PRIOR")) {
        // Works back from the stored balance: WLYE 500 and WJS 120 print 380. A missing partner
        // row counts as 0 here and prints -120, whereas QZ_ALL would print blank.
        if (hasHeader)
            Value = numberText(
                lookupNumber(QStringLiteral("select WLYE") + partner, {text(Header, "DWBM")}) -
                number(Header, "WJS"));
    } else if (name == QLatin1String("CZ_PRIOR")) {
        if (hasHeader)
            Value = numberText(
                lookupNumber(QStringLiteral("select CARD_YE") + partner, {text(Header, "DWBM")}) -
                number(Header, "HJ"));
    } else if (name == QLatin1String("HYKH")) {
        if (hasHeader)
            Value = lookup(QStringLiteral("select CARD from HY_CARD where KHBM=?"),
                           {text(Header, "DWBM")});
    } else if (name == QLatin1String("DWLB")) {
        if (hasHeader)
            Value = lookup(QStringLiteral("select L.MC from BM_WLDW W,BM_DWLB L where W.LB=L.BM "
                                          "and W.BM=?"),
                           {text(Header, "DWBM")});
    } else if (name == QLatin1String("HYJB")) {
        if (hasHeader)
            Value = lookup(QStringLiteral("select J.MC from BM_WLDW W,BM_HYJB J where "
                                          "W.HYJB=J.BM and W.BM=?"),
                           {text(Header, "DWBM")});
    } else if (name == QLatin1String("KCSL")) {
        if (hasHeader && hasDetail)
            Value = lookup(QStringLiteral("select KCSL from KC_KCDTB where BMBM=? and SPBM=?"),
                           {text(Header, "BMBM"), text(Detail, "SPBM")});
    } else if (name == QLatin1String("HWBH")) {
        if (hasHeader && hasDetail) {
            Value = lookup(QStringLiteral("select HWBH from SP_HWBH where BMBM=? and SPBM=?"),
                           {text(Header, "BMBM"), text(Detail, "SPBM")});
            // The row for this department and product comes first; the product's own HWBH is used
            // when that row is missing or its value is blank.
            if (Value.isEmpty())
                Value = lookup(QStringLiteral("select HWBH from BM_SP where BM=?"),
                               {text(Detail, "SPBM")});
        }
    } else if (name == QLatin1String("KHSPBM")) {
        if (hasHeader && hasDetail)
            Value = lookup(QStringLiteral("select KHSPBM from SP_KHSPBM where KHBM=? and SPBM=?"),
                           {text(Header, "DWBM"), text(Detail, "SPBM")});
    } else if (name == QLatin1String("BZSL_JS") || name == QLatin1String("BZSL_SS") ||
               name == QLatin1String("BZSL_DW")) {
        if (hasDetail) {
            double packs = 0, rest = 0;
            // One split serves all three names. With packs 2, rest 5 and JLDW 个, BZSL_JS prints 2,
            // BZSL_SS prints 5 and BZSL_DW prints 2件5个.
            SplitPackQty(*Detail, packs, rest);
            Value = name == QLatin1String("BZSL_JS") ? numberText(packs)
                    : name == QLatin1String("BZSL_SS")
                        ? numberText(rest)
                        : numberText(packs) + QStringLiteral("件") + numberText(rest) +
                              text(Detail, "JLDW");
        }
    } else if (name == QLatin1String("BZSLHJ")) {
        if (hasDetail) {
            // The loop moves the cursor through the whole detail, so the position is kept and
            // restored; otherwise later variables would read the last row instead of the current
            // one.
            const int at = Detail->bookmark();
            double allPacks = 0, allRest = 0;
            for (int r = 1; r <= Detail->recordCount(); ++r) {
                Detail->setRecNo(r);
                double packs = 0, rest = 0;
                SplitPackQty(*Detail, packs, rest);
                // Packs and loose units are added separately and loose units are not regrouped
                // into packs: rows of 2 and 5, then 1 and 8, total 3 and 13.
                allPacks += packs;
                allRest += rest;
            }
            Detail->gotoBookmark(at);
            Value = QStringLiteral("整件数合计:") + numberText(allPacks) +
                    QStringLiteral("  散装数合计:") + numberText(allRest);
        }
    }
}
