/*
 * Supplies live pictures from a Qt Multimedia camera, or hands out another FrameSource when a
 * factory has been installed. Opening joins a session, a camera and an image capture; closing
 * drops all three, while the chosen device and the preview widget outlive them. That lets the
 * preview be made before or after opening, and lets the device be changed by closing and opening
 * again. Grabbing needs an open camera and waits in a local event loop for the picture.
 */
#include "masterdata/ui/CameraFrameSource.h"

#include <QCamera>
#include <QEventLoop>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QTimer>
#include <QVideoWidget>

namespace {

// A function-local static is built on first use, so a factory can be set from any other static
// initialiser.
FrameSource::Factory& installed() {
    static FrameSource::Factory factory;
    return factory;
}

QString formatText(const QCameraFormat& f) {
    return QStringLiteral("%1x%2").arg(f.resolution().width()).arg(f.resolution().height());
}

} // namespace

std::unique_ptr<FrameSource> FrameSource::create() {
    // The first call fetches the stored factory, the second runs it; an empty factory falls
    // through to the camera.
    if (installed())
        return installed()();
    return std::make_unique<CameraFrameSource>();
}

void FrameSource::setFactory(Factory factory) {
    installed() = std::move(factory);
}

CameraFrameSource::CameraFrameSource() : device_(QMediaDevices::defaultVideoInput()) {}

CameraFrameSource::~CameraFrameSource() {
    close();
}

void CameraFrameSource::open() {
    if (camera_)
        return;
    if (device_.isNull())
        throw FrameSourceError(QStringLiteral("No capture driver selected"));
    session_ = std::make_unique<QMediaCaptureSession>();
    camera_ = std::make_unique<QCamera>(device_);
    capture_ = std::make_unique<QImageCapture>();
    session_->setCamera(camera_.get());
    session_->setImageCapture(capture_.get());
    if (view_)
        session_->setVideoOutput(view_.data());
    camera_->start();
    if (camera_->error() != QCamera::NoError) {
        // The text must be read before close(), which destroys the camera that holds it.
        const QString text = camera_->errorString();
        close();
        throw FrameSourceError(
            QStringLiteral("Can not connect capture driver with capture window") +
            (text.isEmpty() ? QString() : QStringLiteral("：") + text));
    }
}

void CameraFrameSource::close() {
    if (camera_)
        camera_->stop();
    capture_.reset();
    camera_.reset();
    session_.reset();
}

QImage CameraFrameSource::grab() {
    if (!capture_ || !capture_->isReadyForCapture())
        return {};
    // frame is declared before wait, so it outlives the loop whose connections write to it. With
    // wait as their context, a picture arriving after the timeout finds no slot.
    QImage frame;
    QEventLoop wait;
    QObject::connect(capture_.get(), &QImageCapture::imageCaptured, &wait,
                     [&](int, const QImage& image) {
                         frame = image;
                         wait.quit();
                     });
    QObject::connect(capture_.get(), &QImageCapture::errorOccurred, &wait, [&] { wait.quit(); });
    // Ends the wait after 5 seconds if neither signal comes; frame is then still null, which
    // callers take as failure.
    QTimer::singleShot(5000, &wait, &QEventLoop::quit);
    capture_->capture();
    wait.exec();
    return frame;
}

QWidget* CameraFrameSource::preview(QWidget* parent) {
    if (!view_) {
        view_ = new QVideoWidget(parent);
        view_->setMinimumSize(640, 480);
        if (session_)
            session_->setVideoOutput(view_.data());
    }
    return view_;
}

QStringList CameraFrameSource::formats() const {
    QStringList out;
    for (const QCameraFormat& f : device_.videoFormats())
        out << formatText(f);
    return out;
}

void CameraFrameSource::chooseFormat(int index) {
    const QList<QCameraFormat> all = device_.videoFormats();
    // The index counts in the order formats() lists them. Without an open camera the choice is
    // dropped, not kept for later.
    if (index < 0 || index >= all.size() || !camera_)
        return;
    camera_->setCameraFormat(all.at(index));
}

QStringList CameraFrameSource::sources() const {
    QStringList out;
    for (const QCameraDevice& d : QMediaDevices::videoInputs())
        out << d.description();
    return out;
}

void CameraFrameSource::chooseSource(int index) {
    const QList<QCameraDevice> all = QMediaDevices::videoInputs();
    if (index < 0 || index >= all.size())
        return;
    // A closed source only remembers the new device; an open one is restarted on it, and open()
    // may throw.
    const bool wasOpen = bool(camera_);
    close();
    device_ = all.at(index);
    if (wasOpen)
        open();
}
