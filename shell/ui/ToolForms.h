#pragma once

// Registers the announcement, reminder, system log and small tool windows under their menu items
// (and the product check under "SP_CheckError", for the product window).
void RegisterToolForms();
