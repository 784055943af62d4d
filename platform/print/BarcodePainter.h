#pragma once

#include <QString>

class QPainter;
class QRectF;

// Draws a barcode of data into rect with zint. An unknown symbology draws Code 128; data the
// symbology cannot encode draws a frame with "条码错误" so the fault shows on paper.
// Returns false when the data could not be encoded.
bool paintBarcode(QPainter& painter, const QRectF& rect, const QString& symbology,
                  const QString& data, bool showText);
