/*
 * Shows a product's pictures one at a time and lets permitted users replace or delete the selected
 * one. The constructor opens a PictureStore for the product, builds one radio button per slot and
 * ends by showing picture 1. Capturing, choosing and deleting work on slot current_ and then go
 * through ShowPictureNo, which marks the buttons again and reloads the image. The window size is
 * kept in IniDefault, but written only after a resize that followed the first show.
 */
#include "masterdata/ui/ShowPictureForm.h"

#include "masterdata/MasterEditor.h"
#include "masterdata/ui/CaptureForm.h"
#include "masterdata/ui/GuardedButton.h"
#include "platform/ui/Prompt.h"
#include "shell/datamodule/DMForm.h"

#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Serves both as the object name and as the IniDefault section of the window size, so changing it
// also cuts the link to sizes already stored.
const QString kSection = QStringLiteral("FormShowPicture");

} // namespace

TFormShowPicture::TFormShowPicture(QWidget* owner, const QString& deptCode,
                                   const QString& productCode)
    : QDialog(owner) {
    setObjectName(kSection);
    Connection& db = TFormDM::Instance().MainConnection;
    pictures_ = std::make_unique<PictureStore>(db, productCode, PictureStorage);
    QString caption = QStringLiteral("商品图片(例)");
    // The stock joins the title only when a department code is given and the right POS_SEE_KCSL is
    // not denied.
    if (!deptCode.isEmpty() &&
        !TFormDM::DenyOther(nullptr, QStringLiteral("POS_SEE_KCSL"), false)) {
        const double stock = db.scalar(QStringLiteral("select sum(KCSL) from KC_KCDTB where "
                                                      "BMBM=? and SPBM=?"),
                                       {deptCode, productCode})
                                 .toDouble();
        caption += QStringLiteral(" - 库存数量:") +
                   (stock == 0 ? QStringLiteral("无")
                               : TFormDM::FormatNumber(0, QtyDecimals, true, stock));
    }
    setWindowTitle(caption);

    auto* root = new QVBoxLayout(this);
    auto* choices = new QHBoxLayout;
    for (int n = 1; n <= PictureStore::kCount; ++n) {
        auto* rb = new QRadioButton(QStringLiteral("图片%1").arg(n), this);
        rb->setObjectName(QStringLiteral("rbPicture%1").arg(n));
        rb->setProperty("Tag", n);
        // setChecked does not emit clicked, so the setChecked inside ShowPictureNo does not call
        // back into this handler.
        connect(rb, &QRadioButton::clicked, this, [this, n] {
            try {
                ShowPictureNo(n);
            } catch (const DbError& e) {
                warnOwner(this, e.text());
            }
        });
        rbPictures << rb;
        choices->addWidget(rb);
    }
    choices->addStretch(1);
    root->addLayout(choices);
    imgPicture = new QLabel(QStringLiteral("无图片(例)"), this);
    imgPicture->setObjectName(QStringLiteral("imgPicture"));
    imgPicture->setAlignment(Qt::AlignCenter);
    imgPicture->setMinimumSize(320, 240);
    root->addWidget(imgPicture, 1);
    auto* buttons = new QHBoxLayout;
    const struct {
        const char* name;
        const char* caption;
        void (TFormShowPicture::*handler)();
    } bt[] = {{"btCapture", "拍摄图片[&F]", &TFormShowPicture::btCaptureClick},
              {"btChoose", "选择图片[&C]", &TFormShowPicture::btChooseClick},
              {"btDelete", "删除图片[&D]", &TFormShowPicture::btDeleteClick}};
    for (const auto& b : bt)
        guardedButton(
            this, buttons, b.name, b.caption, [this, h = b.handler] { (this->*h)(); },
            QStringLiteral("保存失败！原因："));
    buttons->addStretch(1);
    auto* exit = new QPushButton(QStringLiteral("退出[&E]"), this);
    exit->setObjectName(QStringLiteral("btExit"));
    exit->setAutoDefault(false);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(exit);
    root->addLayout(buttons);

    const int width =
        IniDefault ? IniDefault->readInteger(kSection, QStringLiteral("width"), 512) : 512;
    const int height =
        IniDefault ? IniDefault->readInteger(kSection, QStringLiteral("height"), 391) : 391;
    // A stored size can only enlarge the window: a width of 400 opens at 512, a width of 800 stays
    // 800.
    resize(qMax(512, width), qMax(391, height));
    rbPictures.first()->setChecked(true);
    ShowPictureNo(1);
}

