#pragma once

#include <QString>

class Dataset;

// The SMS notice after a member's sale is audited. The gateway client installs the real one;
// until then nothing is sent.
class SaleNotice {
public:
    virtual ~SaleNotice() = default;
    virtual void SendSaleSMS(const Dataset& partner, const QString& cardNumber, double amount,
                             double points);

    static SaleNotice& instance();
    // Takes no ownership; nullptr restores the silent default.
    static void install(SaleNotice* notice);
};
