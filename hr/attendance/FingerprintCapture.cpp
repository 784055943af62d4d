/*
 * Drives a reader through one capture and turns the features it delivers into a fixed-length
 * hexadecimal template. The steps depend on each other and run in a fixed order; the first that
 * fails reports a closing status and yields an empty string. The run blocks its caller, and the
 * pause callback is the place where a waiting dialog can act. The reader is not closed here,
 * whatever the outcome.
 */
#include "hr/attendance/FingerprintCapture.h"

#include "hr/attendance/FingerprintDevice.h"
#include "platform/db/DbError.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

namespace {

// Sets the flag for the life of a run, whatever way it ends.
struct RunningFlag {
    explicit RunningFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~RunningFlag() { flag_ = false; }
    bool& flag_;
};

} // namespace

bool FingerprintCapture::fail(const QString& text) {
    if (status)
        status({text, 2});
    return false;
}

QString FingerprintCapture::run() {
    RunningFlag flag(running_);
    // Clears a cancel left from an earlier run; one given before run starts therefore has no
    // effect.
    cancelled_ = false;
    if (!device_.load()) {
        fail(QStringLiteral("打开接口失败!"));
        return {};
    }
    if (!device_.open()) {
        fail(QStringLiteral("打开设备失败，请检查连接!"));
        return {};
    }
    if (status)
        status({QStringLiteral("打开设备成功!"), 0});
    if (!device_.verifyPassword()) {
        fail(QStringLiteral("较验密码失败!"));
        return {};
    }
    if (status)
        status({QStringLiteral("请将手指压在指纹仪上..."), 0});
    bool taken = false;
    for (int i = 0; i < kImageTries && !taken; ++i) {
        // The only place where a cancel is noticed: once an image is taken, the capture runs to
        // its end.
        if (cancelled_)
            return {};
        taken = device_.takeImage();
        if (!taken) {
            if (pause)
                pause();
            else
                QThread::msleep(1);
        }
    }
    if (!taken) {
        fail(QStringLiteral("生成指纹图出错!"));
        return {};
    }
    if (!device_.readImage()) {
        fail(QStringLiteral("下指纹图出错!"));
        return {};
    }
    bool saved = false;
    {
        // Owner-only, and gone with the scope: no image of a finger stays on disk.
        QTemporaryDir folder;
        if (!folder.isValid())
            throw DbError(QStringLiteral("无法建立临时文件夹：") + folder.errorString());
        const QString file = folder.filePath(QStringLiteral("finger.bmp"));
        // The result is kept and judged after the block, so the folder is gone before a failure is
        // reported.
        saved = device_.saveBitmap(file);
        QFile::remove(file);
    }
    if (!saved) {
        fail(QStringLiteral("载入指纹图片失败!"));
        return {};
    }
    QByteArray features;
    // Stale features of an earlier finger must never become the template.
    if (!device_.makeFeatures() || !device_.readFeatures(features)) {
        fail(QStringLiteral("生成指纹特征码失败!"));
        return {};
    }
    // Longer features are cut and shorter ones padded with zero bytes: 200 bytes get 56 more. The
    // cut comes first, so the padding length cannot be negative. 256 bytes give 512 digits.
    QByteArray bytes = features.left(kTemplateBytes);
    bytes.append(QByteArray(kTemplateBytes - bytes.size(), '\0'));
    const QString result = QString::fromLatin1(bytes.toHex().toUpper());
    if (status)
        status({QStringLiteral("采集指纹特征码完成!"), 2});
    return result;
}
