/*
 * Checks and stores a workstation's counter settings. check compares each listed value with what
 * is offered and stops at the first that does not fit; for a drawer driven by a command it hands
 * over to checkDrawerProgram, which looks for the program on disk. An empty string means
 * acceptable throughout. write saves what it is given without calling check, so a caller that
 * wants only valid values has to check first.
 */
#include "posapp/PosSettings.h"

#include "platform/core/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QStandardPaths>

namespace PosSettings {

namespace {

// With this port the drawer text QXSTR is read as a command line of the workstation's own, not as
// one of the fixed drawer commands.
const QString kPortCommand = QStringLiteral("指令");

QString notOffered(const QString& label, const QString& value) {
    return QLatin1Char('[') + label + QStringLiteral("]的值[") + value +
           QStringLiteral("]不在可选范围内！");
}

} // namespace

QStringList installedInputMethods() {
    QStringList names;
    const QDir folder(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                      QStringLiteral("/platforminputcontexts"));
    for (const QFileInfo& file : folder.entryInfoList({QStringLiteral("*.so")}, QDir::Files)) {
        // The plug-in's file name is cut down to the bare method name:
        // libfcitx5platforminputcontextplugin.so becomes fcitx5. A name with nothing left after
        // the cuts is skipped.
        QString name = file.completeBaseName();
        if (name.startsWith(QLatin1String("lib")))
            name.remove(0, 3);
        name.remove(QStringLiteral("platforminputcontextplugin"));
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

QString checkDrawerProgram(const QString& commandLine) {
    // splitCommand honours double quotes, so a quoted program path with spaces stays one argument.
    // Only the first argument is examined; the rest are not checked.
    const QStringList args = QProcess::splitCommand(commandLine);
    if (args.isEmpty())
        return QStringLiteral("请先填写[控 制 符(指令)]！");
    const QString program = args.first();
    QString found = program;
    // A bare name is searched for on the PATH, and the result is empty when it is not found. A
    // name with a slash is taken as a path as it stands.
    if (!program.contains(QLatin1Char('/')))
        found = QStandardPaths::findExecutable(program);
    const QFileInfo file(found);
    if (found.isEmpty() || !file.exists())
        return QStringLiteral("钱箱指令的程序[") + program + QStringLiteral("]不存在！");
    // Directories usually carry the execute permission too, so isExecutable alone would accept
    // one; isFile rules that out.
    if (!file.isFile() || !file.isExecutable())
        return QStringLiteral("钱箱指令的程序[") + program + QStringLiteral("]不能执行！");
    return {};
}

QString check(const WorkstationOptions& v, const QStringList& inputMethods,
              const QStringList& settlementCodes) {
    // The row order decides which message the user sees when several values are wrong. The value
    // members are references into v, so the table must not outlive this call.
    const struct {
        const char* label;
        const QString& value;
        QStringList offered;
    } lists[] = {
        {"汉字输入法", v.SRF, inputMethods},
        {"结算方式", v.JSFS, settlementCodes},
        {"弹出方式(端口)", v.QXFS, WorkstationOptions::DrawerPorts()},
        {"波特率", v.QXBTL, WorkstationOptions::DrawerBaudRates()},
        {"顾显型号", v.GXType,
         WorkstationOptions::DisplayModels() + QStringList{QStringLiteral("无顾显")}},
        {"顾显端口", v.GXPort, WorkstationOptions::DisplayPorts()},
        {"读写器型号", v.CardType, WorkstationOptions::CardReaderModels()},
        {"读写器端口", v.CardPort, WorkstationOptions::CardReaderPorts()},
    };
    for (const auto& l : lists)
        if (!l.value.isEmpty() && !l.offered.contains(l.value))
            return notOffered(QString::fromUtf8(l.label), l.value);
    // The port has already passed its own list above. From here QXSTR is judged by its program
    // only, so the fixed drawer commands do not apply, and an empty text is refused although other
    // settings may be empty.
    if (v.QXFS == kPortCommand)
        return checkDrawerProgram(v.QXSTR);
    if (!v.QXSTR.isEmpty() && !WorkstationOptions::DrawerCommands().contains(v.QXSTR))
        return notOffered(QStringLiteral("控 制 符(指令)"), v.QXSTR);
    return {};
}

void write(IniFile& ini, const WorkstationOptions& v) {
    const QString pub = QStringLiteral("Public");
    const struct {
        const char* key;
        const QString& value;
    } texts[] = {{"SRF", v.SRF},           {"QXFS", v.QXFS},         {"QXBTL", v.QXBTL},
                 {"QXSTR", v.QXSTR},       {"GXType", v.GXType},     {"GXPort", v.GXPort},
                 {"CardType", v.CardType}, {"CardPort", v.CardPort}, {"JSFS", v.JSFS}};
    for (const auto& t : texts)
        ini.writeString(pub, QString::fromLatin1(t.key), t.value);
    const QString pos = QStringLiteral("POS");
    const struct {
        const char* key;
        bool value;
    } switches[] = {{"DH", v.DH}, {"QX", v.QX}, {"DY", v.DY}, {"LJ", v.LJ}, {"BX", v.BX}};
    for (const auto& s : switches)
        ini.writeBool(pos, QString::fromLatin1(s.key), s.value);
}

} // namespace PosSettings
