/*
 * Closes an operator's shift: sums the audited bills not yet handed over, works out the cash to
 * pass on, and stores the result as a handover record. The order of calls is build, then the cash
 * setters, then checkIncoming, then confirm, and switchOperator last. Build only reads, while
 * confirm stamps the bills with the handover's ID, which keeps them out of the next shift. The
 * steps share the totals, the incoming user and the global operator data, which confirm still
 * needs to be those of the outgoing operator.
 */
#include "frontdesk/ShiftHandover.h"

#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/TransactionScope.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"

#include <algorithm>
#include <functional>

namespace {

using DecimalRounding::money;

// An amount that rounds to zero is stored as NULL, so 0.004 leaves the column empty.
QVariant orNull(double v) {
    return money(v) == 0 ? QVariant() : QVariant(money(v));
}

// Needs the bill header under the alias Z and one bound value, the operator's name. It begins with
// a space and no "and", so the text before it must end in "where" or "and". The update in confirm
// repeats the same conditions without the alias; both must change together.
const QString kShift =
    QStringLiteral(" Z.SHR=? and Z.SH='T' and (Z.ID_JBD is null or Z.ID_JBD='')");

} // namespace

// The position carries meaning: the first two have the trade sums, index 1 is counted as refunds,
// and position plus one numbers the columns of JBD_ZB. Reordering needs the names in build changed
// as well.
const char* const ShiftHandover::kTables[4] = {"XSD", "XTD", "CZD", "SKD"};

ShiftHandover::ShiftHandover(Connection& conn) : conn_(conn) {}

void ShiftHandover::build(const QString& operatorName, const QString& userCode,
                          const QString& proposed) {
    JBR = operatorName;
    BMBM = UserDept;
    BMMC = TFormDM::LookupName(QStringLiteral("BM_BM"), UserDept);
    ID = proposed;
    // Counts up the last four digits until the number is free, so an ID ending in 0099 is followed
    // by one ending in 0100. The proposed number must therefore end in a four-digit serial.
    while (conn_.scalar(QStringLiteral("select 1 from JBD_ZB where ID=?"), {ID}).isValid()) {
        const int serial = ID.right(4).toInt() + 1;
        ID = ID.left(ID.size() - 4) + QString::number(serial).rightJustified(4, QLatin1Char('0'));
    }
    const char* names[4] = {"销售出库单", "销售退货单", "会员充值单", "收款单"};
    kinds.clear();
    lines.clear();
    for (int i = 0; i < 4; ++i) {
        const QString t = QLatin1String(kTables[i]);
        Kind k;
        k.MC = QString::fromUtf8(names[i]);
        const bool trade = i < 2;
        Dataset sums(&conn_);
        // An aggregate without grouping returns one row even when no bill matches, so the result
        // is read without a test for empty. The sums from YJS to ZZK are requested only for the
        // two trade kinds.
        sums.open(QStringLiteral("select count(*) as SL%1 from %2_ZB Z where")
                          .arg(trade ? QStringLiteral(
                                           ",sum(Z.YJS) as YJS,sum(Z.EJS) as EJS,sum(Z.WJS) as WJS,"
                                           "sum(Z.TJE) as TJE,sum(Z.ZZK) as ZZK")
                                     : QString(),
                               t) +
                      kShift,
                  {operatorName});
        k.SL = sums.asInteger(QStringLiteral("SL"));
        if (trade) {
            k.YJS = money(sums.asFloat(QStringLiteral("YJS")));
            k.EJS = money(sums.asFloat(QStringLiteral("EJS")));
            k.WJS = money(sums.asFloat(QStringLiteral("WJS")));
            k.TJE = money(sums.asFloat(QStringLiteral("TJE")));
            k.ZZK = money(sums.asFloat(QStringLiteral("ZZK")));
        }
        const double cash =
            money(conn_
                      .scalar(QStringLiteral("select sum(J.JSJE) from %1_JS J, %1_ZB Z where "
                                             "J.ID=Z.ID and J.LX=0 and")
                                      .arg(t) +
                                  kShift,
                              {operatorName})
                      .toDouble());
        (i == 1 ? k.TXJ : k.SXJ) = cash;
        kinds << k;

        Dataset methods(&conn_);
        methods.open(
            QStringLiteral(
                "select J.BM,J.MC,sum(J.JSJE) as JE from %1_JS J, %1_ZB Z where J.ID=Z.ID and")
                    .arg(t) +
                kShift + QStringLiteral(" group BY J.BM,J.MC order by J.BM"),
            {operatorName});
        // Methods are merged over the bill kinds by BM, and the first MC met for a code is kept.
        // Refunds from returns gather in TK, all other amounts in SK, so a method with 500
        // received and 120 refunded ends with YE 380.
        for (methods.first(); !methods.eof(); methods.next()) {
            const QString bm = methods.asString(QStringLiteral("BM"));
            auto it = std::find_if(lines.begin(), lines.end(),
                                   [&](const MethodLine& l) { return l.BM == bm; });
            if (it == lines.end()) {
                lines.append({bm, methods.asString(QStringLiteral("MC"))});
                it = lines.end() - 1;
            }
            (i == 1 ? it->TK : it->SK) += money(methods.asFloat(QStringLiteral("JE")));
        }
    }
    for (MethodLine& l : lines)
        l.YE = money(l.SK - l.TK);
    // Sales cash of 1000, refunds of 200 and top-ups of 300 give 1100. This must be set before
    // setInitialCash, which adds the float to it.
    YYJE = money(kinds[0].SXJ - kinds[1].TXJ + kinds[2].SXJ);
    carriedFloat_ = money(
        conn_.scalar(QStringLiteral("select CSJE from BM_YG where BM=?"), {userCode}).toDouble());
    setInitialCash(carriedFloat_);
}

