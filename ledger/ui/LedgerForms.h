#pragma once

// Registers the ledger's windows: the voucher entry window under its menu item and drill-down
// kind.
void RegisterLedgerForms();
