/*
 * Turns the server name of an account set into something that can be connected to, asking a web
 * service when the name calls for it. ResolveServerAddress() splits off the port, askService()
 * fetches the answer, and IsServerAddress() judges that answer before it may replace the name. The
 * request blocks its caller in a local event loop until the reply finishes or the time runs out.
 */
#include "shell/security/NetroveHelper.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

namespace {

QString g_serviceUrl = QStringLiteral(OPTICAL_ADDRESS_SERVICE_URL);
int g_timeoutMs = 5000;

const char* kUserAgent =
    "Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; Win64; x64; Trident/5.0)";

bool isHostName(const QString& host) {
    // RFC 1123 labels: letters, digits and inner hyphens, at most 63 each, 253 in all.
    static const QRegularExpression label(
        QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    if (host.isEmpty() || host.size() > 253)
        return false;
    // Empty parts are kept by split(), so "a..b" and a trailing dot both fail on an empty label.
    const QStringList labels = host.split(QLatin1Char('.'));
    for (const QString& l : labels)
        if (!label.match(l).hasMatch())
            return false;
    return true;
}

// The plain-text answer of the service, empty on any error or after the time-out.
QString askService(const QString& name) {
    if (g_serviceUrl.isEmpty() || !QCoreApplication::instance())
        return QString();
    // The base address is joined as it stands, so it has to bring its own trailing slash.
    QUrl url(g_serviceUrl + QStringLiteral("Ashx/NetroveService.ashx"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("method"), QStringLiteral("GetString"));
    query.addQueryItem(QStringLiteral("action"), QStringLiteral("GetServerInternetIP"));
    query.addQueryItem(QStringLiteral("userId"), name);
    url.setQuery(query);
    if (!url.isValid())
        return QString();

    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(kUserAgent));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(g_timeoutMs);
    QNetworkReply* reply = manager.get(request);
    QEventLoop loop;
    // The transfer time-out only watches for a stalled transfer, while this timer limits the whole
    // request. abort() makes the reply emit finished, which also ends the loop.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&guard, &QTimer::timeout, reply, &QNetworkReply::abort);
    guard.start(g_timeoutMs);
    // A reply that has already finished will not emit the signal again, and the loop would then
    // have nothing to end it.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    QString answer;
    // An aborted request carries an error and so leaves the answer empty; of a good one at most
    // 4096 bytes are read.
    if (reply->error() == QNetworkReply::NoError)
        answer = QString::fromUtf8(reply->read(4096)).trimmed();
    reply->deleteLater();
    return answer;
}

} // namespace

bool IsServerAddress(const QString& text) {
    QString host = text;
    const int comma = host.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        bool ok = false;
        const int port = host.mid(comma + 1).toInt(&ok);
        // toInt() accepts a leading plus sign, so "host,+80" has to be refused separately.
        if (!ok || port < 1 || port > 65535 || host.mid(comma + 1).contains(QLatin1Char('+')))
            return false;
        host = host.left(comma);
    }
    // QHostAddress expects an IPv6 address without its square brackets.
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    QHostAddress address;
    if (address.setAddress(host))
        return address.protocol() == QAbstractSocket::IPv4Protocol ||
               address.protocol() == QAbstractSocket::IPv6Protocol;
    return isHostName(host);
}

bool ResolveServerAddress(QString& serverName) {
    serverName = serverName.trimmed().toLower();
    // Other names need no lookup; false tells the caller to go on with the trimmed, lower-cased
    // name.
    if (!serverName.contains(QLatin1String(".org")) && !serverName.contains(QLatin1String(".top")))
        return false;
    QString name = serverName;
    QString port;
    const int comma = name.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        // The comma stays with the port so that it can be appended again: "x.org,1433" splits into
        // "x.org" and ",1433". An answer "host" then becomes "host,1433", while "host,2000" is
        // taken unchanged.
        port = name.mid(comma);
        name = name.left(comma);
    }
    const QString answer = askService(name);
    // Only an address or a host name (with an optional port) is taken; anything else counts as
    // no answer. A port in the answer wins over the one of the name.
    if (answer.isEmpty() || !IsServerAddress(answer))
        return true;
    serverName = answer.contains(QLatin1Char(',')) ? answer : answer + port;
    return false;
}

QString ServerAddressServiceUrl() {
    return g_serviceUrl;
}

void SetServerAddressServiceUrl(const QString& baseUrl) {
    g_serviceUrl = baseUrl;
}

int ServerAddressTimeoutMs() {
    return g_timeoutMs;
}

void SetServerAddressTimeoutMs(int ms) {
    // Zero or a negative value restores the default of five seconds.
    g_timeoutMs = ms > 0 ? ms : 5000;
}
