/*
 * Supplies shared helpers for the shell: message boxes and input checks, store and price lookups,
 * the fixed lists of price and pay kinds, outside programs with the fingerprint exchange, and
 * unpacking of resources and archives. Lookups run on the main connection of TFormDM; values are
 * bound, while a caller's column name enters the statement text only after a check. Both
 * fingerprint routines pass data through one exchange file with a program run in between, so their
 * calls must not overlap. Failures are reported differently by section: input checks warn, a
 * rejected column name or an unreadable exchange file throws DbError, and the unpacking routines
 * turn exceptions into false.
 */
#include "shell/business/BLL_2.h"

#include "platform/core/ProgramFolder.h"
#include "platform/db/SqlQuote.h"
#include "platform/ui/Prompt.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QSqlRecord>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>
#include <zip.h>

namespace {
const QString& kWarnCaption = PromptCaption::kTip;

void warn(QWidget* handle, const QString& text) {
    Prompt::instance().message(handle, text, kWarnCaption, MB::OK | MB::ICONWARNING);
}
} // namespace

int MsgBox(QWidget* handle, const QString& text, const QString& caption, int flags) {
    return Prompt::instance().message(handle, text, caption, flags);
}

// Joins the parts without a separator, so text should end with its own punctuation: "保存失败！" and
// "磁盘已满" show as "保存失败！原因：磁盘已满".
int MsgBoxWithReason(QWidget* handle, const QString& text, const QString& reason,
                     const QString& caption, int flags) {
    return MsgBox(handle, text + QStringLiteral("原因：") + reason, caption, flags);
}

// True means the value is missing and the user has been warned, so a caller stops on true.
// CheckInteger and CheckFloat work the other way round. Only an empty string counts as missing; a
// single blank passes as filled.
bool CheckFilled(QWidget* handle, const QString& value, const QString& caption) {
    if (!value.isEmpty())
        return false;
    warn(handle, QStringLiteral("请先填写[") + caption + QStringLiteral("]！"));
    return true;
}

// True means zero, after a warning. The comparison is exact, so 0.001 passes, and so does a
// negative value.
bool CheckNotZero(QWidget* handle, const QString& caption, double value) {
    if (value != 0)
        return false;
    warn(handle, QStringLiteral("[") + caption + QStringLiteral("]不能为零！"));
    return true;
}

// Hands the condition back, so a caller can warn and leave in one if statement.
bool WarnIf(QWidget* handle, bool condition, const QString& text) {
    if (condition)
        warn(handle, text);
    return condition;
}

// True means text was a whole number, surrounding blanks ignored: " 12 " gives 12. On failure
// value keeps what the caller had in it, and an empty caption suppresses the warning, for callers
// that only want to test.
bool CheckInteger(QWidget* handle, const QString& text, const QString& caption, int& value) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (ok) {
        value = v;
        return true;
    }
    if (!caption.isEmpty())
        warn(handle, QStringLiteral("[") + caption + QStringLiteral("]不是合法的整数！"));
    return false;
}

// Same contract as CheckInteger for the return value and the empty caption, but the parsing is
// left to DecimalRounding, so number input follows one set of rules.
bool CheckFloat(QWidget* handle, const QString& text, const QString& caption, double& value) {
    if (DecimalRounding::parseNumber(text.trimmed(), &value))
        return true;
    if (!caption.isEmpty())
        warn(handle, QStringLiteral("[") + caption + QStringLiteral("]不是合法的小数！"));
    return false;
}

QString IfThenStr(bool condition, const QString& a, const QString& b) {
    return condition ? a : b;
}

QString WhereClause(const QString& condition) {
    return TFormDM::MakeWhere(condition);
}

// Gives the engine's SQL expression for the current time, not a time value. Before the data module
// exists there is no connection to ask, so a dialect is made from DBType for this one call.
QString DateFuncSQL() {
    if (FormDM)
        return FormDM->MainConnection.dialect().now();
    return Dialect::create(DBType)->now();
}

