#pragma once

#include "masterdata/PictureStore.h"

#include <QDialog>
#include <QList>
#include <memory>

class QLabel;
class QRadioButton;

// "商品图片(例)": the five pictures of a product; photos from the camera, chosen JPEG files and
// deletions need the right "SPTZ". A picture that exists has its button drawn blue. Modal.
class TFormShowPicture : public QDialog {
    Q_OBJECT
public:
    TFormShowPicture(QWidget* owner, const QString& deptCode, const QString& productCode);
    ~TFormShowPicture() override;

    // Shows picture n (1 to 5) and marks the buttons.
    void ShowPictureNo(int n);
    void btCaptureClick();
    void btChooseClick();
    void btDeleteClick();

    int current() const { return current_; }
    PictureStore& pictures() { return *pictures_; }
    // Whether a button is marked (its picture exists).
    bool isMarked(int n) const;

    QList<QRadioButton*> rbPictures;
    QLabel* imgPicture = nullptr;

protected:
    void done(int result) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void mark();

    std::unique_ptr<PictureStore> pictures_;
    int current_ = 0;
    bool resized_ = false;
    bool shown_ = false;
};
