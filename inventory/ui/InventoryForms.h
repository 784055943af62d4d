#pragma once

// Registers the stock bill windows under their main-menu items, which also makes them the
// windows the drill-down opens for their header tables.
void RegisterInventoryForms();
