/*
 * Tests the product picture window, capture dialog and data module entry against a real database
 * and picture folder. Each test sets the global PictureStorage mode where it matters, seeds SP_PIC
 * rows and files, then builds the form and calls its click handlers directly. Answers for message
 * boxes, file choosers and modal dialogs are queued on prompt before the click that asks for them.
 * A fake camera installed through the FrameSource factory replaces hardware, and the fixture puts
 * the globals back after each test.
 */
#include "masterdata/PictureStore.h"
#include "masterdata/ui/CaptureForm.h"
#include "masterdata/ui/FrameSource.h"
#include "masterdata/ui/MasterDataForms.h"
#include "masterdata/ui/ShowPictureForm.h"
#include "platform/core/ProgramFolder.h"
#include "shell/datamodule/DMForm.h"
#include "tests/masterdata/MasterDataFixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>

namespace {

// Encodes in memory: the buffer writes straight into data, so the array is complete once save
// returns. The 32 pixel width differs from the 64 of a camera frame, so the two can be told apart.
QByteArray jpeg(QColor colour) {
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return data;
}

// A camera that hands out one coloured frame, or none.
class FakeSource : public FrameSource {
public:
    explicit FakeSource(bool frames) : frames_(frames) {}
    void open() override { ++opened; }
    void close() override {}
    QImage grab() override {
        // A null image stands for a camera that delivers no picture.
        if (!frames_)
            return {};
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::red);
        return image;
    }
    QWidget* preview(QWidget*) override { return nullptr; }
    QStringList formats() const override { return {QStringLiteral("640x480")}; }
    void chooseFormat(int) override {}
    QStringList sources() const override { return {QStringLiteral("fake")}; }
    void chooseSource(int) override {}
    // Static because the factory makes a new object for each request and the tests hold no pointer
    // to it. The count runs on across tests, so reset it before relying on it.
    static inline int opened = 0;

private:
    bool frames_;
};

class PictureFormTest : public MasterDataTest {
protected:
    void SetUp() override {
        MasterDataTest::SetUp();
        // Read after the base SetUp. Without it the storage mode and the folder stay untouched.
        if (!set)
            return;
        storage = PictureStorage;
        // mkpath creates missing parents and also succeeds when the folder exists, so write can
        // open files there.
        QDir().mkpath(PictureStore::folder());
    }
    void TearDown() override {
        PictureStorage = storage;
        // Drops the fake so that the next test does not inherit this camera.
        FrameSource::setFactory({});
    }
    void useCamera(bool frames) {
        // Captured by value, because the factory runs after useCamera has returned.
        FrameSource::setFactory([frames] { return std::make_unique<FakeSource>(frames); });
    }
    void write(const QString& path, const QByteArray& data) {
        QFile f(path);
        // A failed assertion leaves this helper only; the calling test records the failure and
        // carries on. The file is closed when f goes out of scope, so callers can read it at once.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    int storage = 0;
};

TEST_P(PictureFormTest, FileStorageFindsUnnamedPicturesByCodeAndNumber) {
    PictureStorage = 1;
    write(PictureStore::folder() + QStringLiteral("0101-2.JPG"), jpeg(Qt::blue));
    // The row has no FileName, so the name must be built from code and number: 0101 and 2 give
    // 0101-2.JPG.
    exec(QStringLiteral("insert into SP_PIC(SPBM,XH) values('0101',2)"));
    TFormShowPicture f(nullptr, QString(), QStringLiteral("0101"));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("商品图片(例)"));
    EXPECT_FALSE(f.isMarked(1));
    EXPECT_TRUE(f.isMarked(2));
    f.ShowPictureNo(2);
    EXPECT_FALSE(f.imgPicture->pixmap().isNull());
    EXPECT_EQ(f.pictures().fileOf(2), PictureStore::folder() + QStringLiteral("0101-2.JPG"));
}