TFormShowPicture::~TFormShowPicture() = default;

// value() yields a null pointer for a number outside the list, so such an n gives false before
// at() is reached.
bool TFormShowPicture::isMarked(int n) const {
    return rbPictures.value(n - 1) && rbPictures.at(n - 1)->property("marked").toBool();
}

// Asks the store about each slot again, so the marks follow an added or removed picture. The
// property carries the state for isMarked; the colour only displays it.
void TFormShowPicture::mark() {
    for (int n = 1; n <= PictureStore::kCount; ++n) {
        const bool exists = pictures_->exists(n);
        QRadioButton* rb = rbPictures.at(n - 1);
        rb->setProperty("marked", exists);
        rb->setStyleSheet(exists ? QStringLiteral("color: blue") : QString());
    }
}

// The old image is cleared before loading, so an empty slot or undecodable data leaves the
// no-picture text standing. An n of 0 or less does the same and selects no slot; n must not exceed
// PictureStore::kCount, the length of rbPictures.
void TFormShowPicture::ShowPictureNo(int n) {
    mark();
    imgPicture->setPixmap(QPixmap());
    imgPicture->setText(QStringLiteral("无图片(例)"));
    current_ = n;
    if (n <= 0)
        return;
    rbPictures.at(n - 1)->setChecked(true);
    pictures_->select(n);
    const QImage image = QImage::fromData(pictures_->load(n));
    if (!image.isNull())
        imgPicture->setPixmap(QPixmap::fromImage(image).scaled(
            imgPicture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TFormShowPicture::btCaptureClick() {
    if (TFormDM::DenyOther(this, QStringLiteral("SPTZ")))
        return;
    {
        TFormCapture camera(this, *pictures_, current_);
        Prompt::instance().runModal(&camera);
    }
    // The capture window is already destroyed here, and the slot is reloaded whatever result it
    // closed with.
    ShowPictureNo(current_);
}

void TFormShowPicture::btChooseClick() {
    if (TFormDM::DenyOther(this, QStringLiteral("SPTZ")))
        return;
    const QString file = Prompt::instance().openFileName(
        this, QStringLiteral("选择图片"), QString(), QStringLiteral("JPG 图片 (*.JPG *.jpg)"));
    if (file.isEmpty())
        return;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray data = f.readAll();
    // The file filter goes by name alone, so the content is decoded first and data that QImage
    // cannot read is not stored.
    if (QImage::fromData(data).isNull()) {
        warnOwner(this, QStringLiteral("[") + file + QStringLiteral("]不是有效的图片文件！"));
        return;
    }
    // Stored under the program's own name inside the picture folder (file storage), or as data.
    pictures_->store(current_, data);
    ShowPictureNo(current_);
}

void TFormShowPicture::btDeleteClick() {
    if (TFormDM::DenyOther(this, QStringLiteral("SPTZ")))
        return;
    if (pictures_->rows().isEmpty() || !pictures_->exists(current_))
        return;
    if (Prompt::instance().message(this, QStringLiteral("您确信要删除该图片吗?"),
                                   QStringLiteral("提示："),
                                   MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
        return;
    pictures_->remove(current_);
    // After deleting picture 3 the window shows 2; after deleting 1 it stays on 1, now empty.
    ShowPictureNo(qMax(1, current_ - 1));
}

void TFormShowPicture::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    shown_ = true;
}

void TFormShowPicture::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Resizes before the first show, such as the constructor's own, do not mark the size for
    // saving.
    if (shown_)
        resized_ = true;
}

// accept and reject both pass through done, so saving the size here covers either way of closing.
void TFormShowPicture::done(int result) {
    if (resized_ && IniDefault) {
        IniDefault->writeInteger(kSection, QStringLiteral("width"), width());
        IniDefault->writeInteger(kSection, QStringLiteral("height"), height());
    }
    QDialog::done(result);
}
