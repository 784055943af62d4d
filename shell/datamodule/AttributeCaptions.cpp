#include "shell/datamodule/AttributeCaptions.h"

#include "shell/datamodule/DMForm.h"

QString attributeCaption(const QString& fieldName) {
    const QString* labels[] = {&AttrLabel1, &AttrLabel2, &AttrLabel3,
                               &AttrLabel4, &AttrLabel5, &AttrLabel6};
    for (int i = 0; i < 6; ++i)
        if (fieldName.compare(QStringLiteral("SX0%1").arg(i + 1), Qt::CaseInsensitive) == 0)
            return labels[i]->isNull() ? QStringLiteral("") : *labels[i];
    return QString();
}
