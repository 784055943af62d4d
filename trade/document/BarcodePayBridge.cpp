/*
 * Takes a barcode payment through an external program, exchanging XML files with it in that
 * program's folder. The caller writes the request with writeRequest() first and then calls pay(),
 * which runs the program and passes judgement to readAnswer(). The file names are fixed for each
 * kind, so two payments of one kind at the same time would overwrite each other's files. A payment
 * counts as made when the answer reports code 0 and repeats the bill's number and amount.
 */
#include "trade/document/BarcodePayBridge.h"

#include "platform/core/ProgramFolder.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString kFailed = QStringLiteral("支付失败");

} // namespace

QString BarcodePayBridge::program() {
    // Without an ini file, or with the setting empty, the program under the program folder is
    // used. A configured path also moves the exchange files, because folder() is derived from it.
    const QString set = IniDefault ? IniDefault->readString(QStringLiteral("Public"),
                                                            QStringLiteral("BarcodePayProgram"))
                                   : QString();
    return set.isEmpty() ? ProgramFolder::file(QStringLiteral("Korbent/Korbent.exe")) : set;
}

QString BarcodePayBridge::folder() {
    // The closing slash is needed: the file names are appended to this directly.
    return QFileInfo(program()).absolutePath() + QLatin1Char('/');
}

QString BarcodePayBridge::requestFile(Kind kind) {
    return folder() +
           (kind == Alipay ? QStringLiteral("AliPayIn.xml") : QStringLiteral("WxPayIn.xml"));
}

QString BarcodePayBridge::answerFile(Kind kind) {
    return folder() +
           (kind == Alipay ? QStringLiteral("AliPayOut.xml") : QStringLiteral("WxPayOut.xml"));
}

QString BarcodePayBridge::argument(Kind kind) {
    return kind == Alipay ? QStringLiteral("Ali") : QStringLiteral("Wx");
}

bool BarcodePayBridge::writeRequest(Kind kind, const Request& r) {
    QFile file(requestFile(kind));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument(QStringLiteral("1.0"));
    // Both kinds send the same amount text, as total_amount or as total_fee; readAnswer() accepts
    // either name.
    const QString amount = DecimalRounding::decimalText(r.amount);
    if (kind == Alipay) {
        xml.writeStartElement(QStringLiteral("AliPayIn"));
        xml.writeTextElement(QStringLiteral("out_trade_no"), r.tradeNo);
        xml.writeTextElement(QStringLiteral("auth_code"), r.authCode);
        xml.writeTextElement(QStringLiteral("total_amount"), amount);
        xml.writeTextElement(QStringLiteral("subject"), QStringLiteral("条码支付"));
        xml.writeTextElement(QStringLiteral("body"), r.body);
        xml.writeTextElement(QStringLiteral("operator_id"), r.operatorId);
        xml.writeTextElement(QStringLiteral("store_id"), r.storeId);
    } else {
        xml.writeStartElement(QStringLiteral("WxPayIn"));
        xml.writeTextElement(QStringLiteral("out_trade_no"), r.tradeNo);
        xml.writeTextElement(QStringLiteral("auth_code"), r.authCode);
        xml.writeTextElement(QStringLiteral("total_fee"), amount);
        xml.writeTextElement(QStringLiteral("body"), r.body);
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return file.error() == QFile::NoError;
}

// The request is not written here; it serves to compare the answer with.
BarcodePayBridge::Outcome BarcodePayBridge::pay(Kind kind, const Request& request, int timeoutMs) {
    // An answer left by an earlier payment must not be read as this one's. If the program writes
    // nothing, the file is missing and readAnswer() reports failure.
    QFile::remove(answerFile(kind));
    const RunResult run = RunAndWait(program(), {argument(kind)}, timeoutMs);
    // A timeout ends here without a look at the answer file. For any other status the answer
    // decides, not how the program ended.
    if (run.status == RunResult::TimedOut)
        return {false, QStringLiteral("支付超时，未收款！")};
    return readAnswer(kind, request);
}

BarcodePayBridge::Outcome BarcodePayBridge::readAnswer(Kind kind, const Request& request) {
    QFile file(answerFile(kind));
    if (!file.open(QIODevice::ReadOnly))
        return {false, kFailed};
    QXmlStreamReader xml(&file);
    QString code, message, tradeNo, amount;
    bool haveCode = false;
    // Only the root element's children count; reading on past the root would report the end of
    // the file as an error.
    if (xml.readNextStartElement()) {
        while (xml.readNextStartElement()) {
            const QString name = xml.name().toString();
            // Reads up to the child's end tag, which keeps the loop on the root's children. A
            // child with elements of its own raises a reader error, and the answer is then refused
            // below.
            const QString text = xml.readElementText().trimmed();
            if (name == QLatin1String("retCode")) {
                code = text;
                haveCode = true;
            } else if (name == QLatin1String("retMessage")) {
                message = text;
            } else if (name == QLatin1String("out_trade_no")) {
                tradeNo = text;
            } else if (name == QLatin1String("total_amount") ||
                       name == QLatin1String("total_fee")) {
                amount = text;
            }
        }
    }
    // Checked before number and amount, so that the program's own message reaches the user when it
    // gave one.
    if (xml.hasError() || !haveCode || code != QLatin1String("0"))
        return {false, message.isEmpty() ? kFailed : message};
    // Catches an answer that belongs to another bill, and one without a number.
    if (tradeNo != request.tradeNo)
        return {false, QStringLiteral("支付结果的交易号与本单不符，未收款！")};
    bool ok = false;
    const double paid = amount.toDouble(&ok);
    // A missing or unreadable amount leaves `ok` false and is refused. The difference is rounded
    // to 2 places before the comparison, so binary noise does not count: for 12.30 an answer of
    // 12.3 passes, while 12.31 differs by 0.01 and is refused.
    if (!ok || DecimalRounding::roundHalfAway(paid - request.amount, 2) != 0)
        return {false, QStringLiteral("支付结果的金额与应收金额不符，未收款！")};
    return {true, message};
}
