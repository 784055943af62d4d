/*
 * Loads and stores the settings of one workstation through an ini file, and those of the account
 * set through six datasets on one connection. For the workstation, read builds a value object,
 * write puts it back, and static lists supply the choices offered. For the account set, the
 * constructor fixes the rows, open must run before there is anything to edit, edits collect in the
 * datasets, and save applies them in one transaction. The remaining static helpers hold no state:
 * they convert, check or look up single values.
 */
#include "shell/datamodule/SystemOptions.h"

#include "platform/core/IniFile.h"
#include "platform/db/TransactionScope.h"
#include "shell/datamodule/DMForm.h"

namespace {

const QString kPublic = QStringLiteral("Public");
const QString kPos = QStringLiteral("POS");

// The grids keep the rows they were given.
void fixRows(Dataset& d) {
    // Answering false refuses the operation, so the rows stay those of the query while their
    // fields can still be edited.
    d.beforeInsert = [](Dataset&) { return false; };
    d.beforeDelete = [](Dataset&) { return false; };
}

// Both ends are included: numbered("COM", 1, 6) gives COM1 to COM6, and a from above to gives an
// empty list.
QStringList numbered(const char* prefix, int from, int to) {
    QStringList items;
    for (int i = from; i <= to; ++i)
        items << QLatin1String(prefix) + QString::number(i);
    return items;
}

} // namespace

const QStringList& WorkstationOptions::DrawerPorts() {
    // Built on the first call and kept, so the returned reference stays valid for later callers.
    static const QStringList items = QStringList{"LPT1", "LPT2", "LPT3"} + numbered("COM", 1, 6) +
                                     numbered("USB", 1, 3) +
                                     QStringList{QStringLiteral("指令"), QStringLiteral("驱动")};
    return items;
}

const QStringList& WorkstationOptions::DrawerBaudRates() {
    static const QStringList items = {"1800", "4800", "9600", "19200"};
    return items;
}

const QStringList& WorkstationOptions::DrawerCommands() {
    static const QStringList items = {"01:chr(27)+'p'+chr(7)",
                                      "02:Chr(27)+'p'+Chr(0)+Chr(17)+Chr(8)",
                                      "03:Chr(27)+'p'+Chr(0)+Chr(5)+Chr(255)",
                                      "04:Chr(27)+'p'+Chr(0)+Chr(50)+Chr(200)",
                                      "05:Chr(27)+'p'+Chr(0)+Chr(60)+Chr(255)",
                                      "06:Chr(27)+'p'+Chr(0)+Chr(60)+Chr(240)",
                                      "07:Chr(27)+'p'+Chr(0)+Chr(100)+Chr(150)"};
    return items;
}

const QStringList& WorkstationOptions::DisplayModels() {
    static const QStringList items = {"HK-VC110", "VT-LED8CV", "DIY PD-LED8", "LANPOS IC-851"};
    return items;
}

const QStringList& WorkstationOptions::DisplayPorts() {
    static const QStringList items = numbered("COM", 1, 8);
    return items;
}

const QStringList& WorkstationOptions::CardReaderModels() {
    static const QStringList items = {"HCE300",   "YLE300",   "YLE4442", "JBC2900",
                                      "DKQ-116D", "DKQ-A16D", "URF-R330"};
    return items;
}

const QStringList& WorkstationOptions::CardReaderPorts() {
    static const QStringList items = numbered("COM", 1, 8) << QStringLiteral("USB");
    return items;
}

WorkstationOptions WorkstationOptions::read(const IniFile* ini) {
    WorkstationOptions o;
    // These nine values are copied from variables outside the struct and are not read from ini,
    // although write stores them there.
    o.SRF = InputMethod;
    o.JSFS = DefaultSettlementMethod;
    o.QXFS = DrawerPort;
    o.QXBTL = DrawerBaudRate;
    o.QXSTR = DrawerCommand;
    o.GXType = CustomerDisplayType;
    o.GXPort = CustomerDisplayPort;
    o.CardType = CardReaderType;
    o.CardPort = CardReaderPort;
    o.CodeBarStorage = QStringLiteral("DB_Codebar.mdb");
    // Without a file the result is still complete: the copied values, the default storage name and
    // the member initialisers.
    if (!ini)
        return o;
    o.CodeBarStorage = ini->readString(kPublic, QStringLiteral("CodeBarStorage"), o.CodeBarStorage);
    o.TC = ini->readInteger(kPublic, QStringLiteral("TC"), 0);
    o.JD = ini->readInteger(kPublic, QStringLiteral("JD"), 0);
    o.FS = ini->readInteger(kPublic, QStringLiteral("FS"), 0);
    // DH is the one flag that counts as on when its key is absent. These fallbacks match the
    // member initialisers, so a missing key and a missing file give the same setting.
    o.DH = ini->readBool(kPos, QStringLiteral("DH"), true);
    o.QX = ini->readBool(kPos, QStringLiteral("QX"), false);
    o.DY = ini->readBool(kPos, QStringLiteral("DY"), false);
    o.LJ = ini->readBool(kPos, QStringLiteral("LJ"), false);
    o.BX = ini->readBool(kPos, QStringLiteral("BX"), false);
    return o;
}

