#pragma once

// Registers the ledger's windows under their menu items: the voucher entry window (also the
// voucher's drill-down kind), the voucher list, the opening account balances, the carry-forward
// dialog, the general and detail ledgers, the account balance table and the trial balance; and
// the template manager the entry window's template tree opens.
void RegisterLedgerForms();
