#pragma once

// Registers the ledger's windows: the voucher entry window under its menu item and drill-down
// kind, the voucher list under its menu item, and the template manager the entry window's
// template tree opens.
void RegisterLedgerForms();
