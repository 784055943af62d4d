/*
 * Encodes text for GBK devices and fits it to a fixed number of byte columns. Both pad functions
 * split the text into characters, add up charWidth, which measures through encode, and stop at the
 * first character that no longer fits.
 */
#include "platform/devices/GbkText.h"

#include <QStringEncoder>
#include <QStringList>

namespace {

QStringEncoder makeEncoder() {
    QStringEncoder gbk("GBK");
    // GB18030 extends GBK, so it can stand in when Qt offers no GBK codec.
    if (gbk.isValid())
        return gbk;
    return QStringEncoder("GB18030");
}

// Columns of one character (a surrogate pair counts as one).
int charWidth(const QString& ch) {
    if (ch.size() == 1 && ch.at(0).unicode() < 0x80)
        return 1;
    return int(GbkText::encode(ch).size());
}

// The text split into characters, surrogate pairs kept together.
QStringList characters(const QString& text) {
    QStringList out;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size()) {
            out << text.mid(i, 2);
            ++i;
        } else {
            out << QString(text.at(i));
        }
    }
    return out;
}

} // namespace

QByteArray GbkText::encode(const QString& text) {
    QStringEncoder enc = makeEncoder();
    return enc.encode(text);
}

int GbkText::width(const QString& text) {
    int w = 0;
    for (const QString& ch : characters(text))
        w += charWidth(ch);
    return w;
}

QString GbkText::padRight(const QString& text, int width) {
    QString out;
    int used = 0;
    for (const QString& ch : characters(text)) {
        const int w = charWidth(ch);
        // Two Chinese characters at width 3: the first uses 2 columns, the second would make 4, so
        // it is dropped and one blank is added.
        if (used + w > width)
            break;
        out += ch;
        used += w;
    }
    return out + QString(width - used, QLatin1Char(' '));
}

QString GbkText::padLeft(const QString& text, int width) {
    const QStringList chars = characters(text);
    QString out;
    int used = 0;
    // Walking backwards keeps the end of the text: ABCD at width 2 gives CD.
    for (auto it = chars.crbegin(); it != chars.crend(); ++it) {
        const int w = charWidth(*it);
        if (used + w > width)
            break;
        out.prepend(*it);
        used += w;
    }
    return QString(width - used, QLatin1Char(' ')) + out;
}
