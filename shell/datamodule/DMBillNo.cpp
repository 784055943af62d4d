#include "shell/datamodule/DMForm.h"

#include "platform/db/SqlQuote.h"
#include "platform/db/TransactionScope.h"
#include "platform/ui/Prompt.h"

namespace {

constexpr int kLastDigitSerial = 9999;
constexpr int kLastSerial = 10000 + 26 * 1000 - 1; // "Z999"

Connection& mainConnection() {
    return TFormDM::Instance().MainConnection;
}

void requireKind(const QString& kind) {
    if (!isPlainIdentifier(kind))
        throw DbError(QStringLiteral("无效的单据类型：") + kind);
}

// The serial as the number's last four characters: 0001..9999, then A000..Z999.
QString serialText(int serial) {
    if (serial <= kLastDigitSerial)
        return QStringLiteral("%1").arg(serial, 4, 10, QLatin1Char('0'));
    if (serial > kLastSerial)
        throw DbError(QStringLiteral("今天的单据号已经用完！"));
    const int above = serial - kLastDigitSerial - 1;
    return QChar(QLatin1Char('A').unicode() + above / 1000) +
           QStringLiteral("%1").arg(above % 1000, 3, 10, QLatin1Char('0'));
}

// The serial of a number's last four characters; -1 when they are no serial.
int serialOf(const QString& last4) {
    if (last4.size() != 4)
        return -1;
    bool ok = false;
    const int n = last4.toInt(&ok);
    if (ok && last4.at(0).isDigit())
        return n;
    const QChar letter = last4.at(0);
    const int rest = last4.mid(1).toInt(&ok);
    if (!ok || letter < QLatin1Char('A') || letter > QLatin1Char('Z') || !last4.at(1).isDigit())
        return -1;
    return kLastDigitSerial + 1 + (letter.unicode() - 'A') * 1000 + rest;
}

QString today() {
    return TFormDM::DateStr(ServerDate);
}

// yymmdd + operator + station: the operator's numbers of the day begin with it.
QString todaysPrefix() {
    if (UserID.isEmpty())
        UserID = UserCode.right(4);
    return today().right(6) + UserID + StationCode;
}

const QString kSerialWhere = QStringLiteral(" where YGBM=? and DJLX=? and RQ=?");

} // namespace

QString TFormDM::NextBillNo(const QString& kind, Connection* conn) {
    // Only read: the row is the save's to start, inside its transaction and under its lock.
    const QString prefix = todaysPrefix();
    const int serial = (conn ? *conn : mainConnection())
                           .scalar(QStringLiteral("select LSH from GG_LSH") + kSerialWhere,
                                   {UserCode, kind, today()})
                           .toInt();
    return prefix + serialText(serial + 1);
}

QString TFormDM::SaveBillNo(const QString& kind, const QString& billNo, Connection* conn) {
    requireKind(kind);
    Connection& c = conn ? *conn : mainConnection();
    TransactionScope scope(c); // joins the caller's saving transaction
    const QVariantList key = {UserCode, kind, today()};
    // Today's row made when missing (the earlier days' rows of the kind go with it); two
    // workstations making it at once both go on, the second waiting for the first's row (the
    // server) or the write lock (the embedded engine). Then the row is locked: a second
    // workstation waits here until the first has committed or rolled back its bill.
    const int created = c.run(QStringLiteral("insert into GG_LSH(YGBM,DJLX,RQ,LSH) "
                                             "values(?,?,?,0) on conflict do nothing"),
                              key);
    if (created > 0)
        c.run(QStringLiteral("delete from GG_LSH where YGBM=? and DJLX=? and RQ<?"), key);
    const int stored =
        c.scalar(QStringLiteral("select LSH from GG_LSH") + kSerialWhere + c.dialect().forUpdate(),
                 key)
            .toInt();

    const QString prefix = todaysPrefix();
    const int proposed = billNo.size() == prefix.size() + 4 && billNo.startsWith(prefix)
                             ? serialOf(billNo.right(4))
                             : -1;
    if (proposed <= 0) {
        // Not a number of this operator's day: saved as typed, the serial stays.
        scope.commit();
        return billNo;
    }

    const QString header = kind + QStringLiteral("_ZB");
    const bool checkHeader = c.tableExists(header);
    auto used = [&](int serial) {
        return checkHeader && c.scalar(c.dialect().limit(QStringLiteral("select 1 from ") + header +
                                                             QStringLiteral(" where ID=?"),
                                                         1),
                                       {prefix + serialText(serial)})
                                  .isValid();
    };
    int serial = proposed;
    if (used(serial)) {
        serial = stored + 1;
        while (used(serial))
            ++serial;
    }
    if (serial > stored)
        c.run(QStringLiteral("update GG_LSH set LSH=?") + kSerialWhere,
              {serial, UserCode, kind, today()});
    scope.commit();
    return prefix + serialText(serial);
}

QString TFormDM::SeekBill(const QString& kind, const QString& currentID, const QString& direction) {
    requireKind(kind);
    if (currentID.isEmpty())
        return QString();
    Connection& c = mainConnection();
    const bool prior = direction.compare(QLatin1String("prior"), Qt::CaseInsensitive) == 0;

    QString condition;
    QVariantList binds = {currentID};
    if (DenyOther(nullptr, QStringLiteral("SEE_ALL_DJ"), false)) {
        condition += QStringLiteral(" and ZDR=?");
        binds << OperatorName;
    }
    if (kind == QLatin1String("DBD"))
        condition += DeptFilter(QStringLiteral("DCBMBM"), QStringLiteral("and"));
    else if (kind != QLatin1String("JZPZ"))
        condition += DeptFilter(QStringLiteral("BMBM"), QStringLiteral("and"));
    const QString sql = QStringLiteral("select ID from ") + kind + QStringLiteral("_ZB where ID") +
                        (prior ? QStringLiteral("<?") : QStringLiteral(">?")) + condition +
                        QStringLiteral(" order by ID") +
                        (prior ? QStringLiteral(" desc") : QString());
    const QVariant found = c.scalar(c.dialect().limit(sql, 1), binds);
    if (found.isValid())
        return found.toString();

    const QString prefix = todaysPrefix();
    if (currentID.startsWith(prefix)) {
        // The letter serials follow 9999, so stepping runs through them too.
        const int n = serialOf(currentID.right(4));
        if (n < 0)
            return prefix + QStringLiteral("0001");
        int serial;
        if (prior)
            serial = n > 1 ? n - 1 : kLastDigitSerial;
        else
            serial = n >= kLastSerial ? 1 : n + 1;
        return prefix + serialText(serial);
    }
    if (!prior)
        return prefix + QStringLiteral("0001");
    Prompt::instance().message(nullptr, QStringLiteral("不好意思，前面已经没有单据了！"),
                               QStringLiteral("提示"), MB::OK);
    return currentID;
}

void TFormDM::SetSummaryFromBillName(const QString& shortName, Dataset& dataSet,
                                     const QString& extra) {
    Connection& c = mainConnection();
    const QVariant fullName =
        c.scalar(c.dialect().limit(QStringLiteral("select FullName from GG_PZ where ") +
                                       Dialect::like(QStringLiteral("ShortName")),
                                   1),
                 {Dialect::likeValue(shortName, Dialect::Match::Prefix)});
    if (!fullName.isValid())
        return;
    QString summary = fullName.toString().remove(QStringLiteral("单"));
    if (!extra.isEmpty())
        summary += QLatin1Char('[') + extra + QLatin1Char(']');
    dataSet.edit();
    dataSet.setValue(QStringLiteral("ZY"), summary);
}
