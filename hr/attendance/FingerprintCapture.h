#pragma once

#include <QString>
#include <functional>

class FingerprintDevice;

// A status line of a capture; a final one closes the dialog after closeAfter seconds.
struct FingerprintStatus {
    QString text;
    int closeAfter = 0;
    bool final() const { return closeAfter > 0; }
};

// One capture over a reader: the libraries, opening, the password, waiting for a finger, the
// image, the features and the 512-character template, each step with its status line. The
// image the reader writes as a bitmap lives in a private temporary folder only while its step
// runs.
class FingerprintCapture {
public:
    explicit FingerprintCapture(FingerprintDevice& device) : device_(device) {}

    // Called with every status line.
    std::function<void(const FingerprintStatus&)> status;
    // Between two tries at the image: a pause of a millisecond (the dialog keeps its window
    // responsive there).
    std::function<void()> pause;

    // The template, "" when the capture failed. An exception of the steps after opening
    // reaches the caller.
    QString run();
    bool running() const { return running_; }
    // Ends a capture waiting for a finger without a status (the dialog is closing).
    void cancel() { cancelled_ = true; }

    // How often the image is tried before "生成指纹图出错!".
    static constexpr int kImageTries = 301;
    // The template is this many bytes of the features, two hexadecimal digits each.
    static constexpr int kTemplateBytes = 256;

private:
    bool fail(const QString& text);
    FingerprintDevice& device_;
    bool running_ = false;
    bool cancelled_ = false;
};