TEST_P(PictureFormTest, StoredNamesOutsideThePictureFolderAreNeverOpenedOrDeleted) {
    PictureStorage = 1;
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath(QStringLiteral("a.jpg"));
    write(outside, jpeg(Qt::green));
    // Three ways to point outside the folder: an absolute path to a file that exists, a parent
    // step, and a drive path. The existing file matters, since a missing one would look unmarked
    // anyway.
    exec(QStringLiteral("insert into SP_PIC(SPBM,XH,FileName) values('0101',1,?)"), {outside});
    exec(QStringLiteral("insert into SP_PIC(SPBM,XH,FileName) values('0101',2,'../a.jpg')"));
    exec(QStringLiteral(
        "insert into SP_PIC(SPBM,XH,FileName) values('0101',3,'C:\\\\pics\\\\a.jpg')"));
    // A plain name is accepted for showing although it does not follow the code-number pattern,
    // which for this row would be 0101-4.JPG.
    write(PictureStore::folder() + QStringLiteral("legacy.jpg"), jpeg(Qt::green));
    exec(QStringLiteral("insert into SP_PIC(SPBM,XH,FileName) values('0101',4,'legacy.jpg')"));
    TFormShowPicture f(nullptr, QString(), QStringLiteral("0101"));
    for (int n = 1; n <= 3; ++n) {
        EXPECT_TRUE(f.pictures().fileOf(n).isEmpty()) << n;
        EXPECT_FALSE(f.isMarked(n)) << n;
    }
    EXPECT_TRUE(f.isMarked(4)) << "a bare name in the picture folder is shown";

    // Deleting removes the rows; only files of the program's own naming go with them.
    for (int n : {1, 4}) {
        // Deletion acts on the current picture, so the number is selected first.
        f.ShowPictureNo(n);
        prompt.answer(ID::YES);
        f.btDeleteClick();
    }
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_TRUE(QFile::exists(PictureStore::folder() + QStringLiteral("legacy.jpg")));
    // The row is gone while its file stays, so removing a row does not imply removing the file.
    EXPECT_EQ(count(QStringLiteral("select count(*) from SP_PIC where XH=4")), 0);
}

TEST_P(PictureFormTest, AChosenFileIsCopiedInUnderTheProgramsOwnName) {
    PictureStorage = 1;
    QTemporaryDir elsewhere;
    const QString chosen = elsewhere.filePath(QStringLiteral("photo.jpg"));
    write(chosen, jpeg(Qt::yellow));
    TFormShowPicture f(nullptr, QString(), QStringLiteral("0101"));
    f.ShowPictureNo(3);
    prompt.answerFile(chosen);
    f.btChooseClick();
    // The target name comes from product and number, not from the chosen file: photo.jpg becomes
    // 0101-3.JPG.
    const QString own = PictureStore::folder() + QStringLiteral("0101-3.JPG");
    EXPECT_TRUE(QFile::exists(own));
    EXPECT_EQ(value(QStringLiteral("select FileName from SP_PIC where SPBM='0101' and XH=3")),
              QStringLiteral("0101-3.JPG"));
    EXPECT_TRUE(f.isMarked(3));
    prompt.answer(ID::YES);
    f.btDeleteClick();
    EXPECT_EQ(prompt.texts().last(), QStringLiteral("您确信要删除该图片吗?"));
    EXPECT_FALSE(QFile::exists(own));
    // The user's file was copied, not moved, and deleting the picture leaves it alone.
    EXPECT_TRUE(QFile::exists(chosen));
    EXPECT_EQ(f.current(), 2) << "deleting picture 3 selects picture 2";
}

