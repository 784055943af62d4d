#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>

class QWidget;

// A failure of the camera: no device, or one that cannot be opened.
class FrameSourceError : public std::runtime_error {
public:
    explicit FrameSourceError(const QString& text)
        : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

// Where the camera window takes its frames from: the system's camera, or a fake in tests.
class FrameSource {
public:
    virtual ~FrameSource() = default;

    // Opens the device and starts the live view; throws FrameSourceError.
    virtual void open() = 0;
    virtual void close() = 0;
    // One frame; a null image when none could be taken.
    virtual QImage grab() = 0;
    // The live view, made once as a child of parent (nullptr when there is none).
    virtual QWidget* preview(QWidget* parent) = 0;
    // The device's picture formats ("640x480") and the devices; choosing one reopens.
    virtual QStringList formats() const = 0;
    virtual void chooseFormat(int index) = 0;
    virtual QStringList sources() const = 0;
    virtual void chooseSource(int index) = 0;

    using Factory = std::function<std::unique_ptr<FrameSource>()>;
    // The source new camera windows use (the system's camera unless a test installed one).
    static std::unique_ptr<FrameSource> create();
    // Installs a factory; an empty one restores the system's camera.
    static void setFactory(Factory factory);
};
