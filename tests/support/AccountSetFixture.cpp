#include "tests/support/AccountSetFixture.h"

#include "platform/core/ProgramFolder.h"
#include "shell/accountsets/AccountSetCreator.h"
#include "shell/accountsets/AccountSetRegistry.h"
#include "shell/datamodule/DMForm.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

namespace {

QMutex g_mutex;

QString uniqueName(const QString& prefix) {
    static QAtomicInt counter;
    return QStringLiteral("%1_%2_%3_%4")
        .arg(prefix)
        .arg(QCoreApplication::applicationPid())
        .arg(counter.fetchAndAddRelaxed(1))
        .arg(QRandomGenerator::global()->bounded(1000000));
}

// What the templates are built from: the dictionary, the seeds and the test binary itself (its
// creation code). Templates of the same content are shared by every test process.
QString contentKey() {
    static const QString key = [] {
        QCryptographicHash h(QCryptographicHash::Sha1);
        const QString res = ProgramFolder::resourcesPath();
        for (const char* sub : {"dictionary", "ShareDATA"}) {
            QDir dir(QDir(res).filePath(QLatin1String(sub)));
            for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
                QFile f(dir.filePath(name));
                if (f.open(QIODevice::ReadOnly)) {
                    h.addData(name.toUtf8());
                    h.addData(f.readAll());
                }
            }
        }
        const QFileInfo self(QCoreApplication::applicationFilePath());
        h.addData(QByteArray::number(self.lastModified().toMSecsSinceEpoch()));
        h.addData(QByteArray::number(self.size()));
        return QString::fromLatin1(h.result().toHex().left(20));
    }();
    return key;
}

QString kindName(TestAccountSet::Kind kind) {
    return kind == TestAccountSet::Demo ? QStringLiteral("demo") : QStringLiteral("formal");
}

// The SQLite templates live in a cache folder per content; folders of old builds are removed
// after two hours (every rebuilt test binary makes a new one, and they fill the disk).
QString cacheFolder() {
    static const QString folder = [] {
        const QDir root(QDir::temp().filePath(QStringLiteral("optical-test-templates")));
        root.mkpath(QStringLiteral("."));
        const QDateTime stale = QDateTime::currentDateTime().addSecs(-2 * 3600);
        for (const QFileInfo& old : root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (old.lastModified() < stale && old.fileName() != contentKey())
                QDir(old.filePath()).removeRecursively();
        root.mkpath(contentKey());
        return root.filePath(contentKey());
    }();
    return folder;
}

QString templateRegistry() {
    return QDir(cacheFolder()).filePath(QStringLiteral("zt.mdb"));
}

QString templateSqlite(TestAccountSet::Kind kind) {
    return QDir(cacheFolder()).filePath(kindName(kind) + QStringLiteral(".mdb"));
}

// Builds a file under a name of its own and renames it into place, so a concurrent process sees
// either no template or a whole one. The files stay in WAL mode (closing checkpoints them), so
// a copy opens without rewriting its header.
void publish(const QString& finalPath, const std::function<void(const QString&)>& buildAt) {
    if (QFileInfo::exists(finalPath))
        return;
    const QString building = finalPath + QLatin1Char('.') + uniqueName(QStringLiteral("b"));
    try {
        buildAt(building);
    } catch (...) {
        QFile::remove(building);
        throw;
    }
    if (!QFile::rename(building, finalPath))
        QFile::remove(building); // another process was first
}

void build(Connection& registry, Connection& target, bool demo) {
    AccountSetCreator creator(registry, target);
    creator.setSilent(true);
    creator.setCmMax(0);
    if (!creator.CreateTable() || !creator.InputData(demo))
        throw DbError(QStringLiteral("测试帐套创建失败：") + creator.lastError());
}

// Everything written goes into the file itself before it is published: a template is copied
// without its write-ahead log, which a connection still open elsewhere would otherwise keep.
void sealFile(Connection& conn) {
    if (conn.scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")).toInt() != 0)
        throw DbError(QStringLiteral("测试帐套模板未能写入文件"));
    conn.close();
}

void ensureRegistryTemplate() {
    publish(templateRegistry(), [](const QString& path) {
        Connection registry;
        AccountSetRegistry::open(registry, path);
        sealFile(registry);
    });
}

// The cached files are only ever copied; building reads a private copy of the registry, since
// opening an SQLite file may write to it.
QString privateRegistry() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("zt.mdb"));
        bool whole = QFile::copy(templateRegistry(), p);
        if (whole) {
            QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner);
            Connection probe;
            probe.open(ConnectionParams{0, p});
            whole = probe.tableExists(QStringLiteral("TB_ZB"));
            probe.close();
        }
        // A copy without the dictionary is built here instead of failing every test after it.
        if (!whole) {
            qWarning("test registry template was not whole; building the registry directly");
            for (const char* suffix : {"", "-wal", "-shm"})
                QFile::remove(p + QLatin1String(suffix));
            Connection registry;
            AccountSetRegistry::open(registry, p);
            registry.close();
        }
        return p;
    }();
    return path;
}

void ensureSqliteTemplate(TestAccountSet::Kind kind) {
    publish(templateSqlite(kind), [kind](const QString& path) {
        Connection registry;
        registry.open(ConnectionParams{0, privateRegistry()});
        Connection target;
        target.open(ConnectionParams{0, path});
        build(registry, target, kind == TestAccountSet::Demo);
        sealFile(target);
    });
}

