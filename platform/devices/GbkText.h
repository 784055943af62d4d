#pragma once

#include <QByteArray>
#include <QString>

// Text for receipt printers and other devices that speak the GBK code page. Widths are counted
// in bytes of that code: a Latin letter or digit one column, a Chinese character two.
namespace GbkText {
QByteArray encode(const QString& text);
int width(const QString& text);
// Text + blanks cut to its first width columns. A character that would be split at the edge is
// left out and a blank fills its place, so the result is always exactly width columns.
QString padRight(const QString& text, int width);
// Blanks + text cut to its last width columns, with the same rule at the left edge.
QString padLeft(const QString& text, int width);
} // namespace GbkText
