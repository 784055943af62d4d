/*
 * Builds the product query of the price windows from one list of price columns. Captions,
 * positions and columns are all resolved through kinds(), so a position in kindCaptions() fits
 * columnAt(), and sql() puts column names from that list into its text while the typed values are
 * bound.
 */
#include "masterdata/ProductPriceList.h"

#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"

namespace ProductPriceList {

namespace {

struct Kind {
    QString caption;
    QString column;
};

const QList<Kind>& kinds() {
    // Built on the first call and kept, so positions hold for the whole run.
    static const QList<Kind> list = [] {
        QList<Kind> k{{QStringLiteral("进价"), QStringLiteral("JJ")}};
        for (const PriceKind& p : PriceKinds())
            if (IsProductPriceColumn(p.column))
                k.append({p.caption, p.column});
        return k;
    }();
    return list;
}

} // namespace

QStringList kindCaptions() {
    QStringList captions;
    for (const Kind& k : kinds())
        captions << k.caption;
    return captions;
}

QString columnAt(int position) {
    return position >= 0 && position < kinds().size() ? kinds()[position].column : QString();
}

QString columnOf(const QString& caption) {
    for (const Kind& k : kinds())
        if (k.caption == caption)
            return k.column;
    return QString();
}

QString sql(const QString& categoryKey, const QList<Condition>& conditions, const QString& extra,
            QVariantList& binds) {
    QString text =
        QStringLiteral("select * from BM_SP where ") + Dialect::like(QStringLiteral("LB"));
    // The root's key "%" takes every category.
    QVariantList values{categoryKey == QLatin1String("%")
                            ? categoryKey
                            : Dialect::likeValue(categoryKey, Dialect::Match::Prefix)};
    // The index picks the comparison, so a skipped row does not shift the others: "abc" in row 0
    // and "10" for 进价 in row 1 give just " and JJ>?" with 10.
    for (int i = 0; i < conditions.size() && i < 3; ++i) {
        const QString column = columnOf(conditions[i].kind);
        const QString value = conditions[i].value.trimmed();
        if (column.isEmpty() || !TFormDM::IsNumber(value))
            continue;
        text +=
            QStringLiteral(" and ") + column + QLatin1String(kComparisons[i]) + QStringLiteral("?");
        values << value.toDouble();
    }
    text += QLatin1Char(' ') + extra + QStringLiteral(" and QY_FLAG='T' order by LB,BM");
    // The placeholders built here stand before those of extra, so their values go first.
    binds = values + binds;
    return text;
}

} // namespace ProductPriceList
