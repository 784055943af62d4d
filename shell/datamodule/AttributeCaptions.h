#pragma once

#include <QString>

// The captions of the six product attributes: SX01..SX06 are named by AttrLabel1..AttrLabel6.
// A null text for any other field.
QString attributeCaption(const QString& fieldName);
