#pragma once

#include "platform/core/IniFile.h"

#include <QString>
#include <QStringList>

// The editable contents of a receipt layout file: the port, the blank lines around the receipt
// (kept as typed), the automatic cut and the lines of the title, data and footer areas.
struct ReceiptLayout {
    QString port;
    QString blankBefore;
    QString blankAfter;
    bool autoCut = false;
    QStringList title;
    QStringList data;
    QStringList footer;

    // Missing values read as "LPT1", "0", "0", false and no lines.
    static ReceiptLayout load(const IniFile& file);
    // Rewrites [Public] (so a hand-written printer name is dropped) and the three areas.
    void save(IniFile& file) const;
    // The lines of an edited text: '' has none, a final line break adds no empty line.
    static QStringList linesOf(const QString& text);
};
