/*
 * Finds attribute labels through one table of pointers to the global texts, so a label assigned
 * later shows at the next call.
 */
#include "shell/datamodule/AttributeCaptions.h"

#include "shell/datamodule/DMForm.h"

namespace {
const QString* const kLabels[] = {&AttrLabel1, &AttrLabel2, &AttrLabel3,
                                  &AttrLabel4, &AttrLabel5, &AttrLabel6};
}

QString attributeCaption(const QString& fieldName) {
    // A null label comes back as empty but not null, since null means that the field is no
    // attribute.
    for (int i = 0; i < 6; ++i)
        if (fieldName.compare(QStringLiteral("SX0%1").arg(i + 1), Qt::CaseInsensitive) == 0)
            return kLabels[i]->isNull() ? QStringLiteral("") : *kLabels[i];
    return QString();
}

QString attributeTitle(int n) {
    const QString label = n >= 1 && n <= 6 ? *kLabels[n - 1] : QString();
    return label.isEmpty() ? QStringLiteral("属性%1").arg(n) : label;
}
