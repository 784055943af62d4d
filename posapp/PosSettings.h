#pragma once

#include "shell/datamodule/SystemOptions.h"

#include <QString>
#include <QStringList>

class IniFile;

// The counter settings of the parameters dialog: what it shows, what it refuses and what it
// writes to Default.ini.
namespace PosSettings {

// The input methods installed for the programs (the platform's input-context plug-ins).
QStringList installedInputMethods();

// The first setting that is not acceptable, as the message to show; "" when every one is. Each
// value must be empty or one of its list; the drawer command is one of the seven items, or, for
// the port "指令", a program that exists and may be run.
QString check(const WorkstationOptions& values, const QStringList& inputMethods,
              const QStringList& settlementCodes);
// The drawer's own command line: its program must exist and be executable ("" when it is).
QString checkDrawerProgram(const QString& commandLine);

// [Public] SRF, QXFS, QXBTL, QXSTR, GXType, GXPort, CardType, CardPort, JSFS, then [POS] DH, QX,
// DY, LJ, BX, in this order.
void write(IniFile& ini, const WorkstationOptions& values);

} // namespace PosSettings