// ---- stores and prices ------------------------------------------------------------------------

namespace {

Connection& accountSet() {
    return TFormDM::Instance().MainConnection;
}

// First field of the first row as a number; 0 for no row or an empty value.
double routineFloat(const QString& sql, const QVariantList& binds) {
    return accountSet().scalar(sql, binds).toDouble();
}

// The row limit is written by the dialect because engines spell it differently.
QString limited(const QString& sql, int n) {
    return accountSet().dialect().limit(sql, n);
}

// The price columns that the last-price rules may track.
QString lastPriceColumn(const QString& rule) {
    // The result is always one of these four spellings, whatever the rule setting holds: " yj_hs "
    // gives "YJ_HS", and an empty or unknown rule falls back to "DJ". That lets fillLastPrice use
    // it as a field name of its own query.
    static const QStringList allowed = {QStringLiteral("YJ"), QStringLiteral("DJ"),
                                        QStringLiteral("YJ_HS"), QStringLiteral("DJ_HS")};
    for (const QString& c : allowed)
        if (c.compare(rule.trimmed(), Qt::CaseInsensitive) == 0)
            return c;
    return QStringLiteral("DJ");
}

// Finds the newest document line for the same partner (DWBM of header) and product (SPBM of line).
// kind is pasted into the table names, "RKD" giving RKD_ZB and RKD_MX, so it has to be a constant
// from code and not input.
double fillLastPrice(const QString& kind, const QString& rule, const Dataset& header,
                     Dataset& line) {
    const QString sql =
        QStringLiteral("select M.YJ,M.YJ_HS,M.DJ,M.DJ_HS,M.ZK,M.RT from %1_ZB Z,%1_MX M "
                       "where Z.ID=M.ID and Z.DWBM=? and M.SPBM=? order by Z.RQ desc")
            .arg(kind);
    Dataset q(&accountSet());
    q.open(limited(sql, 1),
           {header.asString(QStringLiteral("DWBM")), line.asString(QStringLiteral("SPBM"))});
    // Without an earlier document line stays untouched, and the 0 looks the same as a stored price
    // of 0.
    if (q.isEmpty())
        return 0;
    // All six fields are overwritten together, so that prices, discount and rate come from the
    // same document; the rule only decides which price is returned.
    for (const char* f : {"YJ", "YJ_HS", "ZK", "DJ", "DJ_HS", "RT"})
        line.setValue(QLatin1String(f), q.asFloat(QLatin1String(f)));
    return q.asFloat(lastPriceColumn(rule));
}

// A column name cannot be bound like a value, so it is matched against the known price columns
// before it becomes part of a statement.
void requireProductPriceColumn(const QString& column) {
    if (!IsProductPriceColumn(column))
        throw DbError(QStringLiteral("无效的价格列：") + column);
}

} // namespace

// A "科室" row stands for its parent, every other kind for itself: BM "0102" with FL "01" gives
// "01". Only one level is climbed. With a row given, the incoming deptCode is ignored and
// overwritten; without one it is looked up, and an unknown code comes back as "".
void GetStoreCode(QString& deptCode, const Dataset* row) {
    auto storeOf = [](const Dataset& r) {
        if (r.asString(QStringLiteral("LX")) == QStringLiteral("科室"))
            return r.asString(QStringLiteral("FL"));
        return r.asString(QStringLiteral("BM"));
    };
    if (row) {
        deptCode = storeOf(*row);
        return;
    }
    Dataset q(&accountSet());
    q.open(QStringLiteral("select BM,FL,LX from BM_BM where BM=?"), {deptCode});
    deptCode = q.isEmpty() ? QString() : storeOf(q);
}

