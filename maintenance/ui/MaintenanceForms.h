#pragma once

// Registers the maintenance dialogs under their menu items.
void RegisterMaintenanceForms();