// Recomputes QXJE each time, so the float may be corrected repeatedly: 200 on takings of 1100
// gives 1300.
void ShiftHandover::setInitialCash(double value) {
    CSJE = money(value);
    QXJE = money(YYJE + CSJE);
}

// The flag tells an entered 0 from no entry. Confirm stores the first as 0 and the second as NULL,
// and only an entry changes the float of the incoming operator.
void ShiftHandover::setKeptCash(double value) {
    BBYE = money(value);
    bbyeGiven = true;
}

double ShiftHandover::handedOver() const {
    return money(QXJE - BBYE);
}

// Besides being accepted, the login must belong to the very employee named. A failed check leaves
// a previously accepted successor in place. Success fills GBRBM, without which confirm refuses,
// and the user data that switchOperator installs.
bool ShiftHandover::checkIncoming(const QString& employeeCode, const QString& password,
                                  QString& message) {
    LoginCheck check;
    if (check.check(conn_, employeeCode, password) != LoginCheck::Accepted ||
        check.user().UserCode != employeeCode) {
        message = QStringLiteral("[密码]错,请重新填写!");
        return false;
    }
    incoming_ = check.user();
    incoming_.LoginName =
        conn_.scalar(QStringLiteral("select DLMC from BM_YG where BM=?"), {employeeCode})
            .toString();
    GBRBM = employeeCode;
    GBR = incoming_.OperatorName;
    return true;
}

void ShiftHandover::confirm() {
    if (GBRBM.isEmpty())
        throw DbError(QStringLiteral("请先填写[接班人]！"));
    // Stamping the bills, moving the float and writing the record form one transaction, so a
    // failure leaves the bills open for another handover.
    TransactionScope scope(conn_);
    for (const char* t : kTables)
        conn_.exec(QStringLiteral("update %1_ZB set ID_JBD=? where SHR=? and SH='T' and (ID_JBD is "
                                  "null or ID_JBD='')")
                       .arg(QLatin1String(t)),
                   {ID, JBR});
    // The outgoing float is cleared before the incoming one is set. If both are the same person,
    // the reverse order would wipe out the kept cash.
    conn_.exec(QStringLiteral("update BM_YG set CSJE=0 where BM=?"), {UserCode});
    if (bbyeGiven)
        conn_.exec(QStringLiteral("update BM_YG set CSJE=? where BM=?"), {BBYE, GBRBM});
    QStringList cols = {"ID", "RQ",   "JBR",  "GBR",  "BMBM", "BMMC",
                        "SH", "CSJE", "YYJE", "QXJE", "BBYE", "BZ"};
    // Values must follow the order of the column names above; a new column needs an entry at the
    // same place in both lists.
    QVariantList values = {ID,
                           ServerDate,
                           JBR,
                           GBR,
                           BMBM,
                           BMMC,
                           QStringLiteral("T"),
                           orNull(CSJE),
                           orNull(YYJE),
                           orNull(QXJE),
                           bbyeGiven ? QVariant(BBYE) : QVariant(),
                           BZ};
    // Adds SL1, XJ1 and so on up to 4, with the five trade sums for 1 and 2 only. XJ2 holds the
    // cash refunded, the others the cash received. The four kinds must exist, so build has to have
    // run.
    for (int i = 0; i < 4; ++i) {
        const Kind& k = kinds.at(i);
        const QString n = QString::number(i + 1);
        cols << QStringLiteral("SL") + n << QStringLiteral("XJ") + n;
        values << (k.SL ? QVariant(k.SL) : QVariant()) << orNull(i == 1 ? k.TXJ : k.SXJ);
        if (i < 2) {
            for (const char* f : {"YJS", "EJS", "WJS", "TJE", "ZZK"})
                cols << QLatin1String(f) + n;
            values << orNull(k.YJS) << orNull(k.EJS) << orNull(k.WJS) << orNull(k.TJE)
                   << orNull(k.ZZK);
        }
    }
    // The question marks are counted from the column list. SJ stands outside it because its value
    // is an expression of the database, not a bound value.
    conn_.exec(QStringLiteral("insert into JBD_ZB(%1,SJ) values(%2,%3)")
                   .arg(cols.join(QLatin1Char(',')),
                        QStringList(QList<QString>(cols.size(), QStringLiteral("?")))
                            .join(QLatin1Char(',')),
                        conn_.dialect().now()),
               values);
    for (int i = 0; i < lines.size(); ++i) {
        const MethodLine& l = lines.at(i);
        conn_.exec(QStringLiteral("insert into JBD_MX(ID,XH,BM,MC,SK,TK,YE) values(?,?,?,?,?,?,?)"),
                   {ID, i + 1, l.BM, l.MC, orNull(l.SK), orNull(l.TK), orNull(l.YE)});
    }
    scope.commit();
    // Set after the commit, so a failed attempt does not count as confirmed.
    confirmed_ = true;
}

