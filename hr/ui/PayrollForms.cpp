#include "hr/ui/HrForms.h"

void RegisterPayrollForms() {}
