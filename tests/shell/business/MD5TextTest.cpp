/*
 * Pins the exact text MD5Text returns: the digest of the text's GBK bytes as 32 upper-case hex
 * digits, put between single quotes only when the mode is "Q".
 */
#include "shell/business/MD5Text.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

TEST(MD5Text, UpperCaseHexOfTheCodePageBytes) {
    EXPECT_EQ(MD5Text(QString()), QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"));
    EXPECT_EQ(MD5Text(QStringLiteral("abc"), QStringLiteral("N")),
              QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
    // Modes "N" and "0" must both give the plain digest.
    EXPECT_EQ(MD5Text(QStringLiteral("abc"), QStringLiteral("0")),
              QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
    // Chinese text is hashed as its GBK bytes.
    EXPECT_EQ(MD5Text(QStringLiteral("中文密码")),
              QStringLiteral("CAB54837B8CB3345B7D7BD03E904D1C8"));
    const QRegularExpression hex(QStringLiteral("^[0-9A-F]{32}$"));
    for (const QString& t :
         {QString(), QStringLiteral("x"), QStringLiteral("长一点的文字 with ascii")})
        EXPECT_TRUE(hex.match(MD5Text(t)).hasMatch()) << t.toStdString();
}

TEST(MD5Text, ModeQGivesAQuotedLiteral) {
    // The quotes are part of the returned string, so this result has 34 characters instead of 32.
    EXPECT_EQ(MD5Text(QString(), QStringLiteral("Q")),
              QStringLiteral("'D41D8CD98F00B204E9800998ECF8427E'"));
    EXPECT_EQ(MD5Text(QStringLiteral("abc"), QStringLiteral("q")).size(), 32); // only "Q" quotes
}

} // namespace
