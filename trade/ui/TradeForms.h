#pragma once

// Registers the bill windows of purchase and sales under their main-menu items, which also
// makes them the windows the drill-down opens for their header tables.
void RegisterTradeForms();
