#pragma once

// Registers the member, card, top-up, points, coupon and shift windows under their main-menu
// items, and the member-card dialog behind the data module's card input (replacing the typed
// stand-in).
void RegisterMemberForms();