// The one table linking captions to columns; the checks, name lists and lookups below all read it.
// A new entry other than CBJJ is thereby also accepted as a column in the price queries, so the
// column must exist in the tables they read.
const QList<PriceKind>& PriceKinds() {
    static const QList<PriceKind> kinds = {
        {QStringLiteral("成本价"), QStringLiteral("CBJJ")},
        {QStringLiteral("批发价"), QStringLiteral("PFJ")},
        {QStringLiteral("零售价"), QStringLiteral("LSJ")},
        {QStringLiteral("会员价"), QStringLiteral("HYJ")},
        {QStringLiteral("售价一"), QStringLiteral("P1")},
        {QStringLiteral("售价二"), QStringLiteral("P2")},
        {QStringLiteral("售价三"), QStringLiteral("P3")},
        {QStringLiteral("售价四"), QStringLiteral("P4")},
        {QStringLiteral("售价五"), QStringLiteral("P5")},
    };
    return kinds;
}

// Accepts any letter case but leaves out CBJJ, the cost, which the price queries handle before
// they get here.
bool IsProductPriceColumn(const QString& column) {
    for (const PriceKind& k : PriceKinds())
        if (k.column != QLatin1String("CBJJ") && k.column.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString PriceKindNames(bool withCost) {
    QStringList names;
    for (const PriceKind& k : PriceKinds())
        if (withCost || k.column != QLatin1String("CBJJ"))
            names << k.caption;
    return names.join(QLatin1Char(','));
}

// Captions must match exactly. The result may be CBJJ, for which GetAdjustedPrice and GetDeptPrice
// return 0. An unknown caption gives defaultField, or LSJ when that is empty too.
QString PriceFieldOf(const QString& kindName, const QString& defaultField) {
    for (const PriceKind& k : PriceKinds())
        if (k.caption == kindName)
            return k.column;
    return defaultField.isEmpty() ? QStringLiteral("LSJ") : defaultField;
}

// Takes any column of BM_SP, not just prices, so the name is only checked for being a plain
// identifier. An unknown product gives 0, as does an empty value.
double GetProductFloat(const QString& fieldName, const QString& productCode) {
    if (!isPlainIdentifier(fieldName))
        throw DbError(QStringLiteral("无效的列名：") + fieldName);
    return routineFloat(QStringLiteral("select %1 from BM_SP where BM=?").arg(fieldName),
                        {productCode});
}

double FillLastPurchasePrice(const Dataset& header, Dataset& line) {
    return fillLastPrice(QStringLiteral("RKD"), PurchasePriceRule, header, line);
}

double FillLastSalePrice(const Dataset& header, Dataset& line) {
    return fillLastPrice(QStringLiteral("XSD"), SalePriceRule, header, line);
}

// Returns the price from the latest approved (SH 'T') adjustment whose period covers date, or 0
// when there is none. An adjustment whose BMBM is '%' applies to every department.
double GetAdjustedPrice(const QString& deptCode, const QString& productCode,
                        const QString& priceField, const QDate& date) {
    // This test has to come before the column check, which would throw for CBJJ.
    if (priceField.compare(QLatin1String("CBJJ"), Qt::CaseInsensitive) == 0)
        return 0; // the cost is never adjusted
    requireProductPriceColumn(priceField);
    const Dialect& d = accountSet().dialect();
    // The department and the departments below it in the tree whose codes carry its code, so
    // "1" never takes in a sibling "10".
    const QString sql =
        QStringLiteral("with recursive D(BM) as (select CAST(? AS VARCHAR) union "
                       "select CAST(B.BM AS VARCHAR) from BM_BM B, D where B.FL=D.BM and %4) "
                       "select M.%1 from TJD_ZB Z,TJD_MX M where Z.ID=M.ID and M.SPBM=? "
                       "and %2<=? and %3>=? and Z.SH='T' "
                       "and (Z.BMBM in (select BM from D) or Z.BMBM='%') order by Z.RQ desc")
            .arg(priceField.toUpper(), d.dateText(QStringLiteral("Z.SSSJ1")),
                 d.dateText(QStringLiteral("Z.SSSJ2")), Dialect::like(QStringLiteral("B.BM")));
    // Both ends of the period are compared as text in this year-first form, where text order
    // equals date order. The end days count as inside the period.
    const QString day = date.toString(QStringLiteral("yyyy-MM-dd"));
    return routineFloat(
        limited(sql, 1),
        {deptCode, Dialect::likeValue(deptCode, Dialect::Match::Prefix), productCode, day, day});
}

// Reads the price kept for exactly this department, without looking at parent or child
// departments. 0 means no row or no price, so a caller cannot tell it from a real zero.
double GetDeptPrice(const QString& deptCode, const QString& productCode,
                    const QString& priceField) {
    if (priceField.compare(QLatin1String("CBJJ"), Qt::CaseInsensitive) == 0)
        return 0;
    requireProductPriceColumn(priceField);
    return routineFloat(
        QStringLiteral("select %1 from SP_PRICE where BMBM=? and SPBM=?").arg(priceField.toUpper()),
        {deptCode, productCode});
}

// ---- kinds ------------------------------------------------------------------------------------

QString InvoiceKinds() {
    return QStringLiteral("收据,普通发票,增值税发票");
}

// The codes have gaps (no 3 and no 7), so an entry must be found by its code and not by its
// position in the list.
const QList<PayKind>& PayKinds() {
    static const QList<PayKind> kinds = {
        {0, QStringLiteral("现金")},       {1, QStringLiteral("存款")},
        {2, QStringLiteral("储值卡")},     {4, QStringLiteral("代金券")},
        {5, QStringLiteral("支付宝支付")}, {6, QStringLiteral("微信支付")},
        {8, QStringLiteral("积分兑现金")}, {9, QStringLiteral("多帐户")},
    };
    return kinds;
}

QString PayKindCodes() {
    QStringList codes;
    for (const PayKind& k : PayKinds())
        codes << QString::number(k.code);
    return codes.join(QLatin1Char(','));
}

// The ok test matters because toInt gives 0 for text that is no number, and 0 is the code of "现金".
// So " 5 " gives "支付宝支付", while "3" and "abc" give "".
QString PayKindName(const QString& code) {
    bool ok = false;
    const int n = code.trimmed().toInt(&ok);
    if (!ok)
        return QString();
    for (const PayKind& k : PayKinds())
        if (k.code == n)
            return k.name;
    return QString();
}

// ---- outside programs -------------------------------------------------------------------------

RunResult RunAndWait(const QString& program, const QStringList& arguments, int timeoutMs) {
    // A program that cannot be started returns this result with its default values.
    RunResult result;
    QProcess p;
    p.setProgram(program);
    p.setArguments(arguments);
    // The program runs in its own folder, so relative file names it uses resolve there and not in
    // the caller's current folder.
    p.setWorkingDirectory(QFileInfo(program).absolutePath());
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    // Its own process group, so the time limit ends whatever the program started too.
    p.setChildProcessModifier([] { ::setpgid(0, 0); });
    p.start();
    if (!p.waitForStarted(-1))
        return result;
    // A limit below 1 means waiting without end. The call blocks the calling thread meanwhile.
    if (!p.waitForFinished(timeoutMs < 1 ? -1 : timeoutMs)) {
        // A negative process id signals the whole group set up above. The test for above 0 is
        // essential: with 0 the signal would go to this program's own group.
        if (p.processId() > 0)
            ::kill(-pid_t(p.processId()), SIGKILL);
        p.kill();
        // Waits for the killed process to be collected, so p is not destroyed while its process
        // still runs.
        p.waitForFinished(-1);
        result.status = RunResult::TimedOut;
        result.exitCode = -1;
        return result;
    }
    result.status =
        p.exitStatus() == QProcess::NormalExit ? RunResult::Finished : RunResult::Crashed;
    // The exit code means something only with the status Finished, so callers have to look at the
    // status first.
    result.exitCode = p.exitCode();
    return result;
}

namespace {

// Gives the text up to the first line feed, without a carriage return before it; an empty file
// gives "". Throws when the file cannot be opened, so ReadFingerprint and VerifyFingerprint can
// throw too.
QString firstLineOf(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("无法读取文件") + fileName);
    QString text = QString::fromUtf8(f.readAll());
    const qsizetype end = text.indexOf(QLatin1Char('\n'));
    if (end >= 0)
        text.truncate(end);
    if (text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

bool fingerprintProgramThere() {
    if (QFileInfo::exists(FingerprintExchange::programPath()))
        return true;
    warn(nullptr, QStringLiteral("[Fingerprint.exe]文件不存在！"));
    return false;
}

} // namespace

QString FingerprintExchange::programPath() {
    return ProgramFolder::file(QStringLiteral("Fingerprint/Fingerprint.exe"));
}

QString FingerprintExchange::exchangeFile() {
    return ProgramFolder::file(QStringLiteral("Fingerprint/Fingerprint.dat"));
}

// Holds the capture function in a local static, returned by reference so setDialogCapture can
// replace it. Until one is set, captureByDialog returns "".
std::function<QString()>& FingerprintExchange::dialogCapture() {
    static std::function<QString()> capture;
    return capture;
}

void FingerprintExchange::setDialogCapture(std::function<QString()> capture) {
    dialogCapture() = std::move(capture);
}

QString FingerprintExchange::captureByDialog() {
    return dialogCapture() ? dialogCapture()() : QString();
}

// The setting [Public] Fingerprint picks the way: a dialog inside the program, or the outside
// program run with "1", which leaves the template in the exchange file. Any other setting captures
// nothing, and "" stands for every kind of failure.
QString ReadFingerprint() {
    const QString way =
        IniDefault ? IniDefault->readString(QStringLiteral("Public"), QStringLiteral("Fingerprint"))
                   : QString();
    QString captured;
    if (way == QStringLiteral("设备(1)")) {
        captured = FingerprintExchange::captureByDialog();
    } else if (way == QStringLiteral("设备(2)")) {
        if (!fingerprintProgramThere())
            return QString();
        // An old template left in the file must never pass for this capture.
        const QString file = FingerprintExchange::exchangeFile();
        QFile::remove(file);
        const RunResult run = RunAndWait(FingerprintExchange::programPath(), {QStringLiteral("1")},
                                         FingerprintExchange::kTimeoutMs);
        if (run.status != RunResult::Finished || !QFileInfo::exists(file))
            return QString();
        captured = firstLineOf(file);
    }
    // Ten characters or fewer are not taken for a template: a text of 10 gives "", one of 11 is
    // returned.
    return captured.size() > 10 ? captured : QString();
}

// Writes the stored template to the exchange file, runs the program with "2" and reads its answer
// from the same file. False covers both a finger that does not match and a check that could not be
// carried out.
bool VerifyFingerprint(const QString& fingerprintTemplate) {
    if (fingerprintTemplate.size() < 10) {
        warn(nullptr, QStringLiteral("请先在[基础资料-员工资料]中注册指纹信息！"));
        return false;
    }
    if (!fingerprintProgramThere())
        return false;
    const QString file = FingerprintExchange::exchangeFile();
    QDir().mkpath(QFileInfo(file).absolutePath());
    {
        // The inner block closes the file before the program starts; otherwise the template could
        // still sit in the write buffer when the program reads it.
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw DbError(QStringLiteral("无法写入文件") + file);
        f.write(fingerprintTemplate.toUtf8());
    }
    const RunResult run = RunAndWait(FingerprintExchange::programPath(), {QStringLiteral("2")},
                                     FingerprintExchange::kTimeoutMs);
    if (run.status != RunResult::Finished)
        return false;
    const QString answer = firstLineOf(file);
    // The template itself still in the file means the program gave no answer.
    if (answer == fingerprintTemplate)
        return false;
    // The verdict is the fourth character: "abc1" is a match, "abc0" is not. The length test keeps
    // at(3) within the text.
    return answer.size() >= 4 && answer.at(3) == QLatin1Char('1');
}

// ---- resources and archives -------------------------------------------------------------------

namespace {

// Type and name each become one part of a path, so separators and the dot names are refused.
bool plainResourceName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && name != QLatin1String("..") &&
           name != QLatin1String(".");
}

// QSaveFile writes to a temporary file and replaces the target only in commit. After a short write
// the function returns without commit, and an existing target keeps its old content.
bool writeWhole(const QString& fileName, const QByteArray& data) {
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    if (out.write(data) != data.size())
        return false;
    return out.commit();
}

// The target of an archive entry inside root (both clean, absolute), or "" when it leaves it.
QString entryTarget(const QString& root, QString name) {
    // Backslashes are turned first, so the tests below need to know only one separator.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Refuses absolute names and drive letters such as "C:/x".
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) ||
        (name.size() > 1 && name.at(1) == QLatin1Char(':')))
        return QString();
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts)
        if (part == QLatin1String(".."))
            return QString();
    const QString target = QDir::cleanPath(root + QLatin1Char('/') + name);
    // The slash after root matters: with root "/data" a plain prefix test would also accept
    // "/data2/x".
    if (target != root && !target.startsWith(root + QLatin1Char('/')))
        return QString();
    return target;
}

