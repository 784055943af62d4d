#pragma once

#include <QString>

// The embedded default account set: when the registry lists no account set, a demo account set
// "演示帐套" is built as an embedded file ("data/demo.mdb" in the program folder) and registered
// as the default, so a first start lands on the login window with something to explore.
//
// Called once at start-up before the login; opens and closes its own registry connection.
// Returns false (and the reason in error) when the registry or the set could not be built; the
// program then starts with an empty list as before.
bool EnsureDefaultAccountSet(QString* error = nullptr);

// The name the embedded default is registered under.
QString defaultAccountSetName();
