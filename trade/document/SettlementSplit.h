#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "trade/document/BarcodePayBridge.h"

#include <QString>
#include <functional>

// The split of what a customer pays for one sales bill over several settlement methods: the
// rules of the split window without its widgets. It works on the caller's header and settlement
// lines and writes SK, ZL, XJS, EJS, WJS back; nothing reaches the database here.
//
// Bill mode has no options; counter mode has the coupon promotion options of GG_XTBL.
class SettlementSplit {
public:
    struct CouponOptions {
        bool DJQ_QY = false; // coupon promotion on
        bool DJQ_BH = false; // coupon numbers ignored
        bool DJQ_DZ = false; // non-discountable goods excluded
        bool DJQ_HY = false; // members only
        double DJQ_MZJE = 0; // spend threshold
        double DJQ_DKJE = 0; // coupon amount per threshold
    };

    SettlementSplit(Connection& conn, Dataset& header, Dataset& lines, const Dataset& methods,
                    const CouponOptions* counterOptions = nullptr);

    // Set by the caller before show().
    double remainingPoints = 0;
    bool member = false;
    double nonDiscountableAmount = 0;
    std::function<void(int mode, double received)> display;

    bool counterMode() const { return counter_; }
    bool audited() const;
    // Lines for every method when there are none, the cursor line, recompute, the panels.
    void show();
    void recompute();

    // Panel and button states after show().
    QString message;
    bool pointsEnabled = false;
    bool couponEnabled = false;
    bool couponsOn = false;
    double allowedCoupon = 0;
    double received = 0, change = 0, settled = 0, nonCash = 0;

    // Typing SK on a line (row from 0): the refusal, or "" and the value taken.
    QString enterReceived(int row, double value);
    // Typing PH on a line: the refusal, or "" and the text taken.
    QString enterNote(int row, const QString& text);
    // Confirming: the refusal, or "" with the zero lines dropped and the rest numbered.
    QString confirm();
    // Closing without OK: every line goes.
    void discard();
    // F2: the lines made again.
    void reset();

    // F3, F6, F4/F5. Each returns the message to show; ok tells whether it was taken.
    QString pointsForCash(bool& ok);
    QString addCoupon(const QString& number, bool& ok);
    // The line of a settlement kind (row from 0), -1 when none.
    int lineOfKind(int kind) const;
    // Before the payment code is asked: the line of the kind and the program's folder.
    QString barcodeRefusal(BarcodePayBridge::Kind kind) const;
    QString barcodePay(BarcodePayBridge::Kind kind, const QString& authCode, bool& ok);
    static QString payName(BarcodePayBridge::Kind kind);

private:
    void buildLines();
    double due() const;
    void setLine(int row, const char* field, const QVariant& value);

    Connection& conn_;
    Dataset& header_;
    Dataset& lines_;
    const Dataset& methods_;
    bool counter_ = false;
    CouponOptions options_;
    QString multiCode_, multiName_;
};
