#include "shell/business/SqlConsole.h"

#include "platform/db/Connection.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVector>

namespace {

// Only numbers, operators and parentheses: what a user without the administrator's rights may
// evaluate, so the console cannot reach tables or the server's functions for him.
bool isArithmetic(const QString& input) {
    static const QRegularExpression plain(QStringLiteral("^[0-9.+\\-*/%()\\s]+$"));
    return plain.match(input).hasMatch();
}

QString valueText(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

QString padded(const QString& text, int width) {
    return text.leftJustified(width + 1, QLatin1Char(' '));
}

} // namespace

QString SqlConsole::notAdministratorMessage() {
    return QStringLiteral("您不是[系统管理员]，不能执行此项操作！");
}

QString SqlConsole::errorMessage() {
    return QStringLiteral("命令有误！");
}

SqlConsole::Kind SqlConsole::classify(const QString& input) {
    const QString text = input.trimmed().toLower();
    if (text.isEmpty())
        return Empty;
    if (text.startsWith(QLatin1String("select")))
        return Query;
    for (const char* word : {"update", "delete", "insert", "alter", "drop"})
        if (text.startsWith(QLatin1String(word)))
            return Modify;
    return Expression;
}

SqlConsole::Result SqlConsole::run(const QString& input, const QString& loginName,
                                   const QString& output) {
    Result result{QString(), output};
    const Kind kind = classify(input);
    if (kind == Empty)
        return result;
    const bool admin = loginName.toLower() == QLatin1String("admin");
    if (!admin && kind != Expression) {
        result.message = notAdministratorMessage();
        return result;
    }
    try {
        QElapsedTimer clock;
        clock.start();
        if (kind == Modify) {
            conn_.exec(input);
            result.message = QStringLiteral("操作成功(耗时") +
                             QString::number(clock.elapsed() / 1000) + QStringLiteral("秒)！");
            return result;
        }
        if (kind == Expression) {
            if (!admin && !isArithmetic(input)) {
                result.message = notAdministratorMessage();
                return result;
            }
            QSqlQuery q = conn_.exec(QStringLiteral("select ") + input);
            if (!q.next())
                throw DbError(errorMessage());
            QString out = output;
            if (!out.isEmpty())
                out += QLatin1Char('\n');
            result.output = out + input + QLatin1Char('=') + valueText(q.value(0));
            return result;
        }
        QSqlQuery q = conn_.exec(input);
        const QSqlRecord record = q.record();
        QVector<QStringList> rows;
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < record.count(); ++i)
                row << valueText(q.value(i));
            rows << row;
        }
        const int seconds = int(clock.elapsed() / 1000);
        if (rows.isEmpty()) {
            result.message = QStringLiteral("无符合条件的数据！");
            return result;
        }
        // Each column is as wide as its widest caption or value, plus one blank.
        QVector<int> widths(record.count());
        for (int i = 0; i < record.count(); ++i) {
            widths[i] = record.fieldName(i).size();
            for (const QStringList& row : rows)
                widths[i] = qMax(widths[i], int(row[i].size()));
        }
        QString header;
        for (int i = 0; i < record.count(); ++i)
            header += padded(record.fieldName(i), widths[i]);
        QStringList lines;
        if (!output.isEmpty())
            lines << QString();
        lines << QString(header.size(), QLatin1Char('-')) << header
              << QString(header.size(), QLatin1Char('-'));
        QString last;
        for (const QStringList& row : rows) {
            last.clear();
            for (int i = 0; i < row.size(); ++i)
                last += padded(row[i], widths[i]);
            lines << last;
        }
        lines << QString(last.size(), QLatin1Char('-'))
              << QStringLiteral("本次查询耗时") + QString::number(seconds) +
                     QStringLiteral("秒,共") + QString::number(rows.size()) +
                     QStringLiteral("条记录");
        result.output = output.isEmpty()
                            ? lines.join(QLatin1Char('\n'))
                            : output + QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
        return result;
    } catch (const std::exception&) {
        result.message = errorMessage();
        result.output = output;
        return result;
    }
}
