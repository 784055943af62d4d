#pragma once

#include <QString>

// The exchange with the outside bar-code payment program: a request file is written, the
// program is started with "Ali" or "Wx" and awaited within a time limit, and its answer file is
// read. The program's path is Default.ini [Public] BarcodePayProgram (by default
// "Korbent/Korbent.exe" of the program folder); the files lie in its folder.
//
// A payment counts only on the explicit success code "0" in an answer that names the same trade
// number and amount as the request; anything else is not paid and says why.
class BarcodePayBridge {
public:
    enum Kind { Alipay, WeChat };
    struct Request {
        QString tradeNo;  // the bill number
        QString authCode; // the payment code typed or scanned
        double amount = 0;
        QString body; // the bill's summary
        QString operatorId;
        QString storeId;
    };
    struct Outcome {
        bool paid = false;
        QString message;
    };

    static QString program();
    static QString folder();
    static QString requestFile(Kind kind);
    static QString answerFile(Kind kind);
    static QString argument(Kind kind);
    // How long the program may take.
    static constexpr int kTimeoutMs = 120000;

    // Writes the request file. False when it cannot be written.
    static bool writeRequest(Kind kind, const Request& request);
    // Runs the program on a written request and reads its answer.
    static Outcome pay(Kind kind, const Request& request, int timeoutMs = kTimeoutMs);
    // The answer file judged against the request.
    static Outcome readAnswer(Kind kind, const Request& request);
};
