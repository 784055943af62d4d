#pragma once

// Registers the windows of this folder with the FormRegistry under their main-menu item codes.
// The program calls it (and the register routine of every other window library) before it
// creates the main window.
void RegisterShellForms();
