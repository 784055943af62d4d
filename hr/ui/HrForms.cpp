/*
 * Runs the asset, payroll and attendance registrations one after the other.
 */
#include "hr/ui/HrForms.h"

void RegisterHrForms() {
    RegisterAssetForms();
    RegisterPayrollForms();
    RegisterAttendanceForms();
}
