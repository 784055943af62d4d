/*
 * Has zint encode the text into a bitmap in memory, then paints that centred in the rectangle, or
 * a framed error message when encoding fails.
 */
#include "platform/print/BarcodePainter.h"

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <zint.h>

namespace {

// Case does not matter: "ean13" and "EAN13" both give BARCODE_EANX.
int symbologyOf(const QString& name) {
    const QString n = name.toUpper();
    if (n == QLatin1String("EAN13"))
        return BARCODE_EANX;
    if (n == QLatin1String("CODE39"))
        return BARCODE_CODE39;
    if (n == QLatin1String("QRCODE"))
        return BARCODE_QRCODE;
    return BARCODE_CODE128;
}

} // namespace

bool paintBarcode(QPainter& painter, const QRectF& rect, const QString& symbology,
                  const QString& data, bool showText) {
    // Empty data leaves the rectangle blank and counts as success.
    if (data.isEmpty())
        return true;
    zint_symbol* symbol = ZBarcode_Create();
    if (!symbol)
        return false;
    symbol->symbology = symbologyOf(symbology);
    symbol->show_hrt = showText ? 1 : 0;
    symbol->input_mode = UNICODE_MODE;
    symbol->scale = 2;
    // Held in a local so the bytes outlive the call; the length passed is in bytes, not
    // characters.
    const QByteArray utf8 = data.toUtf8();
    const int rc = ZBarcode_Encode_and_Buffer(
        symbol, reinterpret_cast<const unsigned char*>(utf8.constData()), int(utf8.size()), 0);
    // Codes below ZINT_ERROR are warnings, and their bitmap is still drawn.
    bool ok = rc < ZINT_ERROR && symbol->bitmap && symbol->bitmap_width > 0;
    if (ok) {
        // The bitmap is RGB, three bytes a pixel, rows without padding.
        const QImage image(symbol->bitmap, symbol->bitmap_width, symbol->bitmap_height,
                           symbol->bitmap_width * 3, QImage::Format_RGB888);
        // A 200 x 100 bitmap in a 100 x 100 rectangle becomes 100 x 50, placed 25 down.
        const QSizeF size = QSizeF(image.size()).scaled(rect.size(), Qt::KeepAspectRatio);
        const QRectF target(rect.x() + (rect.width() - size.width()) / 2,
                            rect.y() + (rect.height() - size.height()) / 2, size.width(),
                            size.height());
        painter.save();
        // Smoothing would blur the bar edges.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(target, image.copy());
        painter.restore();
    } else {
        painter.drawRect(rect);
        painter.drawText(rect, Qt::AlignCenter, QStringLiteral("条码错误"));
    }
    // Frees the bitmap the image points into, so it comes after drawing.
    ZBarcode_Delete(symbol);
    return ok;
}
