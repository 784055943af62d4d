#pragma once

// The modal bill dialog lives beside the bill window it wraps.
#include "trade/ui/BillDialog.h"
