/*
 * Holds the rules of the chart of accounts BM_KM: how codes, paths and full names are built, when
 * an account may be deleted, and how changes reach its sub-accounts. A caller reads a Parent with
 * readParent and passes it to the functions that check a code, build a row's path and name or plan
 * new accounts. Most functions only read or compute; ensureClassRows and carryToSubAccounts write.
 * Refusals come back as message texts, with an empty string meaning that nothing stands in the
 * way.
 */
#include "masterdata/AccountRules.h"

#include "masterdata/DictionaryUse.h"
#include "platform/db/Connection.h"
#include "platform/db/SqlQuote.h"
#include "platform/db/TransactionScope.h"

#include <QHash>
#include <QSqlQuery>

namespace AccountRules {

namespace {

const QString kTable = QStringLiteral("BM_KM");
// Searched as a substring by codeFinding, so "1", "23" and "345" are found in it but "13" is not.
const QString kClassRuns = QStringLiteral("12345");
const QString kNameJoin = QStringLiteral(" - ");

struct Column {
    int width;
    QString caption;
};

// Widths and captions of the chart's columns as the dictionary declares them.
QHash<QString, Column> chartColumns(Connection& db) {
    // Built-in widths and captions, which hold wherever the dictionary has no usable row. The keys
    // are upper case, to match the names converted below.
    QHash<QString, Column> columns{{QStringLiteral("ID"), {30, QStringLiteral("科目路径")}},
                                   {QStringLiteral("BM"), {20, QStringLiteral("编码")}},
                                   {QStringLiteral("MC"), {50, QStringLiteral("名称")}},
                                   {QStringLiteral("QC"), {100, QStringLiteral("全称")}}};
    QSqlQuery q = db.exec(
        QStringLiteral("select MC,KD,Caption from GG_TB_MX where upper(TableName)=?"), {kTable});
    while (q.next()) {
        const QString name = q.value(0).toString().toUpper();
        // A row counts only for one of the four known columns and with a width above 0. A blank
        // caption keeps the built-in one: width 40 without caption for MC gives 40 and "名称".
        if (columns.contains(name) && q.value(1).toInt() > 0)
            columns[name] = {q.value(1).toInt(), q.value(2).toString().isEmpty()
                                                     ? columns[name].caption
                                                     : q.value(2).toString()};
    }
    return columns;
}

} // namespace

const QList<AccountClass>& classes() {
    // Static, so the pointers classOf returns into this list stay valid until the program ends.
    static const QList<AccountClass> list = {
        {QStringLiteral("1"), QStringLiteral("&1.资产类"), QStringLiteral("资产类"),
         QStringLiteral("借")},
        {QStringLiteral("2"), QStringLiteral("&2.负债类"), QStringLiteral("负债类"),
         QStringLiteral("贷")},
        {QStringLiteral("3"), QStringLiteral("&3.权益类"), QStringLiteral("权益类"),
         QStringLiteral("贷")},
        {QStringLiteral("4"), QStringLiteral("&4.成本类"), QStringLiteral("成本类"),
         QStringLiteral("借")},
        {QStringLiteral("5"), QStringLiteral("&5.损益类"), QStringLiteral("损益类"),
         QStringLiteral("贷")},
    };
    return list;
}

const AccountClass* classOf(const QString& id) {
    for (const AccountClass& c : classes())
        if (c.id == id)
            return &c;
    return nullptr;
}

int ensureClassRows(Connection& db) {
    TransactionScope transaction(db);
    int created = 0;
    for (const AccountClass& c : classes()) {
        // An existing row is left untouched, whatever its name, so the function can be called
        // repeatedly.
        if (db.scalar(QStringLiteral("select 1 from BM_KM where ID=?"), {c.id}).isValid())
            continue;
        // The class number serves as both ID and BM, and FL "*" marks the row as a class;
        // carryToSubAccounts leaves such rows out by that mark. QC is not set, and readParent does
        // not use it for a root.
        db.exec(QStringLiteral("insert into BM_KM(ID,BM,MC,FL,FX,FZ_DW,FZ_CK,FZ_BM,FZ_YG,QY_FLAG) "
                               "values(?,?,?,'*',?,'F','F','F','F','T')"),
                {c.id, c.id, QStringLiteral("<<") + c.name + QStringLiteral(">>"), c.fx});
        ++created;
    }
    transaction.commit();
    return created;
}

// The depth is the caller's word and is not checked against the row. When the row is missing,
// *parent stays unchanged.
bool readParent(Connection& db, const QString& key, int depth, Parent* parent) {
    QSqlQuery q = db.exec(QStringLiteral("select ID,BM,QC,FX from BM_KM where ID=?"), {key});
    if (!q.next())
        return false;
    parent->id = q.value(0).toString();
    parent->code = q.value(1).toString();
    parent->fullName = depth == 0 ? QString() : q.value(2).toString();
    parent->fx = q.value(3).toString();
    parent->depth = depth;
    return true;
}

// The checks run from the weakest to the strongest finding. Under parent code "2", "23" is refused
// as a class run. Under "1" the message about the first 1 character replaces that one. An empty
// code fails the second check too, but ends with the message that it is not filled in.
QString codeFinding(const Parent& parent, const QString& code) {
    QString finding;
    // The test for empty is needed because every string contains the empty one.
    if (!code.isEmpty() && kClassRuns.contains(code))
        finding = QStringLiteral("当前行[编码]不能为[") + code + QStringLiteral("]！");
    if (!code.startsWith(parent.code))
        finding = QStringLiteral("当前行[编码]的前") + QString::number(parent.code.size()) +
                  QStringLiteral("位必须是[") + parent.code + QStringLiteral("]！");
    if (code.trimmed().isEmpty())
        finding = QStringLiteral("当前行[编码]还没有填呢！");
    return finding;
}

// The class number is not part of the path: "1001" under class "1" gets "1001", and "100101" under
// that account gets "1001,100101".
QString pathUnder(const Parent& parent, const QString& code) {
    return parent.isRoot() ? code : parent.id + QLatin1Char(',') + code;
}

QString fullNameUnder(const Parent& parent, const QString& name) {
    return parent.isRoot() ? name : parent.fullName + kNameJoin + name;
}

QString auxKind(const QString& fzDw, const QString& fzBm, const QString& fzYg) {
    const QString t = QStringLiteral("T");
    // Tested in the reverse order of AuxFlags, which is what makes the later flag win. Only an
    // exact "T" counts as set.
    if (fzYg == t)
        return QStringLiteral("YG");
    if (fzBm == t)
        return QStringLiteral("BM");
    if (fzDw == t)
        return QStringLiteral("DW");
    return QString();
}

QString inUseRefusal(Connection& db, const QString& id, const QString& code) {
    const struct {
        QString column;
        QString value;
    } uses[] = {{QStringLiteral("KMID"), id}, {QStringLiteral("KMBM"), code}};
    // The path is looked for in KMID columns and the code in KMBM columns. An empty value is
    // skipped rather than searched for, and the filter leaves BM_KM itself out.
    for (const auto& use : uses) {
        if (use.value.isEmpty())
            continue;
        const QString table =
            DictionaryUse::tableHolding(db, use.column, use.value, [](const QString& t) {
                return t.compare(kTable, Qt::CaseInsensitive) != 0;
            });
        if (!table.isEmpty())
            return QStringLiteral("当前科目在[") + DictionaryUse::displayName(db, table) +
                   QStringLiteral("]中已使用，不能删除！");
    }
    // FL holds the parent's path, so one row naming this ID is enough to refuse. This comes after
    // the search for uses, whose message therefore goes first.
    if (db.scalar(db.dialect().limit(QStringLiteral("select 1 from BM_KM where FL=?"), 1), {id})
            .isValid())
        return QStringLiteral("请先删除当前科目所属的子科目(明细科目)！");
    return QString();
}

void carryToSubAccounts(Connection& db, const QString& oldId, const QString& newId,
                        const QString& oldFullName, const QString& newFullName) {
    // Without an old path there is nothing to look for, and when neither path nor full name
    // changed no row needs writing.
    if (oldId.isEmpty() || (oldId == newId && oldFullName == newFullName))
        return;
    // The comma keeps neighbours apart: "1001," matches "1001,100101" but not "10010,1". The
    // account's own row does not match either, so the caller must update it.
    const QString below = oldId + QLatin1Char(',');
    const QString namesBelow = oldFullName + kNameJoin;
    struct Change {
        QString id, newId, fl, qc;
    };
    // All changes are gathered before the first update, so no row is altered while the result is
    // still being read.
    QList<Change> changes;
    QSqlQuery q = db.exec(QStringLiteral("select ID,FL,QC from BM_KM where FL<>'*'"));
    while (q.next()) {
        const QString id = q.value(0).toString();
        if (!id.startsWith(below))
            continue;
        const QString fl = q.value(1).toString();
        QString qc = q.value(2).toString();
        // Only the beginning is exchanged: with "A" renamed to "B", "A - C" becomes "B - C". A
        // full name that does not begin with the old one and the join stays as it is.
        if (!oldFullName.isEmpty() && qc.startsWith(namesBelow))
            qc = newFullName + qc.mid(oldFullName.size());
        // Moving "1001" to "1002" turns ID "1001,100101" into "1002,100101" and its FL "1001" into
        // "1002". One level deeper, FL "1001,100101" becomes "1002,100101" in the same way. BM is
        // not touched.
        changes.append({id, newId + id.mid(oldId.size()),
                        fl.startsWith(oldId) ? newId + fl.mid(oldId.size()) : fl, qc});
    }
    for (const Change& c : std::as_const(changes))
        db.exec(QStringLiteral("update BM_KM set ID=?,FL=?,QC=? where ID=?"),
                {c.newId, c.fl, c.qc, c.id});
}

QString sourceWord(Source source) {
    switch (source) {
    case Source::Suppliers:
        return QStringLiteral("供货商");
    case Source::Customers:
        return QStringLiteral("客户");
    case Source::Staff:
        return QStringLiteral("员工");
    case Source::Departments:
        return QStringLiteral("部门");
    case Source::Stores:
        return QStringLiteral("仓库或库房");
    }
    // Reached only by a value outside the enumerators.
    return QString();
}

// Only plans: nothing is written to the database, and the caller gets either the complete list or
// a refusal with *rows empty.
QString planExtraction(Connection& db, Source source, const Parent& parent,
                       const QSet<QString>& listedCodesUpper, QList<NewAccount>* rows) {
    rows->clear();
    QString sql;
    // Each statement must already have a where clause, since the condition on QY_FLAG is appended
    // with "and"; "where 1=1" is there for that.
    switch (source) {
    case Source::Suppliers:
        sql = QStringLiteral("select BM,MC from BM_WLDW where DWLX=1");
        break;
    case Source::Customers:
        sql = QStringLiteral("select BM,MC from BM_WLDW where DWLX>1");
        break;
    case Source::Staff:
        sql = QStringLiteral("select BM,MC from BM_YG where 1=1");
        break;
    case Source::Departments:
        sql = QStringLiteral("select BM,MC from BM_BM where 1=1");
        break;
    case Source::Stores:
        // Stock is kept by the stores among the departments, never by a section.
        sql =
            QStringLiteral("select BM,MC from BM_BM where LX<>") + sqlQuote(QStringLiteral("科室"));
        break;
    }
    sql += QStringLiteral(" and QY_FLAG=") + sqlQuote(QStringLiteral("T")) +
           QStringLiteral(" order by BM");

    const QHash<QString, Column> columns = chartColumns(db);
    // Starts with the codes the caller lists and grows with every planned one, so a code occurring
    // twice in the source is taken once.
    QSet<QString> seen = listedCodesUpper;
    QList<NewAccount> planned;
    // Read first: no other statement may run while a forward-only result is being fetched.
    QList<NewAccount> sources;
    for (QSqlQuery q = db.exec(sql); q.next();)
        sources.append({q.value(0).toString(), q.value(1).toString()});
    for (const NewAccount& s : std::as_const(sources)) {
        // The source code is put behind the parent's: "001" under "2202" becomes "2202001", which
        // also satisfies the prefix rule of codeFinding.
        const QString code = parent.code + s.code;
        const QString& name = s.name;
        // Comes before the database check, so an account already listed is passed over instead of
        // stopping the extraction as a duplicate.
        if (seen.contains(code.toUpper()))
            continue;
        seen.insert(code.toUpper());
        // Codes are unique across the chart, not only under one account.
        if (db.scalar(QStringLiteral("select 1 from BM_KM where BM=?"), {code}).isValid())
            return QStringLiteral("科目编码[") + code + QStringLiteral("]已存在！");
        const struct {
            const char* column;
            QString value;
        } values[] = {{"BM", code},
                      {"ID", pathUnder(parent, code)},
                      {"MC", name},
                      {"QC", fullNameUnder(parent, name)}};
        // The first value that is too long ends the plan. Path and full name can fail although
        // code and name fit: with the built-in width of 30, a parent path of 11 characters plus
        // the comma leaves 18 for the code, while BM alone would take 20.
        for (const auto& v : values) {
            const Column& c = columns.value(QLatin1String(v.column));
            if (v.value.size() > c.width)
                return QStringLiteral("[") + c.caption + QStringLiteral("]的值[") + v.value +
                       QStringLiteral("]超出允许范围！");
        }
        planned.append({code, name});
    }
    *rows = planned;
    return QString();
}

} // namespace AccountRules
