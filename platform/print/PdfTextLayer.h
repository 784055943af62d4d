#pragma once

#include <QByteArray>
#include <QString>

// A PDF's text layer as a reader searches it. Qt's PDF writer names each glyph by the lowest
// code the font maps to it, and the CJK faces map radicals and rare characters to the glyphs of
// common ones (⽇ and 日, ⻔ and 门, ⼾ and 户, 㬵 and 胶): the page shows 日期 while a search
// for "日期" finds nothing. Mending names every such glyph by the character a Simplified Chinese
// text prints with it: a GB2312 character first, then a unified ideograph.
namespace PdfTextLayer {

// The code a reader searches for the glyph that font (a PDF base font name such as
// "NotoSansCJKsc-Regular") draws for code; the code itself when no better one shares the glyph.
// A font that cannot be found on this system takes the compatibility decomposition of a
// Kangxi radical.
char32_t searchedCode(const QString& baseFont, char32_t code);

// The PDF with every ToUnicode map mended; the objects keep their order and the
// cross-reference table follows their new offsets. A file that needs nothing, or that is not
// laid out as Qt's writer lays it out (one cross-reference section, uncompressed maps), comes
// back unchanged.
QByteArray mended(const QByteArray& pdf);

// Mends a written PDF file in place, replacing it whole; false when it could not be read or
// written (the file then stays as it was).
bool mendFile(const QString& fileName);

} // namespace PdfTextLayer