// On the server the template database is named after the content; one process builds it while
// the others wait on an advisory lock, and later processes clone it at once.
QString ensurePgTemplate(TestAccountSet::Kind kind) {
    static QString built[2];
    if (!built[kind].isEmpty())
        return built[kind];
    const QString name = QStringLiteral("tpl_%1_%2").arg(kindName(kind), contentKey());
    Connection admin;
    admin.open(PgServer::params());
    admin.exec(QStringLiteral("select pg_advisory_lock(7140140)"));
    QString building;
    try {
        if (!admin.scalar(admin.dialect().databaseExists(), {name}).isValid()) {
            building = uniqueName(QStringLiteral("tpl_building"));
            admin.exec(admin.dialect().createDatabase(building));
            {
                Connection registry;
                registry.open(ConnectionParams{0, privateRegistry()});
                Connection target;
                target.open(PgServer::params(building));
                build(registry, target, kind == TestAccountSet::Demo);
            }
            admin.exec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(building, name));
            admin.exec(QStringLiteral("ALTER DATABASE %1 IS_TEMPLATE true").arg(name));
        }
    } catch (...) {
        if (!building.isEmpty())
            admin.tryExec(admin.dialect().dropDatabase(building));
        admin.tryExec(QStringLiteral("select pg_advisory_unlock(7140140)"));
        throw;
    }
    admin.exec(QStringLiteral("select pg_advisory_unlock(7140140)"));
    built[kind] = name;
    return name;
}

void copyFile(const QString& from, const QString& to) {
    QDir().mkpath(QFileInfo(to).absolutePath());
    // A template another test process is publishing at this moment may be missing for an
    // instant: the copy is tried again before it fails.
    QFile source(from);
    bool copied = false;
    for (int attempt = 0; attempt < 5 && !copied; ++attempt) {
        if (attempt > 0)
            QThread::msleep(200);
        QFile::remove(to);
        copied = source.copy(to);
    }
    if (!copied)
        throw DbError(QStringLiteral("无法复制%1到%2：%3").arg(from, to, source.errorString()));
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace

TestAccountSet::TestAccountSet(Engine engine, Kind kind)
    : engine_(engine), kind_(kind), folder_(std::make_unique<TestFolder>()) {
    if (engine == Engine::Postgres && !PgServer::available())
        throw DbError(QStringLiteral("no PostgreSQL server for the tests"));
    {
        QMutexLocker lock(&g_mutex);
        ensureRegistryTemplate();
        if (engine == Engine::Sqlite)
            ensureSqliteTemplate(kind);
        else
            ensurePgTemplate(kind);
    }

    AccountSetEntry entry = AccountSetRegistry::newEntry(0, QDate::currentDate());
    entry.MC = name();
    entry.Default = 1;
    if (engine == Engine::Sqlite) {
        entry.DBType = 0;
        entry.DBName1 = QStringLiteral("test.mdb");
        params_ = AccountSetRegistry::connectionParams(entry);
        copyFile(templateSqlite(kind), params_.fileName);
        // A copy that lacks the set's tables is built afresh here, and the shared template is
        // dropped so that the next test builds a whole one.
        bool whole = false;
        {
            Connection probe;
            probe.open(params_);
            whole = probe.tableExists(QStringLiteral("GG_XTBL")) &&
                    probe.tableExists(QStringLiteral("BM_BM"));
            probe.close();
        }
        if (!whole) {
            qWarning("test template %s was not whole; building the account set directly",
                     qPrintable(templateSqlite(kind)));
            QFile::remove(templateSqlite(kind));
            for (const char* suffix : {"", "-wal", "-shm"})
                QFile::remove(params_.fileName + QLatin1String(suffix));
            Connection registry;
            registry.open(ConnectionParams{0, privateRegistry()});
            Connection target;
            target.open(params_);
            build(registry, target, kind == TestAccountSet::Demo);
            sealFile(target);
        }
    } else {
        pgName_ = uniqueName(QStringLiteral("t"));
        Connection admin;
        admin.open(PgServer::params());
        admin.exec(
            QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(pgName_, ensurePgTemplate(kind)));
        admin.close();
        params_ = PgServer::params(pgName_);
        entry.DBType = 1;
        entry.DBName2 = pgName_;
        entry.ServerName = QStringLiteral("%1:%2").arg(params_.host).arg(params_.port);
        entry.UserID = params_.user;
        entry.UserPass = params_.password;
    }

    copyFile(templateRegistry(), AccountSetRegistry::defaultPath());
    if (!FormDM) {
        FormDM = new TFormDM;
        ownsFormDM_ = true;
    }
    AccountSetRegistry::open(FormDM->ZTConnection);
    AccountSetRegistry::add(FormDM->ZTConnection, entry);
    FormDM->MainConnection.open(params_);

    DBType = params_.dbType;
    AccountSetName = entry.MC;
    AccountSetType = entry.ZTType;
    DBFileName = engine == Engine::Sqlite ? params_.fileName : pgName_;
    LoginName = QStringLiteral("admin");
    UserCode = QStringLiteral("000");
    OperatorName = QStringLiteral("管理员");
    TFormDM::GetServerDate();
    TFormDM::LoadOptions();
}

TestAccountSet::~TestAccountSet() {
    if (FormDM) {
        TFormDM::CloseAll(); // the shared queries and MainConnection (and Default.ini)
        FormDM->ZTConnection.close();
        if (ownsFormDM_) {
            delete FormDM;
            FormDM = nullptr;
        }
    }
    if (!pgName_.isEmpty())
        PgServer::dropDatabase(pgName_);
    ResetLoginState();
    folder_.reset();
}

Connection& TestAccountSet::db() {
    return FormDM->MainConnection;
}

Connection& TestAccountSet::registry() {
    return FormDM->ZTConnection;
}

QString TestAccountSet::name() const {
    return QStringLiteral("测试帐套");
}

void TestAccountSet::setOption(const QString& key, const QString& value) {
    folder_->setIni(QStringLiteral("Public"), key, value);
    TFormDM::LoadOptions();
}
