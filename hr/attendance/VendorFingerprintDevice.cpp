/*
 * Drives a fingerprint reader through functions looked up by name in its maker's libraries,
 * turning their result codes into true or false. load() has to succeed before the other calls, and
 * open() then supplies the handle they pass on. An image read goes into data_, from which
 * saveBitmap() writes the picture; readFeatures() reuses the same buffer, so the picture must be
 * saved before that. bufferId_ carries the reader's buffer number from verifyPassword() or
 * readImage() to the two feature calls.
 */
#include "hr/attendance/VendorFingerprintDevice.h"

namespace {

using OpenFn = short (*)(void** handle, int type, int port, int baud, int packet, int device);
using HandleFn = short (*)(void* handle);
using PasswordFn = short (*)(void* handle, int address, unsigned char* password);
using ImageFn = short (*)(void* handle, int address);
using ReadFn = short (*)(void* handle, int address, unsigned char* data, int* length);
using BitmapFn = short (*)(unsigned char* data, const char* fileName);
using GenFn = short (*)(void* handle, int address, int buffer);
using ReadCharFn = short (*)(void* handle, int address, int buffer, unsigned char* data,
                             int* length);

const QString kSubfolder = QStringLiteral("Fingerprint");

// The reader's calls answer a 16-bit result, widened with its sign; 0 is success.
bool ok(short result) {
    return int(result) == 0;
}

} // namespace

VendorFingerprintDevice::VendorFingerprintDevice(const FingerprintSettings& settings)
    : settings_(settings), api_(settings.folder, kSubfolder, QStringLiteral("ZAZAPIt.dll")),
      match_(settings.folder, kSubfolder, QStringLiteral("ARTH_DLL.dll")),
      algorithm_(settings.folder, kSubfolder, QStringLiteral("eAlgDLL.dll")),
      data_(kBufferSize, '\0') {}

// Destruction does not close the reader; an opened handle is given back through close().
VendorFingerprintDevice::~VendorFingerprintDevice() = default;

bool VendorFingerprintDevice::load() {
    if (loaded_)
        return true;
    // The && stops at the first library that fails, and loaded_ then stays false, so a later call
    // tries again from the start.
    loaded_ = api_.load({QStringLiteral("ZAZOpenDeviceEx"), QStringLiteral("ZAZCloseDeviceEx"),
                         QStringLiteral("ZAZVfyPwd"), QStringLiteral("ZAZGetImage"),
                         QStringLiteral("ZAZUpImage"), QStringLiteral("ZAZImgData2BMP"),
                         QStringLiteral("ZAZGenChar"), QStringLiteral("ZAZDownChar"),
                         QStringLiteral("ZAZUpChar"), QStringLiteral("ZAZRegModule"),
                         QStringLiteral("ZAZStoreChar"), QStringLiteral("ZAZHighSpeedSearch"),
                         QStringLiteral("ZAZEmpty")}) &&
              match_.load({QStringLiteral("Match2Fp")}) &&
              algorithm_.load({QStringLiteral("CharMatch")});
    return loaded_;
}

bool VendorFingerprintDevice::open() {
    auto openDevice = api_.get<OpenFn>("ZAZOpenDeviceEx");
    // This is the guard for the whole session: the calls after it use their looked-up functions
    // without testing them.
    if (!loaded_ || !openDevice)
        return false;
    // USB first, then the second USB form, then the serial ports 1 to 16.
    if (ok(openDevice(&handle_, 0, 0, 1, 2, 0)) || ok(openDevice(&handle_, 2, 0, 1, 2, 0)))
        return true;
    // The first port that answers wins, and handle_ is then the one that call filled in.
    for (int port = 1; port <= 16; ++port)
        if (ok(openDevice(&handle_, 1, port, 6, 2, 0)))
            return true;
    return false;
}

bool VendorFingerprintDevice::verifyPassword() {
    // Set before the password is looked at, so a new session starts with buffer 1 even when the
    // password is refused for its length.
    bufferId_ = 1;
    if (settings_.password.size() != 4)
        return false;
    unsigned char password[4];
    for (int i = 0; i < 4; ++i)
        password[i] = static_cast<unsigned char>(settings_.password[i]);
    return ok(api_.get<PasswordFn>("ZAZVfyPwd")(handle_, kAddress, password));
}

bool VendorFingerprintDevice::takeImage() {
    return ok(api_.get<ImageFn>("ZAZGetImage")(handle_, kAddress));
}

bool VendorFingerprintDevice::readImage() {
    // From here on makeFeatures() and readFeatures() work on buffer 2, until verifyPassword() sets
    // 1 again.
    bufferId_ = 2;
    int length = 0;
    return ok(api_.get<ReadFn>("ZAZUpImage")(
        handle_, kAddress, reinterpret_cast<unsigned char*>(data_.data()), &length));
}

bool VendorFingerprintDevice::saveBitmap(const QString& fileName) {
    // The image proper follows the reader's 256-byte head.
    return ok(api_.get<BitmapFn>("ZAZImgData2BMP")(
        reinterpret_cast<unsigned char*>(data_.data()) + 256, fileName.toLocal8Bit().constData()));
}

bool VendorFingerprintDevice::makeFeatures() {
    return ok(api_.get<GenFn>("ZAZGenChar")(handle_, kAddress, bufferId_));
}

bool VendorFingerprintDevice::readFeatures(QByteArray& features) {
    int length = 0;
    if (!ok(api_.get<ReadCharFn>("ZAZUpChar")(
            handle_, kAddress, bufferId_, reinterpret_cast<unsigned char*>(data_.data()), &length)))
        return false;
    // The caller gets the whole buffer of 72 x 1024 = 73728 bytes, whatever length was reported.
    // Qt shares the bytes until the next data_.data() detaches them, so a later read does not
    // change what the caller holds.
    features = data_;
    return true;
}

void VendorFingerprintDevice::close() {
    // Without a successful load there is no function to call. The libraries stay bound afterwards,
    // so open() may follow without another load().
    if (!loaded_)
        return;
    api_.get<HandleFn>("ZAZCloseDeviceEx")(handle_);
    handle_ = nullptr;
}