void WorkstationOptions::write(IniFile& ini) const {
    ini.writeInteger(kPublic, QStringLiteral("TC"), TC);
    ini.writeInteger(kPublic, QStringLiteral("JD"), JD);
    ini.writeInteger(kPublic, QStringLiteral("FS"), FS);
    // The references point at this object's own strings, so the table is valid only during this
    // call. A new text option needs a row here as well as a line in read.
    const struct {
        const char* key;
        const QString& value;
    } texts[] = {{"CodeBarStorage", CodeBarStorage},
                 {"SRF", SRF},
                 {"JSFS", JSFS},
                 {"QXFS", QXFS},
                 {"QXBTL", QXBTL},
                 {"QXSTR", QXSTR},
                 {"GXType", GXType},
                 {"GXPort", GXPort},
                 {"CardType", CardType},
                 {"CardPort", CardPort}};
    for (const auto& t : texts)
        ini.writeString(kPublic, QString::fromLatin1(t.key), t.value);
    ini.writeBool(kPos, QStringLiteral("DH"), DH);
    ini.writeBool(kPos, QStringLiteral("QX"), QX);
    ini.writeBool(kPos, QStringLiteral("DY"), DY);
    ini.writeBool(kPos, QStringLiteral("LJ"), LJ);
    ini.writeBool(kPos, QStringLiteral("BX"), BX);
}

SystemOptions::SystemOptions(Connection* conn)
    : SQL_XTBL(conn), SQL_XS(conn), SQL_KM(conn), SQL_ZD(conn), SQL_JSFS(conn), SQL_JGGZFS(conn),
      conn_(conn) {
    fixRows(SQL_XS);
    fixRows(SQL_KM);
    fixRows(SQL_ZD);
    // SQL_JSFS and SQL_JGGZFS get no such handlers; they are look-up lists that save does not
    // write.
    SQL_XTBL.beforeInsert = [](Dataset&) { return false; };
    SQL_XTBL.beforeDelete = [](Dataset&) { return false; };
}

// A query that throws leaves the later datasets unopened; hasPendingChanges and save allow for
// that by testing isOpen on each one.
void SystemOptions::open() {
    SQL_XTBL.open(QStringLiteral("select * from GG_XTBL "));
    SQL_XS.open(QStringLiteral("select * from GG_TB_XS order by XH"));
    SQL_KM.open(QStringLiteral("select * from GG_KM order by ID"));
    SQL_ZD.open(QStringLiteral("select * from GG_ZD order by XH"));
    SQL_JSFS.open(QStringLiteral("select * from BM_JSFS where QY_FLAG='T' order by BM"));
    SQL_JGGZFS.open(QStringLiteral("select * from GG_JGGZFS"));
}

bool SystemOptions::hasPendingChanges() const {
    // A row still being edited may not be among the pending changes yet, so any state other than
    // Browse counts as a change too.
    for (const Dataset* d : {&SQL_XS, &SQL_ZD, &SQL_KM, &SQL_XTBL})
        if (d->isOpen() && (d->hasPendingChanges() || d->state() != Dataset::Browse))
            return true;
    return false;
}

void SystemOptions::save() {
    Dataset* order[] = {&SQL_XS, &SQL_ZD, &SQL_KM, &SQL_XTBL};
    // Posting moves a row still in edit into the pending changes, where applyUpdates can find it.
    // It happens before the transaction begins, so a post that throws has written nothing to the
    // tables.
    for (Dataset* d : order)
        if (d->isOpen() && d->state() != Dataset::Browse)
            d->post();
    // An exception from applyUpdates skips the commit, so the four tables change together or not
    // at all.
    TransactionScope tx(*conn_);
    for (Dataset* d : order)
        if (d->isOpen())
            d->applyUpdates();
    tx.commit();
}

