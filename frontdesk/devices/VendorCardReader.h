#pragma once

#include "frontdesk/devices/CardReader.h"
#include "platform/devices/VendorLibrary.h"

// The readers bound to a vendor library: the magnetic HCE300 and YLE300, the 4442 memory-card
// reader YLE4442, the RF reader URF-R330, the identity-card readers DKQ-116D and DKQ-A16D and
// the card clock JBC2900. Each calls only the functions, arguments and results its library
// table gives.
class VendorCardReader : public CardReader {
public:
    enum class Model { HCE300, YLE300, IC4442, RF, ID116D, IDA16D, Clock };

    VendorCardReader(Model model, const CardReaderSettings& settings);

    bool open() override;
    bool read(QString& number) override;
    bool write(const QString& cardNo, const QString& memberCode) override;
    void close() override;

    // The device handle or address of the open reader.
    long handle() const { return handle_; }

private:
    bool bind();
    bool openDevice();
    bool openMagnetic();
    bool presentIc4442();
    bool selectRfCard(bool checkStatus);
    bool readIdentity(QString& number);
    bool readClock(QString& number);
    const char* prefix() const { return model_ == Model::HCE300 ? "HCE300_" : "YLE300_"; }
    template <typename Fn> Fn fn(const char* name) const { return lib_.get<Fn>(name); }
    template <typename Fn> Fn magnetic(const char* suffix) const {
        return lib_.get<Fn>((QByteArray(prefix()) + suffix).constData());
    }

    Model model_;
    CardReaderSettings settings_;
    VendorLibrary lib_;
    int port_ = 0;
    long handle_ = 0;
};
