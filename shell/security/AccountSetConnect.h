#pragma once

#include "platform/db/Connection.h"
#include "shell/accountsets/AccountSetRegistry.h"

#include <QString>
#include <functional>

// The connect step of the login and of the account switch: an account set of the registry is
// opened on a connection (normally FormDM->MainConnection). No window; the caller shows message.
namespace AccountSetConnect {

// Where the entry lives, as the login reaches it: the completed embedded file, or the server
// (its name resolved through the server-address service, "host,port" split), the database, the
// login and the password read back from its encrypted form (as its MD5 digest when the login
// name contains "MD5"). False when the step stops: message holds the reason, or is empty when
// the server-address service gave no answer (the caller stops silently).
bool connectionParams(const AccountSetEntry& entry, ConnectionParams* params, QString* message);

// Closes target, then opens it on the entry. Sets AccountSetName, AccountSetType, DBType and
// DBFileName of the login state. False with message (empty: stop silently) on failure. The
// entry is first reached by probe, so a server that is slow to answer never blocks the caller's
// events.
bool connect(Connection& target, const AccountSetEntry& entry, QString* message);

// Puts right a server set that an interrupted maintenance step left without its name (a restore
// cut short between its renames); true when it renamed. Filled at start-up by the maintenance
// windows; connect() calls it once when the server says the set's database does not exist.
inline std::function<bool(const ConnectionParams&)> repairMissingServerSet;

// Opens and closes a connection of its own on a worker thread, while the calling thread's
// events go on without user input: timers tick and windows repaint, clicks wait. A Qt SQL
// connection belongs to the thread that opened it, so the caller opens its own afterwards.
// False with the driver's text when the connection failed within the time-out.
bool probe(const ConnectionParams& params, QString* error);

// The password a server login sends: MD5Text of the plain password when the login name in upper
// case contains "MD5", else the password itself. storedPass is GG_ZT.UserPass as stored.
QString serverPassword(const QString& userId, const QString& storedPass);
// The same from the plain password.
QString serverPasswordOf(const QString& userId, const QString& plain);

// "host", "host,port", "host:port", "[v6]" or "[v6],port" into host and port (port left as it
// was when none).
void splitServer(const QString& server, QString* host, int* port);

} // namespace AccountSetConnect
