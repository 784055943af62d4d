#pragma once

// Registers the ledger's windows under their menu items: the voucher entry window (also the
// voucher's drill-down kind), the general and detail ledgers, the account balance table and the
// trial balance.
void RegisterLedgerForms();
