#pragma once

// Registers the master-data windows under their main-menu items (their items become enabled)
// and the pick-list windows of the data module's choosers.
void RegisterMasterDataForms();