const QList<int>& SystemOptions::RecheckPeriods() {
    // The order matters: TickedPeriods and PeriodsText both walk this list, so it decides the
    // order of their results.
    static const QList<int> periods = {1, 7, 15, 30, 90, 180, 365};
    return periods;
}

QList<int> SystemOptions::TickedPeriods(const QString& stored) {
    // By whole items, so "15," never ticks 5 and "365," never ticks 65.
    const QStringList items = stored.split(QLatin1Char(','));
    QList<int> out;
    // Walking the offered periods rather than the stored items drops unknown values and
    // duplicates: "30,7,7,8," gives 7 and 30.
    for (int p : RecheckPeriods()) {
        const QString n = QString::number(p);
        // The bound leaves out the last piece, which is the empty text after the closing comma:
        // "7,30," splits into "7", "30" and "". The closing comma is therefore required; "7,30"
        // ticks only 7.
        for (qsizetype i = 0; i + 1 < items.size(); ++i)
            if (items.at(i).trimmed() == n) {
                out << p;
                break;
            }
    }
    return out;
}

QString SystemOptions::PeriodsText(const QList<int>& ticked) {
    QString out;
    // The ticked order does not matter: 30 and 7 give "7,30,". The comma after the last number is
    // what TickedPeriods relies on.
    for (int p : RecheckPeriods())
        if (ticked.contains(p))
            out += QString::number(p) + QLatin1Char(',');
    return out;
}

QList<SystemOptions::PartnerMatch> SystemOptions::FindPartners(Connection& conn,
                                                               const QString& text) {
    QList<PartnerMatch> out;
    // Without this check the contains pattern of an empty text would match every row that has a
    // JP.
    if (text.isEmpty())
        return out;
    Dataset q(&conn);
    // The typed text travels as parameters, in placeholder order: the exact BM first, then the
    // pattern for JP.
    q.open(QStringLiteral("select BM, MC from BM_WLDW where BM=? or %1 order by BM")
               .arg(Dialect::like(QStringLiteral("JP"))),
           {text, Dialect::likeValue(text, Dialect::Match::Contains)});
    for (q.first(); !q.eof(); q.next())
        out << PartnerMatch{q.asString(QStringLiteral("BM")), q.asString(QStringLiteral("MC"))};
    return out;
}

// Surrounding blanks are ignored: " 3 " stores 3, "2.5" is NotInteger and "5" is OutOfRange. On a
// refusal value is left untouched, and a number too large for int counts as NotInteger.
SystemOptions::DecimalsCheck SystemOptions::CheckDecimals(const QString& text, QVariant* value) {
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        *value = QVariant();
        return DecimalsCheck::Ok;
    }
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok)
        return DecimalsCheck::NotInteger;
    if (n < 0 || n > 4)
        return DecimalsCheck::OutOfRange;
    *value = n;
    return DecimalsCheck::Ok;
}

// The two-argument arg fills both places in one pass, so a typed "%1" is shown as it is and not
// taken as a marker.
QString SystemOptions::DecimalsMessage(DecimalsCheck check, const QString& text) {
    const QString caption = QStringLiteral("保留小数位位数");
    if (check == DecimalsCheck::NotInteger)
        return QStringLiteral("[%1]的值[%2]不是合法的整数！").arg(caption, text);
    if (check == DecimalsCheck::OutOfRange)
        return QStringLiteral("[%1]的值[%2]超出允许范围[0 - 4]！").arg(caption, text);
    return QString();
}

// Needs a current row that can be edited. Text leaves KD alone, number overwrites both KD and XSW,
// and any other LX changes nothing.
void SystemOptions::ApplyFieldType(Dataset& zd) {
    const QString kind = zd.asString(QStringLiteral("LX"));
    if (kind == QStringLiteral("字符型")) {
        zd.setValue(QStringLiteral("XSW"), QVariant());
    } else if (kind == QStringLiteral("数值型")) {
        zd.setValue(QStringLiteral("KD"), 12);
        zd.setValue(QStringLiteral("XSW"), 2);
    }
}