// True when the existing folder dir still lies in root once links are resolved.
bool insideRealRoot(const QString& realRoot, const QString& dir) {
    // canonicalFilePath gives "" for a path that does not exist, so the folder has to be created
    // before this is asked.
    const QString real = QFileInfo(dir).canonicalFilePath();
    return !real.isEmpty() && (real == realRoot || real.startsWith(realRoot + QLatin1Char('/')));
}

// The file type bits of a Unix mode and their value for a symbolic link, in octal as in S_IFMT and
// S_IFLNK.
constexpr quint32 kUnixTypeMask = 0170000;
constexpr quint32 kUnixLink = 0120000;

// Releases the archive on every way out of UnzipTo, exceptions included. zip_discard closes it
// without writing anything back.
struct ZipCloser {
    zip_t* z;
    ~ZipCloser() {
        if (z)
            zip_discard(z);
    }
};

} // namespace

bool ExtractResourceToFile(const QString& resType, const QString& resName,
                           const QString& fileName) {
    try {
        if (!plainResourceName(resType) || !plainResourceName(resName))
            return false;
        // The resource compiled into the program comes before the file in the resources folder.
        // The second path is joined without a slash, so resourcesPath() has to end with one.
        const QString sources[] = {QStringLiteral(":/%1/%2").arg(resType, resName),
                                   ProgramFolder::resourcesPath() +
                                       QStringLiteral("%1/%2").arg(resType, resName)};
        for (const QString& source : sources) {
            QFile in(source);
            if (!in.open(QIODevice::ReadOnly))
                continue;
            // The first source that opens decides the result; a failed write does not go on to the
            // next.
            return writeWhole(fileName, in.readAll());
        }
    } catch (...) {
    }
    return false;
}

