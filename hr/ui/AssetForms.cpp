#include "hr/ui/HrForms.h"

void RegisterAssetForms() {}