// Needs a successful checkIncoming and must come after confirm, which clears the float of the
// current UserCode. HideCost is worked out last, when the new operator's rights are already in
// place.
void ShiftHandover::switchOperator() {
    ::LoginName = incoming_.LoginName;
    ::UserCode = incoming_.UserCode;
    ::UserID = incoming_.UserID;
    ::OperatorName = incoming_.OperatorName;
    ::UserDept = incoming_.UserDept;
    ::RightsMenu = incoming_.RightsMenu;
    ::RightsBill = incoming_.RightsBill;
    ::RightsDept = incoming_.RightsDept;
    ::RightsOther = incoming_.RightsOther;
    ::HideCost = TFormDM::DenyOther(nullptr, QStringLiteral("SEE_CB"), false);
}

// A key only has to occur somewhere in the name, in any letter case, so "lblCSJE1" yields CSJE. If
// a name contains several keys, the earlier table entry wins. An unknown name returns false and
// leaves value untouched.
bool ShiftHandover::reportValue(const QString& name, int currentLine, QString& value) const {
    const QString n = name.toUpper();
    auto num = [](double v) { return QString::number(v, 'f', 2); };
    // value() returns a copy, or a default entry before build has run; the reference keeps that
    // copy alive until the function returns, which the lambdas below rely on.
    const Kind& sale = kinds.value(0);
    const struct {
        const char* key;
        std::function<QString()> get;
    } table[] = {
        {"JBR", [&] { return JBR; }},
        {"GBR", [&] { return GBR; }},
        {"KDSL", [&] { return QString::number(kinds.value(0).SL); }},
        {"TDSL", [&] { return QString::number(kinds.value(1).SL); }},
        {"CZSL", [&] { return QString::number(kinds.value(2).SL); }},
        {"BBSK", [&] { return num(kinds.value(0).SXJ); }},
        {"BBTK", [&] { return num(kinds.value(1).TXJ); }},
        {"BBCZ", [&] { return num(kinds.value(2).SXJ); }},
        {"CSJE", [&] { return num(CSJE); }},
        {"QXJE", [&] { return num(QXJE); }},
        {"YYJE", [&] { return num(YYJE); }},
        {"BBYE", [&] { return num(BBYE); }},
        {"SJJE", [&] { return num(handedOver()); }},
        {"SKHJ",
         [&] {
             // The sum covers the net YE of every method, whichever line is being printed.
             double s = 0;
             for (const MethodLine& l : lines)
                 s += l.YE;
             return num(s);
         }},
        {"YJS_JB", [&] { return num(sale.YJS); }},
        {"EJS_JB", [&] { return num(sale.EJS); }},
        {"WJS_JB", [&] { return num(sale.WJS); }},
        {"TJE_JB", [&] { return num(sale.TJE); }},
        {"ZZK_JB", [&] { return num(sale.ZZK); }},
        {"JSFS_JB", [&] { return lines.value(currentLine).MC; }},
        {"JSJE_JB", [&] { return num(lines.value(currentLine).YE); }},
    };
    for (const auto& e : table)
        if (n.contains(QLatin1String(e.key))) {
            value = e.get();
            return true;
        }
    return false;
}

// The login name admin, in any letter case, passes without a look at the rights.
bool ShiftMenuAllowed(const QString& loginName, const QString& rightsMenu, const QString& code) {
    if (loginName.compare(QLatin1String("admin"), Qt::CaseInsensitive) == 0)
        return true;
    return TFormDM::RightsContain(rightsMenu, code);
}

void DeleteHungSales(Connection& conn, const QString& operatorName) {
    // The lines go first because they are found through their headers; with the headers deleted
    // the subquery would match nothing and the lines would remain. The transaction keeps both
    // deletions together.
    TransactionScope scope(conn);
    conn.exec(QStringLiteral(
                  "delete from XSD_MX where ID in (select ID from XSD_ZB where ZDR=? and SH='F')"),
              {operatorName});
    conn.exec(QStringLiteral("delete from XSD_ZB where ZDR=? and SH='F'"), {operatorName});
    scope.commit();
}
