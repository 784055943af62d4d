#include "hr/ui/HrForms.h"

void RegisterAttendanceForms() {}
