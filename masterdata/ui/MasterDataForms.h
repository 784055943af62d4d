#pragma once

// Registers the master-data windows under their main-menu items (their items become enabled).
void RegisterMasterDataForms();
