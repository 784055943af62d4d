#pragma once

#include <QString>

// The captions of the six product attributes: SX01..SX06 are named by AttrLabel1..AttrLabel6.
// A null text for any other field.
QString attributeCaption(const QString& fieldName);
// What shows above attribute n (1..6): its caption, or "属性n" when the account set names none.
QString attributeTitle(int n);
