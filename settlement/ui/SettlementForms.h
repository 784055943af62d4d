#pragma once

// Registers the settlement windows under their menu items (JS_SKD, JS_FKD, ZT_WLYE).
void RegisterSettlementForms();
