/*
 * Builds short codes from the pinyin initials of Chinese text and can rewrite such a code in every
 * record of a dataset. PinyinInitials splits the text into characters, and PinyinInitial finds the
 * letter of each through its GBK code: GB2312 characters come from built-in ranges and tables,
 * others first from the users' table GG_HZ. The regenerate functions share one routine that walks
 * the dataset and saves the result in a transaction.
 */
#include "shell/business/Pinyin.h"

#include "shell/business/PinyinTable.h"
#include "shell/datamodule/DMForm.h"

#include "platform/ui/Prompt.h"

#include <array>
#include <functional>
#include <iconv.h>
#include <vector>

namespace {

// Both ends belong to the range.
struct Range {
    char letter;
    quint16 from;
    quint16 to;
};

// GB2312 level-1 characters are ordered by pinyin: each initial covers one code range.
constexpr std::array<Range, 23> kLevel1 = {{
    {'A', 0xB0A1, 0xB0C4}, {'B', 0xB0C5, 0xB2C0}, {'C', 0xB2C1, 0xB4ED}, {'D', 0xB4EE, 0xB6E9},
    {'E', 0xB6EA, 0xB7A1}, {'F', 0xB7A2, 0xB8C0}, {'G', 0xB8C1, 0xB9FD}, {'H', 0xB9FE, 0xBBF6},
    {'J', 0xBBF7, 0xBFA5}, {'K', 0xBFA6, 0xC0AB}, {'L', 0xC0AC, 0xC2E7}, {'M', 0xC2E8, 0xC4C2},
    {'N', 0xC4C3, 0xC5B5}, {'O', 0xC5B6, 0xC5BD}, {'P', 0xC5BE, 0xC6D9}, {'Q', 0xC6DA, 0xC8BA},
    {'R', 0xC8BB, 0xC8F5}, {'S', 0xC8F6, 0xCBF9}, {'T', 0xCBFA, 0xCDD9}, {'W', 0xCDDA, 0xCEF3},
    {'X', 0xCEF4, 0xD1B8}, {'Y', 0xD1B9, 0xD4D0}, {'Z', 0xD4D1, 0xD7FE},
}};

// 参 reads cān but is filed among the S readings (shēn).
constexpr quint16 kShen = 0xB2CE;

// Compares plain numbers, so 0xB140 would also count as B although its trail byte is outside
// GB2312. Callers check the trail byte first.
QChar level1Letter(quint16 code) {
    for (const Range& r : kLevel1)
        if (code >= r.from && code <= r.to)
            return QChar::fromLatin1(r.letter);
    return QChar();
}

// The GBK code of every BMP character, built once from glibc's converter.
const std::vector<quint16>& gbkTable() {
    static const std::vector<quint16> table = [] {
        std::vector<quint16> t(0x10000, 0);
        iconv_t cd = iconv_open("UTF-16LE", "GBK");
        // Without the converter the table stays all zero, and letters can then come only from the
        // users' table.
        if (cd == iconv_t(-1))
            return t;
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                if (trail == 0x7F)
                    continue;
                char in[2] = {char(lead), char(trail)};
                char out[8];
                char* pin = in;
                char* pout = out;
                size_t inLeft = 2, outLeft = sizeof out;
                // Resets the converter, so that a failed pair leaves no state behind for the next
                // one.
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
                // Only a result of one UTF-16 unit is kept: 2 of the 8 output bytes used leave 6.
                if (iconv(cd, &pin, &inLeft, &pout, &outLeft) == size_t(-1) || outLeft != 6)
                    continue;
                const quint16 u = quint16(quint8(out[0]) | (quint8(out[1]) << 8));
                // Codes are tried in rising order, so a character with several codes keeps the
                // lowest. 0 means that it has none.
                if (t[u] == 0)
                    t[u] = quint16(lead << 8 | trail);
            }
        }
        iconv_close(cd);
        return t;
    }();
    return table;
}

// The users' own initial of a character, null when GG_HZ has no row or an empty SZM.
QChar userInitial(const QString& character) {
    // Without an open main connection the character just has no initial of its own. Otherwise each
    // call runs one query.
    if (!FormDM || !FormDM->MainConnection.isOpen())
        return QChar();
    const QString szm = FormDM->MainConnection
                            .scalar(QStringLiteral("select SZM from GG_HZ where HZ=?"), {character})
                            .toString();
    return szm.isEmpty() ? QChar() : szm.at(0);
}

