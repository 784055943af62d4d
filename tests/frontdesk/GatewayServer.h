#pragma once

#include <QByteArray>
#include <QList>
#include <QQueue>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

// A small HTTP server on 127.0.0.1 for the gateway tests: records every request line and
// answers the scripted bodies in order (the last one again when the script runs out).
class GatewayServer : public QObject {
public:
    struct Request {
        QByteArray method;
        QByteArray target; // path and query as sent
    };

    GatewayServer() {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] { serve(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
    void answer(const QByteArray& body) { answers_.enqueue(body); }
    void clearAnswers() { answers_.clear(); }
    QList<Request> requests;

private:
    void serve(QTcpSocket* s) {
        QByteArray& buffer = buffers_[s];
        buffer += s->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> line = buffer.left(buffer.indexOf("\r\n")).split(' ');
        buffers_.remove(s);
        requests.append({line.value(0), line.value(1)});
        QByteArray body = answers_.size() > 1 ? answers_.dequeue() : answers_.value(0);
        s->write(
            "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
            QByteArray::number(body.size()) + "\r\n\r\n" + body);
        s->disconnectFromHost();
    }
    QTcpServer server_;
    QQueue<QByteArray> answers_;
    QHash<QTcpSocket*, QByteArray> buffers_;
};
