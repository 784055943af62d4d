/*
 * Builds the statements and texts for a log list: open loads a period into a dataset, rowFilter
 * makes a condition for those rows, and clear and reportTitle stand alone. The functions share no
 * state. filterFields and rowFilter hold the same captions as separate literals, so a caption must
 * be changed in both.
 */
#include "shell/business/SystemLogQuery.h"

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/SqlQuote.h"

namespace SystemLogQuery {

QStringList filterFields() {
    return {QStringLiteral("全部"),     QStringLiteral("员工编码"),   QStringLiteral("员工名称"),
            QStringLiteral("操作内容"), QStringLiteral("计算机名称"), QStringLiteral("计算机IP")};
}

QString rowFilter(const QString& field, const QString& text) {
    if (text.isEmpty())
        return QString();
    const QString prefix = sqlQuote(Dialect::likeValue(text, Dialect::Match::Prefix));
    const QString anywhere = sqlQuote(Dialect::likeValue(text, Dialect::Match::Contains));
    const QString code = Dialect::like(QStringLiteral("BM"), prefix);
    const struct {
        const char* choice;
        const char* column;
    } columns[] = {{"员工名称", "MC"},
                   {"操作内容", "CONTENT"},
                   {"计算机名称", "COMPUTER_NAME"},
                   {"计算机IP", "COMPUTER_IP"}};
    if (field == QStringLiteral("员工编码"))
        return code;
    // A choice that matches no caption, "全部" among them, runs through the whole loop and gets the
    // code condition and the four column conditions joined by or.
    QStringList any{code};
    for (const auto& c : columns) {
        const QString condition = Dialect::like(QLatin1String(c.column), anywhere);
        if (field == QString::fromUtf8(c.choice))
            return condition;
        any << condition;
    }
    return any.join(QStringLiteral(" or "));
}

void open(Dataset& log, const QDate& from, const QDate& to) {
    log.close();
    // Both bounds are included and are bound as text with a time of day: the same date for from
    // and to covers that day from 00:00:00 to 23:59:59.
    log.setSql(QStringLiteral("select * from GG_LOG where LOGIN_TIME between :rq1 and :rq2 "
                              "order by LOGIN_TIME desc"));
    log.clearParams();
    log.setParam(QStringLiteral("rq1"),
                 from.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"));
    log.setParam(QStringLiteral("rq2"),
                 to.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59"));
    log.open();
}

void clear(Connection& conn) {
    conn.exec(QStringLiteral("delete from GG_LOG"));
}

QString reportTitle(const QString& caption, const QDate& day) {
    return caption + QLatin1Char('-') + day.toString(QStringLiteral("yyyyMMdd"));
}

} // namespace SystemLogQuery
