#pragma once

#include <QObject>
#include <QStringList>

class QUrl;

// Stands in for the desktop's application while it lives: records the files that would have
// been opened (an exported workbook) instead of opening them.
class OpenedFiles : public QObject {
    Q_OBJECT
public:
    OpenedFiles();
    ~OpenedFiles() override;
    QStringList paths;
public Q_SLOTS:
    void open(const QUrl& url);
};
