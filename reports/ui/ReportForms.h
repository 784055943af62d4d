#pragma once

// Registers the report windows under their menu items.
void RegisterReportForms();
