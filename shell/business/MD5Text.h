#pragma once

#include <QString>

// The MD5 digest (RFC 1321) of the text's bytes in the Chinese code page (GBK), as 32 upper-case
// hexadecimal digits. Mode "Q" encloses them in single quotes (a SQL literal); any other mode
// gives the bare digits. Server logins whose name contains "MD5" send their password this way.
QString MD5Text(const QString& text, const QString& mode = QStringLiteral("N"));
