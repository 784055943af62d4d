#pragma once

// Registers the counter windows (sale, receipt, unpacking, return) with the form registry.
void RegisterCounterForms();
