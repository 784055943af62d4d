#pragma once

// Registers the optometry, job-list, reminder, SMS and label windows with the form registry.
void RegisterOptometryForms();
