#pragma once

class QLineEdit;
class QWidget;

// The partner and product boxes of the query windows: a typed text is looked up (bound, never
// written into the statement), several matches are offered for a pick, the code goes into the
// box and the name into its label. False when nothing matched (after the warning; both cleared).
namespace LookupBoxes {

enum class PartnerSearch {
    CodeOrShortCode, // the code exactly or the text in the pinyin short code
    WithPhones,      // also the telephone or mobile number; enabled partners only
};

// fromUser: the operator left the box (the wider search runs; else the code alone).
bool LookUpPartner(QWidget* owner, QLineEdit* code, QLineEdit* name, PartnerSearch search,
                   bool fromUser);
// The partner pick-list of a kind ("GHS", "KH"); true when chosen.
bool ChoosePartner(QLineEdit* code, QLineEdit* name, const char* kind);
// The product by code, barcode, short code or name (the code alone unless fromUser); the label
// gets the name and the attributes.
bool LookUpProduct(QWidget* owner, QLineEdit* code, QLineEdit* name, bool fromUser);

} // namespace LookupBoxes
