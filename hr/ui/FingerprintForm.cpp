/*
 * Captures a fingerprint while the dialog is shown and leaves the result in Template. Activation
 * queues FormActivate, which runs the capture; its status texts go to the memo, and a final one
 * starts the timer that accepts the dialog. The capture handles window events while it waits, so
 * the dialog can be activated or closed in the middle of it, which running() and closing_ allow
 * for.
 */
#include "hr/ui/FingerprintForm.h"

#include "platform/ui/Prompt.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPlainTextEdit>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

TFormFingerprint* TFormFingerprint::CreateByMode(QWidget* owner, const QString& mode) {
    return new TFormFingerprint(owner, mode, CurrentFingerprintSettings());
}

// mode chooses only the title here: "2" is verification, anything else registration. device_ must
// exist before capture_, which is built on it.
TFormFingerprint::TFormFingerprint(QWidget* owner, const QString& mode,
                                   const FingerprintSettings& settings)
    : QDialog(owner), device_(FingerprintDevice::create(settings)),
      capture_(std::make_unique<FingerprintCapture>(*device_)) {
    setObjectName(QStringLiteral("FormFingerprint"));
    setWindowTitle(mode == QLatin1String("2") ? QStringLiteral("验证指纹信息")
                                              : QStringLiteral("注册指纹信息"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    layout->addWidget(Memo1);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    capture_->status = [this](const FingerprintStatus& s) { showStatus(s); };
    // The short sleep keeps the wait from using a full processor core; handling events keeps the
    // memo painted and the dialog closable.
    capture_->pause = [] {
        QThread::msleep(1);
        QCoreApplication::processEvents();
    };
    resize(320, 220);
}

TFormFingerprint::~TFormFingerprint() = default;

bool TFormFingerprint::event(QEvent* e) {
    // Each activation starts the capture again, from the event loop.
    if (e->type() == QEvent::WindowActivate)
        QTimer::singleShot(0, this, [this] { FormActivate(); });
    return QDialog::event(e);
}

void TFormFingerprint::showStatus(const FingerprintStatus& s) {
    Memo1->appendPlainText(s.text);
    Memo1->appendPlainText(QStringLiteral(" "));
    // closeAfter is in seconds and the timer in milliseconds: 2 gives 2000.
    if (s.final())
        Timer1->start(s.closeAfter * 1000);
}

void TFormFingerprint::FormActivate() {
    // Never a second capture from inside the first one's wait for a finger.
    if (capture_->running() || closing_)
        return;
    // A timer left from the last capture would close the dialog during this one. Template is
    // emptied first, so a capture that throws leaves no earlier result behind.
    Timer1->stop();
    Template.clear();
    try {
        Template = capture_->run();
    } catch (const std::exception& e) {
        Prompt::instance().message(this, QString::fromUtf8(e.what()), QStringLiteral("提示"),
                                   MB::OK | MB::ICONERROR);
    }
    // done() ran during the capture and left the reader open for it, so it is closed here.
    if (closing_)
        device_->close();
}

void TFormFingerprint::Timer1Timer() {
    accept();
}

void TFormFingerprint::done(int result) {
    Timer1->stop();
    // Set before the cancel, so an activation still queued starts no new capture.
    closing_ = true;
    // A capture waiting for a finger ends first and closes the reader after it.
    if (capture_->running())
        capture_->cancel();
    else
        device_->close();
    QDialog::done(result);
}
