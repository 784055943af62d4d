/*
 * Hands out the installed notice or a built-in one whose send does nothing, so callers need no
 * null check.
 */
#include "trade/document/SaleNotice.h"

namespace {

SaleNotice*& installed() {
    static SaleNotice* n = nullptr;
    return n;
}

} // namespace

void SaleNotice::SendSaleSMS(const Dataset&, const QString&, double, double) {}

SaleNotice& SaleNotice::instance() {
    static SaleNotice silent;
    return installed() ? *installed() : silent;
}

void SaleNotice::install(SaleNotice* notice) {
    installed() = notice;
}
