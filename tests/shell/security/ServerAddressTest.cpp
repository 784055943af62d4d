/*
 * Exercises ResolveServerAddress and IsServerAddress against a small HTTP server in the same
 * process. An AddressService points the resolver at its own port, records the request it receives
 * and plays back the body chosen by the test. The tests then check both results of the resolver:
 * the return value, true when the caller must stop, and the name, which is rewritten in place.
 * Server and resolver share one thread, so an answer only arrives because events are processed
 * while the resolver waits.
 */
#include "shell/security/NetroveHelper.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

// A one-route HTTP server on 127.0.0.1 that answers every GET with a fixed body (or never).
class AddressService {
public:
    AddressService() {
        // Port 0 lets the system choose a free port. The server must be listening before
        // serverPort() is put into the service URL below.
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, [this, s] {
                    // A header can arrive in several reads, so bytes collect until the blank line
                    // that ends it. The buffer is shared by all connections, so requests must come
                    // one after another.
                    buffer += s->readAll();
                    if (!buffer.contains("\r\n\r\n"))
                        return;
                    const QList<QByteArray> lines = buffer.split('\n');
                    requestLine = QString::fromLatin1(lines.value(0)).trimmed();
                    // Header names ignore letter case, so only the comparison is lowered; 11 is
                    // the length of "user-agent:" and the value keeps its case.
                    for (const QByteArray& l : lines)
                        if (l.toLower().startsWith("user-agent:"))
                            userAgent = QString::fromLatin1(l.mid(11)).trimmed();
                    // Without this the next request would be read with the first one's request
                    // line at its head.
                    buffer.clear();
                    // Counted before the silent check, so a request that gets no answer is still
                    // seen by the timeout test.
                    ++requests;
                    if (silent)
                        return;
                    const QByteArray reply = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n"
                                             "Content-Length: " +
                                             QByteArray::number(body.size()) +
                                             "\r\nConnection: close\r\n\r\n" + body;
                    s->write(reply);
                    // The socket closes only after the pending reply has been written.
                    s->disconnectFromHost();
                });
            }
        });
        SetServerAddressServiceUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort()));
        // Set anew for each service, so the short limit of the timeout test does not reach later
        // tests that create one.
        SetServerAddressTimeoutMs(3000);
    }
    ~AddressService() { SetServerAddressServiceUrl(QString()); }

    // The userId the last request asked for.
    QString askedName() const {
        // In "GET /path?query HTTP/1.1" the part between the two blanks, section 1, is the target.
        const QString target = requestLine.section(QLatin1Char(' '), 1, 1);
        return QUrlQuery(QUrl(target).query()).queryItemValue(QStringLiteral("userId"));
    }

    QTcpServer server;
    QByteArray buffer;
    QByteArray body;
    bool silent = false;
    int requests = 0;
    QString requestLine;
    QString userAgent;
};

TEST(ServerAddress, ARegisteredNameIsAskedInLowerCaseAndKeepsItsPort) {
    AddressService service;
    service.body = "203.0.113.7\r\n";
    // The host goes out as "myshop.org" without its port; the answer loses its line end and gets
    // ",1433" back.
    QString name = QStringLiteral("  MyShop.ORG,1433 ");
    EXPECT_FALSE(ResolveServerAddress(name));
    EXPECT_EQ(name, QStringLiteral("203.0.113.7,1433"));
    EXPECT_EQ(service.requests, 1);
    EXPECT_EQ(service.askedName(), QStringLiteral("myshop.org"));
    EXPECT_TRUE(service.requestLine.startsWith(QStringLiteral(
        "GET /Ashx/NetroveService.ashx?method=GetString&action=GetServerInternetIP&userId=")));
    EXPECT_EQ(service.userAgent, QStringLiteral("Mozilla/5.0 (compatible; MSIE 9.0; Windows NT "
                                                "6.1; Win64; x64; Trident/5.0)"));
}

TEST(ServerAddress, OtherNamesAreOnlyTrimmedAndLowered) {
    AddressService service;
    // This body would be accepted, so the unchanged host and the zero count both show that the
    // service was not asked.
    service.body = "203.0.113.7";
    QString name = QStringLiteral(" DB.Example.COM,1433 ");
    EXPECT_FALSE(ResolveServerAddress(name));
    EXPECT_EQ(name, QStringLiteral("db.example.com,1433"));
    EXPECT_EQ(service.requests, 0);
}

TEST(ServerAddress, NoUsableAnswerStopsTheCaller) {
    AddressService service;
    // A refused answer still leaves the name trimmed and lowered. An answer may bring its own
    // port, as ",1500" does, but 99999 exceeds the highest port, 65535.
    const struct {
        const char* body;
        bool stops;
        const char* result; // the name afterwards
    } cases[] = {
        {"", true, "shop.top"},
        {"   ", true, "shop.top"},
        {"<html>error</html>", true, "shop.top"},
        {"1.2.3.4; drop table GG_ZT", true, "shop.top"},
        {"host name with blanks", true, "shop.top"},
        {"2001:db8::5", false, "2001:db8::5"},
        {"db7.shop-net.cn", false, "db7.shop-net.cn"},
        {"198.51.100.2,1500", false, "198.51.100.2,1500"},
        {"198.51.100.2,99999", true, "shop.top"},
    };
    for (const auto& c : cases) {
        service.body = c.body;
        QString name = QStringLiteral("Shop.Top");
        EXPECT_EQ(ResolveServerAddress(name), c.stops) << c.body;
        EXPECT_EQ(name, QString::fromLatin1(c.result)) << c.body;
    }
}

TEST(ServerAddress, AServiceThatNeverAnswersTimesOut) {
    AddressService service;
    service.silent = true;
    // Must follow the constructor, which sets 3000.
    SetServerAddressTimeoutMs(300);
    QString name = QStringLiteral("slow.org");
    EXPECT_TRUE(ResolveServerAddress(name));
    // The request did arrive, so the stop comes from the missing answer and not from a failed
    // connection.
    EXPECT_EQ(service.requests, 1);
    EXPECT_EQ(name, QStringLiteral("slow.org"));
}

TEST(ServerAddress, WithoutAServiceARegisteredNameGetsNoAnswer) {
    SetServerAddressServiceUrl(QString());
    QString name = QStringLiteral("shop.org");
    EXPECT_TRUE(ResolveServerAddress(name));
}

TEST(ServerAddress, AcceptedAddressForms) {
    for (const char* ok :
         {"10.1.2.3", "10.1.2.3,1433", "::1", "[::1],5432", "fe80::1", "db", "db-1.shop.example"})
        EXPECT_TRUE(IsServerAddress(QString::fromLatin1(ok))) << ok;
    // The port must consist of digits only and not be zero, so "+5" and "0" fail; empty labels and
    // a leading hyphen fail in the host.
    for (const char* bad : {"", ",1433", "db,", "db,abc", "db,0", "-db", "db..x", "a b", "db;x",
                            "http://db", "db/x", "10.1.2.3,+5"})
        EXPECT_FALSE(IsServerAddress(QString::fromLatin1(bad))) << bad;
}

} // namespace
