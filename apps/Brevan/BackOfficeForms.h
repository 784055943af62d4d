#pragma once

// Registers every window the back-office program opens by its menu item or by name; the program
// and the smoke test of its windows both run this one list.
void RegisterBackOfficeForms();
