/*
 * Derives number formats for fields from the decimals stored in GG_TB_XS. The constructor opens
 * the table once on a borrowed query and each lookup filters those rows, so the query must not be
 * used for anything else until the destructor closes it.
 */
#include "shell/datamodule/NumberFormats.h"

#include "platform/db/Dataset.h"
#include "platform/db/DatasetFields.h"
#include "platform/db/SqlQuote.h"

NumberFormats::NumberFormats(Dataset& query) : query_(query) {
    query_.close();
    query_.setSql(QStringLiteral("select * from GG_TB_XS"));
    query_.open();
}

NumberFormats::~NumberFormats() {
    query_.close();
}

int NumberFormats::decimalsOf(const QString& fieldName) {
    // The commas on both sides keep P1 from matching ",P10,".
    const FilterScope scope(query_,
                            QStringLiteral("FW like ") +
                                sqlQuote(QStringLiteral("%,") + fieldName + QStringLiteral(",%")));
    return query_.isEmpty() ? -1 : query_.asInteger(QStringLiteral("XSW"));
}

// Three decimals give "0.000"; a negative count is treated as zero.
QString NumberFormats::formatText(int decimals) {
    return QStringLiteral("0.") + QString(qMax(0, decimals), QLatin1Char('0'));
}

QString NumberFormats::formatOf(const QString& fieldName) {
    const int decimals = decimalsOf(fieldName);
    return decimals < 0 ? QStringLiteral("0.00") : formatText(decimals);
}

void NumberFormats::applyTo(FieldDef& field, bool keepSize) {
    const int decimals = decimalsOf(field.name);
    QString format = QStringLiteral("0.00");
    // A field in no class keeps its size and only gets the default format.
    if (decimals >= 0) {
        if (!keepSize)
            field.size = decimals;
        format = formatText(decimals);
    }
    field.displayFormat = format;
    field.editFormat = format;
}
