#pragma once

#include <QChar>
#include <QString>

class Dataset;

// Pinyin short codes ("简拼"): the upper-case initial of each Chinese character of a name, so
// users find rows by typing a few Latin letters. Characters are placed by their GB2312/GBK code:
// level-1 characters by code range, level-2 characters by table, everything else through the
// users' table GG_HZ (HZ the character, SZM its initial) of the open account set.

// The initial of one character (a QString so a character outside the BMP fits), a blank for the
// few radicals without a reading, or a null QChar when there is none. Looks up GG_HZ on the
// data module's shared query when the built-in tables have no answer; database errors reach the
// caller.
QChar PinyinInitial(const QString& character);

// The short code of text: ASCII characters copied unchanged, every other character replaced by
// its initial (dropped when it has none). "1.56折射率" gives "1.56ZSL".
QString PinyinInitials(const QString& text);

// The initial of a GB2312/GBK code (lead byte << 8 | trail byte) from the built-in tables only:
// a null QChar when the tables do not cover it.
QChar PinyinInitialOfCode(quint16 code);

// The GBK code of a character (0 for ASCII or a character GBK lacks).
quint16 GbkCode(QChar ch);

// After "您确信要重新生成简拼吗？" sets targetField to the short code of sourceField on every row
// the batch-updated query holds (from the last to the first) and saves them in one transaction.
// Reports success or the failure with its reason; true when saved.
bool RegenerateShortCodes(const QString& sourceField, const QString& targetField, Dataset& query);

// The same with the text of field1 followed by field2 (products: MC and SX03).
bool RegenerateShortCodesFromTwo(const QString& field1, const QString& field2,
                                 const QString& targetField, Dataset& dataSet);
