#pragma once

#include "hr/attendance/FingerprintCapture.h"
#include "hr/attendance/FingerprintDevice.h"

#include <QDialog>
#include <memory>

class QPlainTextEdit;
class QTimer;

// "注册指纹信息" (mode "1") or "验证指纹信息" (mode "2"): takes a finger's template from the
// reader, showing each step as a line, and closes itself two seconds after a final status.
// The caller runs it modally, reads Template and frees it.
class TFormFingerprint : public QDialog {
    Q_OBJECT
public:
    static TFormFingerprint* CreateByMode(QWidget* owner, const QString& mode);
    TFormFingerprint(QWidget* owner, const QString& mode, const FingerprintSettings& settings);
    ~TFormFingerprint() override;

    // Starts the capture, unless one is running.
    void FormActivate();
    void Timer1Timer();

    QString Template;
    QPlainTextEdit* Memo1 = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    bool event(QEvent* e) override;
    void done(int result) override;

private:
    void showStatus(const FingerprintStatus& status);

    std::unique_ptr<FingerprintDevice> device_;
    std::unique_ptr<FingerprintCapture> capture_;
    bool closing_ = false;
};
