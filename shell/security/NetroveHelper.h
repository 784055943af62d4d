#pragma once

#include <QString>

// Server names of server account sets may be accounts of the server-address web service, which
// answers the current internet address of a registered server.

// Trims and lower-cases serverName in place. A name containing ".org" or ".top" is asked of the
// service (without its ",port" suffix); an acceptable answer replaces the name, the suffix kept.
// Returns true when the service was needed and gave no usable answer (the caller gives up).
bool ResolveServerAddress(QString& serverName);

// True for a host name, an IPv4 or an IPv6 address, optionally followed by ",port".
bool IsServerAddress(const QString& text);

// The service's base address (a setting of the build; empty means no service) and the time the
// request may take. Tests point it at a local server.
QString ServerAddressServiceUrl();
void SetServerAddressServiceUrl(const QString& baseUrl);
int ServerAddressTimeoutMs();
void SetServerAddressTimeoutMs(int ms);
