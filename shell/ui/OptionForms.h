#pragma once

// Registers the options windows with the FormRegistry: the account-set options (XT_Option) and
// the head-office connection settings (ZT_JK_Database), which the data interface and the
// front-desk upload window open from their own buttons.
void RegisterOptionForms();