bool regenerate(Dataset& query, const QString& targetField,
                const std::function<QString()>& sourceText) {
    Prompt& prompt = Prompt::instance();
    // Nothing is changed unless the user presses Yes, and No is the default button.
    if (prompt.message(nullptr, QStringLiteral("您确信要重新生成简拼吗？"), QStringLiteral("提示"),
                       MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
        return false;
    try {
        // Ends with the try block, before the success or failure message is shown.
        const ControlsDisabled walk(query);
        for (int recNo = query.recordCount(); recNo >= 1; --recNo) {
            query.setRecNo(recNo);
            query.edit();
            // sourceText reads the record the dataset stands on, so setRecNo has to come first.
            query.setValue(targetField, PinyinInitials(sourceText()));
            query.post();
        }
        Connection* conn = query.connection();
        // All records are saved together: an error while applying rolls back the transaction and
        // goes on to the handler below, which shows the reason.
        conn->begin();
        try {
            query.applyUpdates();
            conn->commit();
        } catch (...) {
            conn->rollback();
            throw;
        }
    } catch (const std::exception& e) {
        const QString reason = dynamic_cast<const DbError*>(&e)
                                   ? static_cast<const DbError&>(e).text()
                                   : QString::fromLocal8Bit(e.what());
        prompt.message(nullptr, QStringLiteral("生成简拼失败！原因：") + reason,
                       QStringLiteral("提示："), MB::OK | MB::ICONWARNING);
        return false;
    }
    prompt.message(nullptr, QStringLiteral("生成简拼成功！"), QStringLiteral("提示："), MB::OK);
    return true;
}

} // namespace

quint16 GbkCode(QChar ch) {
    // The table holds two-byte codes only, so ASCII has no entry there.
    if (ch.unicode() < 0x80)
        return 0;
    return gbkTable()[ch.unicode()];
}

QChar PinyinInitialOfCode(quint16 code) {
    const int lead = code >> 8;
    const int trail = code & 0xFF;
    const bool gb2312Trail = trail >= 0xA1 && trail <= 0xFE;
    if (lead >= 0xB0 && lead <= 0xD7) {
        // kShen lies in the C range (0xB2C1 to 0xB4ED), so it must be caught before the range
        // look-up.
        if (gb2312Trail)
            return code == kShen ? QChar(u'S') : level1Letter(code);
        // A GBK character under a level-1 lead byte: the row's letter when the row has only one.
        const QChar first = level1Letter(quint16(lead << 8 | 0xA1));
        // Row 0xB1 has B at both ends and gives B; row 0xB0 starts with A and ends with B, so it
        // gives none.
        return first == level1Letter(quint16(lead << 8 | 0xFE)) ? first : QChar();
    }
    // Level-2 characters are not in pinyin order, so each has its own letter in the table. Trail
    // bytes 0xA1 to 0xFE give indexes 0 to 93.
    if (lead >= kPinyinLevel2FirstLead && lead < kPinyinLevel2FirstLead + kPinyinLevel2RowCount &&
        gb2312Trail)
        return QChar::fromLatin1(kPinyinLevel2Rows[lead - kPinyinLevel2FirstLead][trail - 0xA1]);
    return QChar();
}

QChar PinyinInitial(const QString& character) {
    if (character.isEmpty())
        return QChar();
    // A surrogate pair has two units and no entry in the table; its code 0 sends it to the users'
    // table.
    const quint16 code = character.size() == 1 ? GbkCode(character.at(0)) : 0;
    const int lead = code >> 8;
    const int trail = code & 0xFF;
    const bool inGb2312 = lead >= 0xB0 && lead <= 0xF7 && trail >= 0xA1 && trail <= 0xFE;
    // For these characters the users' table is not asked, which also saves a query for each.
    if (inGb2312)
        return PinyinInitialOfCode(code);
    // Symbols, user areas, GBK and other characters: the users' table first.
    const QChar own = userInitial(character);
    if (!own.isNull())
        return own;
    return code ? PinyinInitialOfCode(code) : QChar();
}

// ASCII is kept as it is and a character without an initial is left out: "中国-1" (codes 0xD6D0 and
// 0xB9FA) gives "ZG-1".
QString PinyinInitials(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() < 0x80) {
            out += c;
            continue;
        }
        QString character(c);
        // Takes both halves of a pair as one character and steps over the second, which would
        // otherwise be looked up alone.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            character += text.at(++i);
        const QChar initial = PinyinInitial(character);
        if (!initial.isNull())
            out += initial;
    }
    return out;
}

bool RegenerateShortCodes(const QString& sourceField, const QString& targetField, Dataset& query) {
    // The lambda is called once for each record and reads the field at the dataset's position at
    // that moment.
    return regenerate(query, targetField, [&] { return query.asString(sourceField); });
}

bool RegenerateShortCodesFromTwo(const QString& field1, const QString& field2,
                                 const QString& targetField, Dataset& dataSet) {
    // The two texts are joined without a separator, so the initials of field2 follow those of
    // field1 directly.
    return regenerate(dataSet, targetField,
                      [&] { return dataSet.asString(field1) + dataSet.asString(field2); });
}
