#pragma once

// Registers the permission editor (XT_QX) with the main window's FormRegistry.
void RegisterRightsForms();
