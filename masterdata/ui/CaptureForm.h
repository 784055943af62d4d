#pragma once

#include "masterdata/ui/FrameSource.h"

#include <QDialog>
#include <QImage>
#include <memory>

class PictureStore;
class QCheckBox;
class QLabel;
class QTabWidget;

// "拍照(...)": the live view of the camera and the photo taken from it; "保存(&S)" stores the
// photo as JPEG (quality 75) as one picture of the product. The camera is open from the
// window's construction until it closes; construction fails with FrameSourceError when there is
// no camera.
class TFormCapture : public QDialog {
    Q_OBJECT
public:
    TFormCapture(QWidget* owner, PictureStore& pictures, int pictureNo);
    ~TFormCapture() override;

    void btCaptureClick();
    void btSaveClick();
    void btFormatClick();
    void btSourceClick();
    void cbStretchClick();

    const QImage& photo() const { return photo_; }
    QTabWidget* pages = nullptr;
    QLabel* imgPhoto = nullptr;
    QCheckBox* cbStretch = nullptr;

protected:
    void done(int result) override;

private:
    void showPhoto();

    PictureStore& pictures_;
    int pictureNo_;
    std::unique_ptr<FrameSource> source_;
    QImage photo_;
};
