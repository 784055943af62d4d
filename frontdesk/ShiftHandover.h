#pragma once

#include "platform/db/Connection.h"
#include "shell/security/LoginCheck.h"

#include <QList>
#include <QString>

// The shift handover "交(接)班单" (JBD): everything the outgoing operator audited since the last
// handover (bills with SHR = the operator, SH = "T" and no ID_JBD), the cash that should be in
// the drawer, and the float left for the next shift. confirm() stamps the shift's bills with
// the handover number, moves the floats and writes the bill in one transaction; the window
// prints after the commit and switches the login when it closes.
class ShiftHandover {
public:
    struct Kind {
        QString MC;
        int SL = 0;
        double SXJ = 0, TXJ = 0, YJS = 0, EJS = 0, WJS = 0, TJE = 0, ZZK = 0;
    };
    struct MethodLine {
        QString BM, MC;
        double SK = 0, TK = 0, YE = 0;
    };

    explicit ShiftHandover(Connection& conn);

    // Sums the shift of operatorName (employee userCode) under a number derived from proposed
    // (NextBillNo "JBD"): while a handover holds it, its last four digits step up.
    void build(const QString& operatorName, const QString& userCode, const QString& proposed);

    QString ID, JBR, BMBM, BMMC, GBR, GBRBM, BZ;
    QList<Kind> kinds; // sales, returns, top-ups, receipts
    QList<MethodLine> lines;
    double CSJE = 0, YYJE = 0, QXJE = 0, BBYE = 0;
    bool bbyeGiven = false;
    // The float carried from the previous shift cannot be changed.
    bool initialCashEditable() const { return carriedFloat_ == 0; }
    void setInitialCash(double value);
    void setKeptCash(double value);
    // Cash handed over: QXJE - BBYE.
    double handedOver() const;

    // The incoming employee's password, by the login's rule; on success the login user the
    // switch will apply. False with the message "[密码]错,请重新填写!".
    bool checkIncoming(const QString& employeeCode, const QString& password, QString& message);
    // Stamps, floats and the bill in one transaction. Throws DbError; then nothing is written.
    void confirm();
    bool confirmed() const { return confirmed_; }
    // The login state becomes the incoming employee's (rights as the login gives them,
    // HideCost by SEE_CB).
    void switchOperator();

    // The print variables of the bill; currentLine is the line being printed (-1 none). False
    // when the name is not one of the bill's own.
    bool reportValue(const QString& name, int currentLine, QString& value) const;

    static const char* const kTables[4];

private:
    Connection& conn_;
    double carriedFloat_ = 0;
    bool confirmed_ = false;
    LoginUser incoming_;
};

// The shift's menu rights: the administrator, or the quoted code in RightsMenu. An empty list
// grants nothing.
bool ShiftMenuAllowed(const QString& loginName, const QString& rightsMenu, const QString& code);

// Deletes the operator's unaudited sales bills (ZDR = operatorName, SH 'F': the hung counter
// sales among them), lines first, in one transaction. Throws DbError.
void DeleteHungSales(Connection& conn, const QString& operatorName);