// Works in two passes: the first checks every entry and collects the targets, the second writes
// them. One refused entry therefore rejects the archive with nothing but the target folder
// created, whereas a failure in the second pass leaves the files written so far.
bool UnzipTo(const QString& zipFile, const QString& folder) {
    try {
        if (!QFileInfo(zipFile).isFile())
            return false;
        int error = 0;
        ZipCloser archive{zip_open(QFile::encodeName(zipFile).constData(), ZIP_RDONLY, &error)};
        if (!archive.z)
            return false;
        if (!QDir().mkpath(folder))
            return false;
        const QString root = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
        // Taken after mkpath because the real path exists only once the folder does.
        const QString realRoot = QFileInfo(root).canonicalFilePath();

        struct Entry {
            zip_uint64_t index;
            QString target;
            bool isDir;
            quint32 mode; // Unix permission bits, 0 when the archive has none
        };
        QList<Entry> entries;
        const zip_int64_t count = zip_get_num_entries(archive.z, 0);
        // Every entry is checked before anything is written.
        for (zip_int64_t i = 0; i < count; ++i) {
            const char* raw = zip_get_name(archive.z, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
            if (!raw)
                return false;
            const QString name = QString::fromUtf8(raw);
            const QString target = entryTarget(root, name);
            if (target.isEmpty())
                return false;
            zip_uint8_t opsys = 0;
            zip_uint32_t attributes = 0;
            quint32 mode = 0;
            if (zip_file_get_external_attributes(archive.z, zip_uint64_t(i), 0, &opsys,
                                                 &attributes) == 0 &&
                opsys == ZIP_OPSYS_UNIX) {
                // Unix archives keep the mode in the upper 16 bits: 0x81A40000 gives 0100644, a
                // plain file with mode 0644, while 0xA1FF0000 gives 0120777, a link, which refuses
                // the archive.
                const quint32 unixMode = attributes >> 16;
                if ((unixMode & kUnixTypeMask) == kUnixLink)
                    return false;
                mode = unixMode & 0777;
            }
            // The name still has its original separators here, so both endings mark a folder.
            const bool isDir = name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'));
            entries.append({zip_uint64_t(i), target, isDir, mode});
        }

        for (const Entry& e : entries) {
            const QString dir = e.isDir ? e.target : QFileInfo(e.target).absolutePath();
            // The name check cannot see links already on the disk, so each folder is resolved
            // after it is created and before anything is written into it.
            if (!QDir().mkpath(dir) || !insideRealRoot(realRoot, dir))
                return false;
            if (e.isDir)
                continue;
            // An existing link is removed first, since QSaveFile follows links and would write to
            // the file behind it.
            if (QFileInfo(e.target).isSymLink())
                QFile::remove(e.target);
            zip_file_t* zf = zip_fopen_index(archive.z, e.index, 0);
            if (!zf)
                return false;
            QByteArray data;
            char buffer[65536];
            zip_int64_t n = 0;
            // zip_fread gives 0 at the end and a negative number on an error, which is tested
            // after closing. The whole entry is held in memory before it is written.
            while ((n = zip_fread(zf, buffer, sizeof buffer)) > 0)
                data.append(buffer, qsizetype(n));
            zip_fclose(zf);
            if (n < 0 || !writeWhole(e.target, data))
                return false;
            // A mode without any owner bit, such as the 0 of an archive that has none, leaves the
            // permissions the file was created with.
            if (e.mode & 0700) {
                QFileDevice::Permissions p;
                // Ordered from the lowest bit up, so b is the index: 0644 has bits 2, 5, 7 and 8
                // set, giving ReadOther, ReadGroup, WriteOwner and ReadOwner.
                const QFileDevice::Permission bits[9] = {
                    QFileDevice::ExeOther, QFileDevice::WriteOther, QFileDevice::ReadOther,
                    QFileDevice::ExeGroup, QFileDevice::WriteGroup, QFileDevice::ReadGroup,
                    QFileDevice::ExeOwner, QFileDevice::WriteOwner, QFileDevice::ReadOwner};
                for (int b = 0; b < 9; ++b)
                    if (e.mode & (1u << b))
                        p |= bits[b];
                // Qt has User flags beside the Owner flags; both are set from the same owner bits.
                if (e.mode & 0400)
                    p |= QFileDevice::ReadUser;
                if (e.mode & 0200)
                    p |= QFileDevice::WriteUser;
                if (e.mode & 0100)
                    p |= QFileDevice::ExeUser;
                // The result is not tested: a file whose permissions cannot be set still counts as
                // extracted.
                QFile::setPermissions(e.target, p);
            }
        }
        return true;
    } catch (...) {
        return false;
    }
}
