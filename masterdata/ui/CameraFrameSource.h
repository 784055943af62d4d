#pragma once

#include "masterdata/ui/FrameSource.h"

#include <QCameraDevice>
#include <QPointer>

class QCamera;
class QImageCapture;
class QMediaCaptureSession;
class QVideoWidget;

// The system's camera through Qt Multimedia: a QCamera in a capture session with a live view
// and a QImageCapture that takes single frames.
class CameraFrameSource : public FrameSource {
public:
    CameraFrameSource();
    ~CameraFrameSource() override;

    void open() override;
    void close() override;
    QImage grab() override;
    QWidget* preview(QWidget* parent) override;
    QStringList formats() const override;
    void chooseFormat(int index) override;
    QStringList sources() const override;
    void chooseSource(int index) override;

private:
    QCameraDevice device_;
    std::unique_ptr<QMediaCaptureSession> session_;
    std::unique_ptr<QCamera> camera_;
    std::unique_ptr<QImageCapture> capture_;
    QPointer<QVideoWidget> view_;
};
