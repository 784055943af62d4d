#pragma once

// Registers the windows of fixed assets, payroll and attendance with the form registry.
void RegisterHrForms();

void RegisterAssetForms();
void RegisterPayrollForms();
void RegisterAttendanceForms();
