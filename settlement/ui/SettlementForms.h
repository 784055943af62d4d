#pragma once

// Registers the settlement windows under their menu items (JS_SKD, JS_FKD, ZT_WLYE, JS_HXD,
// JS_SRD, JS_ZCD, JS_FSD, JS_TXD, JS_ZZD) and the transfer bill among the modal bills.
void RegisterSettlementForms();
