/*
 * Turns one console input into new text for an output box or into a message. run sorts the input
 * by its opening word, turns away what the login may not do before the connection is used, then
 * executes it and lays a result set out as a text table. The helpers before it measure and pad
 * text in monospaced cells for that table. No state is kept between runs: the caller passes in the
 * old box text and gets back the new.
 */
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
    // No letter, quote or comma is in the set, so a column name or a function call fails:
    // "(12+3)*4" passes, "abs(1)" does not.
    static const QRegularExpression plain(QStringLiteral("^[0-9.+\\-*/%()\\s]+$"));
    return plain.match(input).hasMatch();
}

// NULL becomes an empty text, so it adds no width to a column and prints as blanks.
QString valueText(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

// Cells a text takes in a monospaced font: Chinese (and the other wide East Asian characters)
// take two, everything else one.
int cellsOf(const QString& text) {
    // Counted by code point, not by QChar: a character from U+20000 up is two QChars but must
    // count once, as two cells. "AB单价" gives 1+1+2+2 = 6.
    int cells = 0;
    for (const char32_t c : text.toUcs4()) {
        const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
                          (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
                          (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
                          (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                          (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                          (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
        cells += wide ? 2 : 1;
    }
    return cells;
}

// At least one blank is added, which keeps neighbouring columns apart. "单价" takes 4 cells, so at
// width 6 it gets 2+1 blanks and fills 7 cells.
QString padded(const QString& text, int width) {
    return text + QString(qMax(0, width - cellsOf(text)) + 1, QLatin1Char(' '));
}

} // namespace

QString SqlConsole::notAdministratorMessage() {
    return QStringLiteral("您不是[系统管理员]，不能执行此项操作！");
}

QString SqlConsole::errorMessage() {
    return QStringLiteral("命令有误！");
}

// Only the beginning is compared, without a word boundary. A statement with another first word,
// such as "create", counts as an Expression, and run puts "select " before it.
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
    // Starts with the old box text, so a return that sets only the message leaves the box
    // unchanged.
    Result result{QString(), output};
    const Kind kind = classify(input);
    if (kind == Empty)
        return result;
    const bool admin = loginName.toLower() == QLatin1String("admin");
    // Expressions get past this check for every login; isArithmetic limits them further down.
    if (!admin && kind != Expression) {
        result.message = notAdministratorMessage();
        return result;
    }
    try {
        QElapsedTimer clock;
        clock.start();
        if (kind == Modify) {
            conn_.exec(input);
            // Integer division gives whole seconds: 1900 ms shows as 1.
            result.message = QStringLiteral("操作成功(耗时") +
                             QString::number(clock.elapsed() / 1000) + QStringLiteral("秒)！");
            return result;
        }
        if (kind == Expression) {
            if (!admin && !isArithmetic(input)) {
                result.message = notAdministratorMessage();
                return result;
            }
            // The server does the calculation: "1+2" is sent as "select 1+2", and the first column
            // of the first row is the answer. The box then gets the input as typed, "1+2=3".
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
        // All rows are collected before any line is built, because a column's width depends on its
        // longest value.
        QVector<QStringList> rows;
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < record.count(); ++i)
                row << valueText(q.value(i));
            rows << row;
        }
        // Read after the last row was fetched, so the time covers execution and fetching but not
        // the layout.
        const int seconds = int(clock.elapsed() / 1000);
        if (rows.isEmpty()) {
            result.message = QStringLiteral("无符合条件的数据！");
            return result;
        }
        // Each column is as wide as its widest caption or value, plus one blank, counted in the
        // cells of a monospaced font so that the columns line up under Chinese text.
        QVector<int> widths(record.count());
        for (int i = 0; i < record.count(); ++i) {
            widths[i] = cellsOf(record.fieldName(i));
            for (const QStringList& row : rows)
                widths[i] = qMax(widths[i], cellsOf(row[i]));
        }
        QString header;
        for (int i = 0; i < record.count(); ++i)
            header += padded(record.fieldName(i), widths[i]);
        QStringList lines;
        // The empty entry becomes a blank line between the earlier output and this table once the
        // lines are joined.
        if (!output.isEmpty())
            lines << QString();
        // Measured on the padded header: columns of width 4 and 6 give 5+7 = 12 dashes.
        const QString rule(cellsOf(header), QLatin1Char('-'));
        lines << rule << header << rule;
        // Outlives the loop because the closing rule is measured on the last row. There is at
        // least one row here, and all rows are padded to the same widths.
        QString last;
        for (const QStringList& row : rows) {
            last.clear();
            for (int i = 0; i < row.size(); ++i)
                last += padded(row[i], widths[i]);
            lines << last;
        }
        lines << QString(cellsOf(last), QLatin1Char('-'))
              << QStringLiteral("本次查询耗时") + QString::number(seconds) +
                     QStringLiteral("秒,共") + QString::number(rows.size()) +
                     QStringLiteral("条记录");
        result.output = output.isEmpty()
                            ? lines.join(QLatin1Char('\n'))
                            : output + QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
        return result;
    } catch (const std::exception&) {
        // A refused statement and an expression without a result row end in the same text; the
        // cause is not passed on.
        result.message = errorMessage();
        result.output = output;
        return result;
    }
}
