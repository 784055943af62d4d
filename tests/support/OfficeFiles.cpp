#include "tests/support/OfficeFiles.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QStringList>
#include <zip.h>

QString zipEntry(const QString& archive, const char* name) {
    int error = 0;
    zip_t* zip = zip_open(archive.toLocal8Bit().constData(), ZIP_RDONLY, &error);
    if (!zip)
        return {};
    QByteArray data;
    zip_stat_t st;
    if (zip_stat(zip, name, 0, &st) == 0) {
        if (zip_file_t* f = zip_fopen(zip, name, 0)) {
            data.resize(qsizetype(st.size));
            zip_fread(f, data.data(), st.size);
            zip_fclose(f);
        }
    }
    zip_close(zip);
    return QString::fromUtf8(data);
}

QString pdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    QString text =
        QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    // Simplified radicals share glyphs with their characters, and NFKC does not fold them.
    static const QList<QPair<char16_t, char16_t>> radicals{
        {0x2EB0, u'纟'}, {0x2EC5, u'见'}, {0x2EC6, u'角'}, {0x2EC8, u'讠'}, {0x2EC9, u'贝'},
        {0x2ECB, u'车'}, {0x2ECC, u'辶'}, {0x2ED0, u'钅'}, {0x2ED3, u'长'}, {0x2ED4, u'门'},
        {0x2ED9, u'韦'}, {0x2EDA, u'页'}, {0x2EDB, u'风'}, {0x2EDC, u'飞'}, {0x2EE0, u'饣'},
        {0x2EE2, u'马'}, {0x2EE5, u'鱼'}, {0x2EE6, u'鸟'}, {0x2EE7, u'卤'}, {0x2EE8, u'麦'},
        {0x2EE9, u'黄'}, {0x2EEA, u'黾'}, {0x2EEC, u'齐'}, {0x2EEE, u'齿'}, {0x2EF0, u'龙'},
        {0x2EF3, u'龟'}};
    for (const auto& [radical, character] : radicals)
        text.replace(QChar(radical), QChar(character));
    return text;
}
