/*
 * Takes a still from a live camera view and stores it as a product picture. The constructor builds
 * both tabs and the buttons, then opens the source; grabbing a frame fills photo_, which is what
 * the photo tab draws and what saving encodes. The format and source buttons ask for an index in a
 * small modal list and pass it to the source. Closing the window by any result releases the
 * camera.
 */
#include "masterdata/ui/CaptureForm.h"

#include "masterdata/MasterEditor.h"
#include "masterdata/PictureStore.h"
#include "masterdata/ui/GuardedButton.h"
#include "platform/ui/Prompt.h"
#include "shell/datamodule/DMForm.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A modal list of choices; the chosen index, -1 when cancelled.
int chooseFrom(QWidget* owner, const QString& caption, const QStringList& items) {
    // With nothing to offer no dialog appears, and the caller sees the same -1 as for a cancel.
    if (items.isEmpty())
        return -1;
    QDialog dialog(owner);
    dialog.setWindowTitle(caption);
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("lbChoices"));
    list->addItems(items);
    list->setCurrentRow(0);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定(&O)"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消(&C)"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (Prompt::instance().runModal(&dialog) != QDialog::Accepted)
        return -1;
    return list->currentRow();
}

} // namespace

TFormCapture::TFormCapture(QWidget* owner, PictureStore& pictures, int pictureNo)
    : QDialog(owner), pictures_(pictures), pictureNo_(pictureNo), source_(FrameSource::create()) {
    setObjectName(QStringLiteral("FormCapture"));
    setWindowTitle(QStringLiteral(
        "拍照(为了确保视频与照片一致，建议点击[视频格式]按钮，将图像分辨率设为640x480)"));
    auto* root = new QVBoxLayout(this);
    pages = new QTabWidget(this);
    QWidget* video = source_->preview(pages);
    // A source may have no preview widget. The empty page keeps the photo tab at index 1, which
    // btCaptureClick relies on.
    pages->addTab(video ? video : new QWidget(pages), QStringLiteral("视频"));
    imgPhoto = new QLabel(pages);
    imgPhoto->setObjectName(QStringLiteral("imgPhoto"));
    imgPhoto->setAlignment(Qt::AlignCenter);
    imgPhoto->setMinimumSize(640, 480);
    pages->addTab(imgPhoto, QStringLiteral("照片"));
    root->addWidget(pages, 1);
    auto* buttons = new QHBoxLayout;
    const struct {
        const char* name;
        const char* caption;
        void (TFormCapture::*handler)();
    } bt[] = {{"btCapture", "拍照(&C)", &TFormCapture::btCaptureClick},
              {"btSave", "保存(&S)", &TFormCapture::btSaveClick},
              {"btFormat", "视频格式", &TFormCapture::btFormatClick},
              {"btSource", "视频来源", &TFormCapture::btSourceClick}};
    // The handler pointer is copied into the lambda because bt and b are gone once the constructor
    // returns.
    for (const auto& b : bt)
        guardedButton(
            this, buttons, b.name, b.caption, [this, h = b.handler] { (this->*h)(); },
            QStringLiteral("保存失败！原因："));
    cbStretch = new QCheckBox(QStringLiteral("照片自动缩放"), this);
    cbStretch->setObjectName(QStringLiteral("cbStretch"));
    // Without an ini file the box starts unchecked. The handler is connected to clicked, which
    // setChecked does not emit, so loading the setting never writes it back.
    cbStretch->setChecked(
        IniDefault &&
        IniDefault->readBool(QStringLiteral("Public"), QStringLiteral("Capture_Stretch"), false));
    connect(cbStretch, &QCheckBox::clicked, this, &TFormCapture::cbStretchClick);
    buttons->addWidget(cbStretch);
    buttons->addStretch(1);
    auto* exit = new QPushButton(QStringLiteral("退出(&E)"), this);
    exit->setObjectName(QStringLiteral("btExit"));
    // Keeps Enter from pressing the exit button by default, which would close the window.
    exit->setAutoDefault(false);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(exit);
    root->addLayout(buttons);
    // Opened last, since a failure throws out of the constructor. The destructor of this class
    // does not run then, but source_ is a complete member and is still destroyed.
    source_->open();
}

TFormCapture::~TFormCapture() {
    // Covers a window deleted without passing through done(). A second close() does nothing on the
    // camera source, as its pointers are already empty.
    source_->close();
}

// Accepting and rejecting both end here, so the camera is freed as soon as the dialog closes, not
// when it is deleted.
void TFormCapture::done(int result) {
    source_->close();
    QDialog::done(result);
}

void TFormCapture::showPhoto() {
    if (photo_.isNull()) {
        imgPhoto->clear();
        return;
    }
    QPixmap pixmap = QPixmap::fromImage(photo_);
    // Only the drawn copy is scaled, to the label's size at this moment: a 1280x720 photo in a
    // 640x480 label is drawn at 640x360. photo_ keeps its full size for saving.
    if (cbStretch->isChecked())
        pixmap = pixmap.scaled(imgPhoto->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    imgPhoto->setPixmap(pixmap);
}

void TFormCapture::btCaptureClick() {
    const QImage frame = source_->grab();
    // A failed grab leaves the earlier photo in place, so it can still be saved.
    if (frame.isNull()) {
        warnOwner(this, QStringLiteral("拍照片失败"));
        return;
    }
    photo_ = frame;
    showPhoto();
    pages->setCurrentIndex(1);
}

void TFormCapture::btSaveClick() {
    // Nothing has been taken yet, so the stored picture is left alone.
    if (photo_.isNull())
        return;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    photo_.save(&buffer, "JPEG", 75);
    pictures_.store(pictureNo_, jpeg);
}

void TFormCapture::btFormatClick() {
    // The index returned refers to the list just read from the source, which looks it up again in
    // its own list.
    const int i = chooseFrom(this, QStringLiteral("视频格式"), source_->formats());
    if (i >= 0)
        source_->chooseFormat(i);
}

void TFormCapture::btSourceClick() {
    const int i = chooseFrom(this, QStringLiteral("视频来源"), source_->sources());
    if (i >= 0)
        source_->chooseSource(i);
}

void TFormCapture::cbStretchClick() {
    if (IniDefault)
        IniDefault->writeBool(QStringLiteral("Public"), QStringLiteral("Capture_Stretch"),
                              cbStretch->isChecked());
    // Redraws from photo_, so switching the box off brings back the unscaled picture.
    showPhoto();
}
