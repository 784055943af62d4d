/*
 * Closes a bookkeeping year by turning its balances into documents dated 1 January of the next
 * one, and later deletes the closed year's rows. CarryOver locks the settings row of GG_XTBL,
 * refuses a repeated run or a new year that already has audited documents, then writes opening
 * stock, account balances, open partner items and member balances in the same transaction before
 * it advances the stored year. Each step adds the numbers of its documents to the shared Written
 * result and writes nothing when it finds nothing to carry. Clear may only follow a carry-over,
 * which it recognises by the stored year or by the opening documents.
 */
#include "maintenance/YearEndCarryOver.h"

#include "trade/document/BusinessDocument.h"

#include "platform/db/Dataset.h"
#include "platform/db/Dialect.h"
#include "platform/db/SqlQuote.h"
#include "platform/db/TransactionScope.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"

#include <QDate>
#include <QHash>
#include <QSqlQuery>
#include <QVariant>

#include <vector>

namespace YearEndCarryOver {

namespace {

const QString kT = QStringLiteral("T");

// Amounts are kept at the four places of the columns they come from.
double four(double v) {
    return DecimalRounding::roundHalfAway(v, 4);
}

// This key identifies the GG_XTBL row that is read, locked and updated, so a run must fetch it
// once and reuse it. An empty table ends in DbError rather than in a lock on nothing.
QVariant optionKey(Connection& conn) {
    const QVariant id =
        conn.scalar(conn.dialect().limit(QStringLiteral("select ID from GG_XTBL"), 1));
    if (!id.isValid())
        throw DbError(QStringLiteral("读取帐套选项失败！"));
    return id;
}

// A null or non-numeric QYND converts to 0, which is below every real year and so reads as not
// carried over.
int storedYear(Connection& conn, const QVariant& key) {
    return conn.scalar(QStringLiteral("select QYND from GG_XTBL where ID=?"), {key}).toInt();
}

// Opening documents of the carry-over dated on the opening day.
bool openingWritten(Connection& conn, const QDate& opening) {
    for (const char* table : {"QCKCD_ZB", "QCKMD_ZB", "QCWLD_ZB"}) {
        // The day is matched as a half-open range, so an RQ that holds a time of day is found too.
        // The summary prefix separates these documents from opening documents entered with another
        // summary on the same day.
        const QString sql = QStringLiteral("select 1 from ") + QLatin1String(table) +
                            QStringLiteral(" where RQ>=? and RQ<? and ") + Dialect::like("ZY");
        if (conn.scalar(conn.dialect().limit(sql, 1),
                        {opening, opening.addDays(1),
                         Dialect::likeValue(SummaryPrefix(), Dialect::Match::Prefix)})
                .isValid())
            return true;
    }
    return false;
}

// A table of the year-end list and what is known of it.
struct EndTable {
    QString name;
    QString caption;
};

// Names are spliced into SQL by the callers, so a name that is not a plain identifier is dropped
// here. Upper case matters as well: the suffix tests and list lookups on these names are
// case-sensitive. A table listed twice is returned twice.
QList<EndTable> endTables(Connection& conn) {
    QList<EndTable> out;
    conn.query(QStringLiteral("select TableName,BillName,DisplayName from GG_TB_ZB where IsEnd=? "
                              "order by ID"),
               {kT}, [&](QSqlQuery& q) {
                   while (q.next()) {
                       const QString name = q.value(0).toString().trimmed();
                       if (!isPlainIdentifier(name))
                           continue;
                       // The caption is only used in the refusal text; a blank BillName falls back
                       // to DisplayName.
                       QString caption = q.value(1).toString().trimmed();
                       if (caption.isEmpty())
                           caption = q.value(2).toString().trimmed();
                       out.append({name.toUpper(), caption});
                   }
               });
    return out;
}

// Header tables: named K_ZB and dated.
bool isHeader(Connection& conn, const QString& table) {
    if (!table.endsWith(QLatin1String("_ZB")))
        return false;
    // Both columns are required because Clear selects documents by RQ and reaches their lines
    // through ID.
    const QStringList cols = conn.columns(table);
    return cols.contains(QStringLiteral("RQ"), Qt::CaseInsensitive) &&
           cols.contains(QStringLiteral("ID"), Qt::CaseInsensitive);
}

QString kindOf(const QString& table) {
    // XSD_ZB and XSD_MX both give XSD, which is how lines are paired with their header. A name
    // without an underscore is returned whole, since left() with -1 keeps the full string.
    return table.left(table.lastIndexOf(QLatin1Char('_')));
}

// The number of a new document taken inside the transaction. Lines already written under the
// proposal move to the number taken, which differs only when the proposal was used meanwhile.
QString takeNumber(Connection& conn, const QString& kind, const QString& proposal,
                   const QString& lineTable = {}) {
    // Callers that write lines before the header pass their line table; those that take the number
    // first leave it empty, as there is nothing to move yet.
    const QString no = TFormDM::SaveBillNo(kind, proposal, &conn);
    if (no != proposal && !lineTable.isEmpty())
        conn.run(QStringLiteral("update ") + lineTable + QStringLiteral(" set ID=? where ID=?"),
                 {no, proposal});
    return no;
}

void writeHeader(Connection& conn, const QString& table, const QString& no, const QDate& opening,
                 const QString& summary) {
    // SH is set to T, so the document is stored as already audited, with the operator as both ZDR
    // and SHR.
    conn.run(QStringLiteral("insert into ") + table +
                 QStringLiteral("(ID,RQ,ZDR,SHR,ZY,SH) values(?,?,?,?,?,?)"),
             {no, opening, OperatorName, OperatorName, summary, kT});
}

// ---- opening stock ----------------------------------------------------------------------

void carryStock(Connection& conn, const QDate& opening, Written& out) {
    Dataset depts(&conn);
    TFormDM::OpenDeptList(depts, true, true, QString());
    // The totals query and the line insert share this text, so the header sums cover exactly the
    // rows that become lines. A row with zero quantity but a remaining amount is kept, otherwise
    // that value would vanish from the opening stock.
    const QString held = QStringLiteral(" from KC_KCDTB K join BM_SP S on K.SPBM=S.BM where "
                                        "K.BMBM=? and (K.KCJE<>0 or K.KCSL<>0)");
    for (depts.first(); !depts.eof(); depts.next()) {
        const QString dept = depts.asString(QStringLiteral("BM"));
        int lines = 0;
        double qty = 0, amount = 0;
        conn.query(QStringLiteral("select count(*),sum(K.KCSL),sum(K.KCJE)") + held, {dept},
                   [&](QSqlQuery& q) {
                       if (q.next()) {
                           lines = q.value(0).toInt();
                           qty = q.value(1).toDouble();
                           amount = q.value(2).toDouble();
                       }
                   });
        // Checked before a number is taken, so a department without stock uses up no document
        // number.
        if (lines == 0)
            continue;
        const QString no = takeNumber(conn, QStringLiteral("QCKCD"),
                                      TFormDM::NextBillNo(QStringLiteral("QCKCD"), &conn));
        conn.run(QStringLiteral("insert into QCKCD_ZB(ID,RQ,BMBM,BMMC,ZSL,ZJE,ZDR,SHR,ZY,SH) "
                                "values(?,?,?,?,?,?,?,?,?,?)"),
                 {no, opening, dept, depts.asString(QStringLiteral("MZ")), four(qty), four(amount),
                  OperatorName, OperatorName, SummaryPrefix(), kT});
        // The placeholders bind in text order: the document number in the select list first, then
        // the department in the shared condition.
        conn.run(QStringLiteral("insert into QCKCD_MX(ID,XH,SPBM,SPMC,SX01,SX02,SX03,SX04,JLDW,"
                                "SL,DJ,JE) select ?,row_number() over (order by K.SPBM),S.BM,"
                                "S.MC,S.SX01,S.SX02,S.SX03,S.SX04,S.JLDW,K.KCSL,K.CBJJ,K.KCJE") +
                     held,
                 {no, dept});
        out.stockBills << no;
    }
}

// ---- opening account balances -----------------------------------------------------------

struct AccountRow {
    QString fx, fl, kmid, kmbm, kmmc, fzhs;
    double ncJf = 0, ncDf = 0;
    QHash<QString, QString> codes; // auxiliary codes by column (DWBM, BMBM, YGBM)
};

// A later test overrides an earlier one, so an account flagged for both FZ_DW and FZ_YG yields
// YGBM. An empty result means the account has no auxiliary column.
QString auxKind(const Dataset& accounts) {
    QString kind;
    if (accounts.asString(QStringLiteral("FZ_DW")) == kT)
        kind = QStringLiteral("DWBM");
    if (accounts.asString(QStringLiteral("FZ_BM")) == kT)
        kind = QStringLiteral("BMBM");
    if (accounts.asString(QStringLiteral("FZ_YG")) == kT)
        kind = QStringLiteral("YGBM");
    return kind;
}

// One group of the year's audited voucher lines: up to three account levels, the auxiliary codes,
// and the debit and credit totals.
struct VoucherSum {
    QString km1, km2, km3, kmqc;
    QHash<QString, QString> aux; // DWBM, BMBM, YGBM
    double jf = 0, df = 0;
};

// Every account starts with its opening balance for the year, the voucher sums are added to each
// level they touch, and each row then becomes one line with its net balance. Auxiliary codes met
// in vouchers but absent from the account list get rows of their own on the way.
void carryAccounts(Connection& conn, int year, const QDate& opening, Written& out) {
    Dataset accounts(&conn);
    accounts.setSql(QStringLiteral("select * from BM_KM order by ID"));
    TFormDM::LoadOpeningBalances(accounts, QStringLiteral("fc"), year);

    std::vector<AccountRow> rows;
    rows.reserve(size_t(accounts.recordCount()));
    // Positions are stored instead of pointers because rows grows again while the vouchers are
    // spread, and growth can move its elements.
    QHash<QString, int> byCode; // KMBM in lower case -> row; the first of a code wins
    bool anything = false;
    for (accounts.first(); !accounts.eof(); accounts.next()) {
        AccountRow r;
        r.fx = accounts.asString(QStringLiteral("FX"));
        r.fl = accounts.asString(QStringLiteral("FL"));
        r.kmid = accounts.asString(QStringLiteral("ID"));
        r.kmbm = accounts.asString(QStringLiteral("BM"));
        r.kmmc = accounts.asString(QStringLiteral("MC"));
        r.fzhs = auxKind(accounts);
        const double ye = accounts.value(QStringLiteral("YE")).toDouble();
        (r.fx == QStringLiteral("借") ? r.ncJf : r.ncDf) = ye;
        // Stays false only if every opening balance and every voucher sum is zero; in that case no
        // document is written at all.
        anything = anything || ye != 0;
        if (!byCode.contains(r.kmbm.toLower()))
            byCode.insert(r.kmbm.toLower(), int(rows.size()));
        rows.push_back(r);
    }

    std::vector<VoucherSum> sums;
    // The join drops voucher lines whose first-level account is not in BM_KM. KMQC is part of the
    // grouping, so one account code can come back in several groups, and the additions below
    // accumulate them.
    conn.query(
        QStringLiteral("select M.KM1BM,M.KM2BM,M.KM3BM,M.KMQC,M.DWBM,M.BMBM,M.YGBM,"
                       "sum(M.JFJE),sum(M.DFJE) from JZPZ_ZB Z,JZPZ_MX M,BM_KM B where Z.ID=M.ID "
                       "and M.KM1BM=B.BM and Z.RQ>=? and Z.RQ<? and Z.SH=? group by M.KM1BM,"
                       "M.KM2BM,M.KM3BM,M.KMQC,M.DWBM,M.BMBM,M.YGBM"),
        {QDate(year, 1, 1), opening, kT}, [&](QSqlQuery& q) {
            while (q.next()) {
                VoucherSum s;
                s.km1 = q.value(0).toString();
                s.km2 = q.value(1).toString();
                s.km3 = q.value(2).toString();
                s.kmqc = q.value(3).toString();
                s.aux.insert(QStringLiteral("DWBM"), q.value(4).toString());
                s.aux.insert(QStringLiteral("BMBM"), q.value(5).toString());
                s.aux.insert(QStringLiteral("YGBM"), q.value(6).toString());
                s.jf = q.value(7).toDouble();
                s.df = q.value(8).toDouble();
                anything = anything || s.jf != 0 || s.df != 0;
                sums.push_back(s);
            }
        });
    if (!anything)
        return;

    // The pointer returned is valid only until the next push_back on rows, so look a row up again
    // after addAux has run.
    auto locate = [&](const QString& code) -> AccountRow* {
        if (code.isEmpty())
            return nullptr;
        const auto it = byCode.constFind(code.toLower());
        return it == byCode.constEnd() ? nullptr : &rows[size_t(*it)];
    };
    auto add = [](AccountRow* r, const VoucherSum& s) {
        r->ncJf += s.jf;
        r->ncDf += s.df;
    };
    // An auxiliary row under the parent, found again by its code.
    auto addAux = [&](const AccountRow& parent, const QString& code, int indent,
                      const VoucherSum& s, const QString& kind) {
        AccountRow r;
        r.fx = parent.fx;
        r.fl = parent.fl;
        r.kmid = parent.kmid + QLatin1Char(',') + code;
        r.kmbm = code;
        r.kmmc = QString(indent, QLatin1Char(' ')) + s.kmqc;
        r.ncJf = s.jf;
        r.ncDf = s.df;
        r.fzhs = kind; // the column whose code the row carries
        r.codes.insert(kind, s.aux.value(kind));
        // Registering the code lets the next group with the same code find this row and add to it
        // instead of creating a second one.
        byCode.insert(code.toLower(), int(rows.size()));
        rows.push_back(r);
    };

    for (const VoucherSum& s : sums) {
        // The first character of the code names the class row: 1001 also adds to account 1. A
        // one-character code is its own class, and the length test keeps it from being counted
        // twice.
        if (AccountRow* cls = locate(s.km1.left(1)); cls && s.km1.size() > 1)
            add(cls, s);
        AccountRow* first = locate(s.km1);
        if (!first)
            continue;
        add(first, s);
        const QString aux1 = first->fzhs;
        // A copy, not a pointer, so it stays usable when addAux makes rows reallocate.
        AccountRow parent = *first;
        QString aux2;
        // If the first level has an auxiliary column, the second code is an auxiliary one: an
        // existing row is stamped with it, an unknown code gets a new row. Otherwise the second
        // level is an ordinary sub-account, and its own auxiliary column, if any, governs the
        // third level.
        if (!s.km2.isEmpty()) {
            if (AccountRow* second = locate(s.km2)) {
                add(second, s);
                if (!aux1.isEmpty()) {
                    second->codes.insert(aux1, s.aux.value(aux1));
                } else {
                    aux2 = second->fzhs;
                    parent = *second;
                }
            } else if (!aux1.isEmpty()) {
                addAux(parent, s.km2, 2, s, aux1);
            }
        }
        // aux2 is set only when the first level has no auxiliary column and the second was found.
        // In every other case an unknown third code creates no row, and its amounts stay in the
        // levels above.
        if (!s.km3.isEmpty()) {
            if (AccountRow* third = locate(s.km3)) {
                add(third, s);
                if (!aux2.isEmpty())
                    third->codes.insert(aux2, s.aux.value(aux2));
            } else if (!aux2.isEmpty()) {
                addAux(parent, s.km3, 4, s, aux2);
            }
        }
    }

    const QString no = takeNumber(conn, QStringLiteral("QCKMD"),
                                  TFormDM::NextBillNo(QStringLiteral("QCKMD"), &conn));
    writeHeader(conn, QStringLiteral("QCKMD_ZB"), no, opening, SummaryPrefix());
    Dataset lines(&conn);
    // The impossible condition returns no rows but supplies the columns, so the dataset serves
    // purely as a buffer for new lines until applyUpdates.
    lines.open(QStringLiteral("select * from QCKMD_MX where 1=2"));
    for (const AccountRow& r : rows) {
        // The balance goes to the account's own side, with its sign turned for credit accounts:
        // debit 30 and credit 100 give a net of -70, stored as 70 in NC_DF. An account overdrawn
        // against its side therefore shows a negative amount there, not a positive one on the
        // other side.
        const double net = four(r.ncJf - r.ncDf);
        const bool debit = r.fx == QStringLiteral("借");
        lines.append();
        lines.setValue(QStringLiteral("ID"), no);
        lines.setValue(QStringLiteral("FX"), r.fx);
        lines.setValue(QStringLiteral("FL"), r.fl);
        lines.setValue(QStringLiteral("KMID"), r.kmid);
        lines.setValue(QStringLiteral("KMBM"), r.kmbm);
        lines.setValue(QStringLiteral("KMMC"), r.kmmc);
        lines.setValue(QStringLiteral("FZHS"), r.fzhs.isEmpty() ? QVariant() : QVariant(r.fzhs));
        lines.setValue(QStringLiteral("NC_JF"), debit ? net : 0.0);
        lines.setValue(QStringLiteral("YE_JF"), debit ? net : 0.0);
        lines.setValue(QStringLiteral("NC_DF"), debit ? 0.0 : -net);
        lines.setValue(QStringLiteral("YE_DF"), debit ? 0.0 : -net);
        lines.setValue(QStringLiteral("LJ_JF"), 0.0);
        lines.setValue(QStringLiteral("LJ_DF"), 0.0);
        // Empty codes are left out so that their columns stay unset instead of holding empty
        // strings.
        for (auto it = r.codes.constBegin(); it != r.codes.constEnd(); ++it)
            if (!it.value().isEmpty())
                lines.setValue(it.key(), it.value());
        lines.post();
    }
    lines.applyUpdates();
    out.accountBill = no;
}

// ---- open partner items -----------------------------------------------------------------

struct ItemSource {
    // One bill table to collect from. The prefix gives the table name, kindName and itemKind are
    // stored in DJLX and KXLX, dueColumn fills JSQZ, and advancesOnly limits the bills to those
    // with BJ set to T.
    const char* prefix;
    const char* kindName;
    const char* itemKind;
    const char* dueColumn; // "" none
    bool advancesOnly;
};

// The bills whose open amount is carried, in the order their lines are numbered.
const ItemSource kItemSources[] = {
    {"RKD", "采购入库单", "应付账款", "FKQZ", false},
    {"THD", "采购退货单", "应收账款", "SKQZ", false},
    {"XSD", "销售出库单", "应收账款", "SKQZ", false},
    {"XTD", "销售退货单", "应付账款", "FKQZ", false},
    {"SKD", "收款单", "预收账款", "", true},
    {"FKD", "付款单", "预付账款", "", true},
    {"SRD", "收入单", "应收账款", "", false},
    {"ZCD", "支出单", "应付账款", "", false},
    // Orders hold their deposits: step 3 deletes them, so what is still open moves here.
    {"XDD", "销售订货单", "预收账款", "", false},
    {"DHD", "采购订货单", "预付账款", "", false}};

// The order is fixed: carryMembers picks the kind by the index of its document. carryItems
// excludes the same kinds, because they are written afresh from the partner table.
const QStringList& memberKinds() {
    static const QStringList kinds = {QStringLiteral("累计消费"), QStringLiteral("会员充值"),
                                      QStringLiteral("会员积分")};
    return kinds;
}

void carryItems(Connection& conn, int year, const QDate& opening, Written& out) {
    const QString kind = QStringLiteral("QCWLD");
    // Lines are written under a proposed number, since only afterwards is it known whether there
    // are any and a number is needed.
    const QString proposal = TFormDM::NextBillNo(kind, &conn);
    const QDate first(year, 1, 1);
    // Running line count, used as the offset of XH: after 3 lines from the first source, the
    // second source starts at 1+3=4.
    int lines = 0;
    for (const ItemSource& src : kItemSources) {
        const QString table = QLatin1String(src.prefix) + QStringLiteral("_ZB");
        const QString due = *src.dueColumn ? QLatin1String(src.dueColumn) : QStringLiteral("null");
        // The open amount becomes the whole amount of the new item: a bill of 100 with 40 still
        // open is carried as YJS 40, EJS 0, WJS 40. The first four binds fill the number, the
        // offset, DJLX and KXLX, in that order.
        QString sql = QStringLiteral("insert into QCWLD_MX(ID,XH,DJLX,DJID,DJRQ,DWBM,DWMC,KXLX,YJS,"
                                     "EJS,WJS,JSQZ,BMBM,BMMC,JBRMC,ZDR,SHR,ZY,BZ) select ?,") +
                      conn.dialect().toInteger(QStringLiteral("?")) +
                      QStringLiteral("+row_number() over (order by ID),?,ID,RQ,DWBM,DWMC,?,WJS,0,"
                                     "WJS,") +
                      due + QStringLiteral(",BMBM,BMMC,JBRMC,ZDR,SHR,ZY,BZ from ") + table +
                      QStringLiteral(" where RQ>=? and RQ<? and SH=? and WJS<>0");
        QVariantList binds = {proposal,
                              lines,
                              QString::fromUtf8(src.kindName),
                              QString::fromUtf8(src.itemKind),
                              first,
                              opening,
                              kT};
        if (src.advancesOnly) {
            sql += QStringLiteral(" and BJ=?");
            binds << kT;
        }
        lines += conn.run(sql, binds);
    }

    // The year's still open opening items, copied by column name.
    QStringList copied;
    // The excluded columns are set explicitly in the insert. WJS is not among them and is copied,
    // as is any column added to the table later.
    for (const QString& c : conn.columns(QStringLiteral("QCWLD_MX"))) {
        const QString u = c.toUpper();
        if (u != QLatin1String("ID") && u != QLatin1String("XH") && u != QLatin1String("YJS") &&
            u != QLatin1String("EJS"))
            copied << u;
    }
    // Null KXLX is admitted by its own test, because NOT IN is not true for null and would drop
    // those items. The lines inserted above are not picked up again: their header is written only
    // after this statement.
    lines += conn.run(
        QStringLiteral("insert into QCWLD_MX(ID,XH,YJS,EJS,") + copied.join(QLatin1Char(',')) +
            QStringLiteral(") select ?,") + conn.dialect().toInteger(QStringLiteral("?")) +
            QStringLiteral("+row_number() over (order by M.ID,M.XH),M.WJS,0,M.") +
            copied.join(QStringLiteral(",M.")) +
            QStringLiteral(" from QCWLD_MX M join QCWLD_ZB Z on Z.ID=M.ID where M.WJS<>0 and "
                           "(M.KXLX is null or M.KXLX not in (?,?,?)) and Z.RQ>=? and Z.RQ<? and "
                           "Z.SH=?"),
        {proposal, lines, memberKinds()[0], memberKinds()[1], memberKinds()[2], first, opening,
         kT});
    if (lines == 0)
        return;
    // The number is settled before the header is inserted, so the header and the moved lines share
    // it.
    const QString no = takeNumber(conn, kind, proposal, QStringLiteral("QCWLD_MX"));
    writeHeader(conn, QStringLiteral("QCWLD_ZB"), no, opening, ItemsSummary());
    out.itemsBill = no;
}

// Writes one document for each member balance, with a line per partner that is flagged T in
// QY_FLAG and has a balance above zero. Zero and negative balances are not carried.
void carryMembers(Connection& conn, const QDate& opening, Written& out) {
    struct MemberDoc {
        const char* summary;
        const char* openColumn;
        const char* due;  // YJS
        const char* done; // EJS
    };
    // Must stay in step with memberKinds(). The column names are spliced into the select, so the
    // text null yields an SQL null where a balance has no total and used part.
    const MemberDoc docs[] = {{"年初结转-累计消费", "LJXF", "null", "null"},
                              {"年初结转-会员充值", "CARD_YE", "CARD_CZ", "CARD_XF"},
                              {"年初结转-会员积分", "SYJF", "LJJF", "DXJF"}};
    const QString kind = QStringLiteral("QCWLD");
    for (int i = 0; i < 3; ++i) {
        const MemberDoc& d = docs[i];
        const QString open = QLatin1String(d.openColumn);
        // Asked for in every round, because the previous document may just have taken the number
        // proposed before.
        const QString proposal = TFormDM::NextBillNo(kind, &conn);
        const int lines = conn.run(
            QStringLiteral("insert into QCWLD_MX(ID,XH,DWBM,DWMC,KXLX,YJS,EJS,WJS) select ?,"
                           "row_number() over (order by BM),BM,MC,?,") +
                QLatin1String(d.due) + QLatin1Char(',') + QLatin1String(d.done) + QLatin1Char(',') +
                open + QStringLiteral(" from BM_WLDW where ") + open +
                QStringLiteral(">0 and QY_FLAG=?"),
            {proposal, memberKinds()[i], kT});
        if (lines == 0)
            continue;
        const QString no = takeNumber(conn, kind, proposal, QStringLiteral("QCWLD_MX"));
        writeHeader(conn, QStringLiteral("QCWLD_ZB"), no, opening, QString::fromUtf8(d.summary));
        out.memberBills << no;
    }
}

// The first audited business document dated on or after the opening day, as the refusal.
QString newYearDocument(Connection& conn, int nextYear) {
    const QDate opening(nextYear, 1, 1);
    for (const EndTable& t : endTables(conn)) {
        // Tables without RQ, ID or SH cannot show an audited dated document and are passed over.
        if (!isHeader(conn, t.name) ||
            !conn.columns(t.name).contains(QStringLiteral("SH"), Qt::CaseInsensitive))
            continue;
        const QVariant id =
            conn.scalar(conn.dialect().limit(QStringLiteral("select ID from ") + t.name +
                                                 QStringLiteral(" where RQ>=? and SH=?"),
                                             1),
                        {opening, kT});
        // The caption and ID are filled in by a single arg call, so a percent sign in the caption
        // is not taken for a further placeholder.
        if (id.isValid())
            return QStringLiteral("[%1]年已有已审核的业务单据[%2 %3]，请先删除或取消审核后再结转！")
                .arg(nextYear)
                .arg(t.caption, id.toString());
    }
    return {};
}

} // namespace

QString SummaryPrefix() {
    // openingWritten searches for this text and the stock and account headers are written with it,
    // so both sides have to use the same function.
    return BusinessDocument::CarriedOverSummary();
}

QString ItemsSummary() {
    return QStringLiteral("年初结转-应收应付");
}

bool CarriedOver(Connection& conn, int year) {
    // Either sign is enough: for 2024, a stored year of 2025 or an opening document dated
    // 2025-01-01. No lock is taken, so the answer can be outdated at once; CarryOver and Clear
    // repeat the test under the lock.
    return storedYear(conn, optionKey(conn)) > year || openingWritten(conn, QDate(year + 1, 1, 1));
}

Written CarryOver(Connection& conn, int year, LoginOptions& options) {
    const int next = year + 1;
    const QDate opening(next, 1, 1);
    // The key is read before the transaction: on the embedded engine the lock must be its first
    // statement, so two carry-overs queue there and the second sees the first's documents.
    const QVariant key = optionKey(conn);
    Written out;
    {
        TransactionScope tx(conn);
        conn.lockRow(QStringLiteral("GG_XTBL"), QStringLiteral("ID"), key);
        // Both refusals come before the first insert and before any document number is taken.
        if (storedYear(conn, key) > year || openingWritten(conn, opening))
            throw Refusal(QStringLiteral("[%1]年已经结转，不能重复结转！").arg(year));
        // The opening stock is the stock of this moment: movements of the new year would count
        // twice.
        const QString refusal = newYearDocument(conn, next);
        if (!refusal.isEmpty())
            throw Refusal(refusal);
        carryStock(conn, opening, out);
        carryAccounts(conn, year, opening, out);
        carryItems(conn, year, opening, out);
        carryMembers(conn, opening, out);
        // Advancing the year in the same transaction blocks a second run even when there was
        // nothing to carry and no opening document exists.
        conn.run(QStringLiteral("update GG_XTBL set QYND=?,QYYF=1,DQYF=1 where ID=?"), {next, key});
        tx.commit();
    }
    // The options in memory change only after the commit, so a failed run leaves them at the old
    // year.
    options.StartYear = next;
    options.StartMonth = 1;
    options.CurrentMonth = 1;
    return out;
}

// Deletes what is dated before the opening day and returns the number of rows removed, header and
// line rows alike. The opening documents dated on that day remain.
int Clear(Connection& conn, int year) {
    const QDate opening(year + 1, 1, 1);
    const QVariant key = optionKey(conn);
    TransactionScope tx(conn);
    conn.lockRow(QStringLiteral("GG_XTBL"), QStringLiteral("ID"), key);
    if (!(storedYear(conn, key) > year || openingWritten(conn, opening)))
        throw Refusal(QStringLiteral("请先执行[第二步：帐套结转]！"));

    const QList<EndTable> tables = endTables(conn);
    // All headers are collected first, so a line table listed ahead of its header is still
    // recognised as belonging to one.
    QStringList headers;
    for (const EndTable& t : tables)
        if (isHeader(conn, t.name))
            headers << t.name;
    int deleted = 0;
    QStringList done;
    for (const EndTable& t : tables) {
        // Skips names listed twice and line tables already cleared with their header.
        if (done.contains(t.name))
            continue;
        const QString kind = kindOf(t.name);
        const QString header = kind + QStringLiteral("_ZB");
        if (t.name != header && headers.contains(header))
            continue; // cleared with its header
        // Such a table has no listed, dated header, so no date limits the delete: it loses all its
        // rows, including those of the new year. Marking a table with IsEnd has this effect.
        if (!headers.contains(t.name)) {
            // Rows of no dated document.
            deleted += conn.run(QStringLiteral("delete from ") + t.name);
            done << t.name;
            continue;
        }
        // Deferred expenses with an amount still to amortise stay, with all their rows.
        QString gone = QStringLiteral("RQ<?");
        if (kind == QLatin1String("FSD"))
            gone += QStringLiteral(" and ID not in (select ID from FSD_MX where WTX>0)");
        // Lines go before the header because their delete finds the documents by reading the
        // header table. For FSD the kept documents still have their FSD_MX rows when the header
        // delete evaluates the condition again.
        for (const EndTable& line : tables) {
            if (line.name == header || kindOf(line.name) != kind || headers.contains(line.name))
                continue;
            deleted += conn.run(QStringLiteral("delete from ") + line.name +
                                    QStringLiteral(" where ID in (select ID from ") + header +
                                    QStringLiteral(" where ") + gone + QLatin1Char(')'),
                                {opening});
            done << line.name;
        }
        deleted += conn.run(
            QStringLiteral("delete from ") + header + QStringLiteral(" where ") + gone, {opening});
        done << header;
    }
    // Opening documents of earlier years are removed whether or not their tables are in the
    // year-end list. Clearing 2024 removes those dated 2024-01-01 and keeps those of 2025-01-01.
    for (const char* kind : {"QCKCD", "QCKMD", "QCWLD"}) {
        const QString k = QLatin1String(kind);
        deleted += conn.run(QStringLiteral("delete from ") + k +
                                QStringLiteral("_MX where ID in (select ID from ") + k +
                                QStringLiteral("_ZB where RQ<?)"),
                            {opening});
        deleted += conn.run(QStringLiteral("delete from ") + k + QStringLiteral("_ZB where RQ<?"),
                            {opening});
    }
    tx.commit();
    return deleted;
}

} // namespace YearEndCarryOver