TEST_P(PictureFormTest, CameraPhotosAreSavedAsJpegInTheDatabase) {
    PictureStorage = 0;
    useCamera(true);
    TFormShowPicture f(nullptr, QString(), QStringLiteral("0101"));
    f.ShowPictureNo(2);
    // The handler runs in place of the modal loop and its return value becomes the dialog result.
    // The cast is unchecked, so the next dialog opened must be the capture dialog.
    prompt.answerModal([](QDialog* d) {
        auto* camera = static_cast<TFormCapture*>(d);
        camera->btSaveClick(); // nothing without a photo
        camera->btCaptureClick();
        camera->btSaveClick();
        return 1;
    });
    f.btCaptureClick();
    // Read back from the table rather than from the form, to prove that the photo was really
    // written.
    const QByteArray stored =
        db().scalar(QStringLiteral("select PIC from SP_PIC where SPBM='0101' and XH=2"))
            .toByteArray();
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_TRUE(stored.startsWith("\xFF\xD8")) << "JPEG data";
    // JPEG is lossy, so the width of the fake frame is compared instead of its colour.
    EXPECT_EQ(QImage::fromData(stored).width(), 64);
    EXPECT_TRUE(f.isMarked(2));
    EXPECT_EQ(count(QStringLiteral("select count(*) from SP_PIC where SPBM='0101'")), 2)
        << "the rows appended for pictures 1 and 2 are written with the photo";

    // A camera without a frame says so and stores nothing.
    useCamera(false);
    f.ShowPictureNo(3);
    prompt.answerModal([](QDialog* d) {
        static_cast<TFormCapture*>(d)->btCaptureClick();
        static_cast<TFormCapture*>(d)->btSaveClick();
        return 0;
    });
    f.btCaptureClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("拍照片失败"));
    EXPECT_FALSE(f.isMarked(3));
}

TEST_P(PictureFormTest, ChangesNeedTheRightAndTheCaptionShowsStockOnlyWithItsRight) {
    exec(QStringLiteral("insert into KC_KCDTB(BMBM,SPBM,KCSL) values('01','0101',3)"));
    {
        TFormShowPicture admin(nullptr, QStringLiteral("01"), QStringLiteral("0101"));
        // A prefix match leaves room for text after the 3, such as decimals. Department 02 has no
        // stock row, hence the word for none in the second caption.
        EXPECT_TRUE(admin.windowTitle().startsWith(QStringLiteral("商品图片(例) - 库存数量:3")))
            << admin.windowTitle().toStdString();
        TFormShowPicture none(nullptr, QStringLiteral("02"), QStringLiteral("0101"));
        EXPECT_EQ(none.windowTitle(), QStringLiteral("商品图片(例) - 库存数量:无"));
    }
    // Set after the block above has destroyed the earlier forms, so they never see the reduced
    // rights.
    LoginName = QStringLiteral("zw");
    RightsOther.clear();
    TFormShowPicture f(nullptr, QStringLiteral("01"), QStringLiteral("0101"));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("商品图片(例)"));
    useCamera(true);
    // Earlier tests have already raised the shared counter.
    FakeSource::opened = 0;
    const int shown = prompt.count();
    f.btCaptureClick();
    f.btChooseClick();
    f.btDeleteClick();
    EXPECT_EQ(prompt.count(), shown + 3) << "three refusals";
    // A working camera is installed, so zero shows that the refusal comes before the device is
    // touched.
    EXPECT_EQ(FakeSource::opened, 0);
}

TEST_P(PictureFormTest, TheDataModuleShowsThePicturesOfTheProductInTheDepartment) {
    RegisterMasterDataForms();
    exec(QStringLiteral("insert into KC_KCDTB(BMBM,SPBM,KCSL) values('01','0101',3)"));
    int opened = 0;
    QString caption, product;
    // One handler serves both calls below. The empty code must not use it up, otherwise the second
    // call would find no answer.
    prompt.answerModal([&](QDialog* d) {
        ++opened;
        caption = d->windowTitle();
        // With any other dialog the product stays empty and the comparison below fails instead of
        // crashing.
        if (auto* pictures = dynamic_cast<TFormShowPicture*>(d))
            product = pictures->pictures().productCode();
        return int(QDialog::Rejected);
    });
    TFormDM::ShowPicture(QString(), QStringLiteral("01"));
    EXPECT_EQ(opened, 0) << "nothing for an empty code";
    TFormDM::ShowPicture(QStringLiteral("0101"), QStringLiteral("01"));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(product, QStringLiteral("0101"));
    EXPECT_TRUE(caption.startsWith(QStringLiteral("商品图片(例) - 库存数量:3")))
        << caption.toStdString();
}

// TEST_P bodies run only once the suite is instantiated with parameters, so this line must name
// the fixture.
MASTERDATA_ENGINES(PictureFormTest);

} // namespace
