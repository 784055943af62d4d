/*
 * Takes over file URLs handed to QDesktopServices and keeps their local paths in the order they
 * came.
 */
#include "tests/support/OpenedFiles.h"

#include <QDesktopServices>
#include <QUrl>

OpenedFiles::OpenedFiles() {
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open");
}

OpenedFiles::~OpenedFiles() {
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void OpenedFiles::open(const QUrl& url) {
    paths << url.toLocalFile();
}
