#include "platform/ui/qt/WindowFit.h"
#include "platform/ui/qt/QtPrompt.h"
#include "platform/ui/qt/ReportPreview.h"

#include <QComboBox>

#include <QDialog>
#include <QGuiApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A child window inside a parent of the room's size: where fitting leaves it.
TEST(WindowFit, ChildWindowsShrinkAndMoveIntoTheirParent) {
    const struct {
        const char* what;
        QRect before;
        QSize minimum;
        QRect after;
    } cases[] = {
        {"inside stays", {10, 20, 300, 200}, {}, {10, 20, 300, 200}},
        {"taller than the room", {0, 0, 1600, 922}, {}, {0, 0, 1600, 870}},
        {"wider and taller", {0, 0, 1800, 1200}, {}, {0, 0, 1600, 870}},
        {"past the right and bottom edges", {1500, 800, 300, 200}, {}, {1300, 670, 300, 200}},
        {"above and left of the room", {-40, -30, 300, 200}, {}, {0, 0, 300, 200}},
        {"larger and off to the right", {900, 0, 1700, 500}, {}, {0, 0, 1600, 500}},
        {"a minimum wider than the room wins", {0, 0, 1700, 400}, {1650, 100}, {0, 0, 1650, 400}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget room;
        room.resize(1600, 870);
        QWidget window(&room);
        window.setMinimumSize(c.minimum);
        window.setGeometry(c.before);
        WindowFit::fit(&window);
        EXPECT_EQ(window.geometry(), c.after);
    }
}

TEST(WindowFit, ATopLevelNotYetShownIsSizedForTheWorkAreaAndLeftToBePlaced) {
    QDialog dialog;
    dialog.resize(1800, 1300);
    WindowFit::fitInto(&dialog, QRect(0, 0, 1600, 1000));
    EXPECT_LE(dialog.width(), 1600);
    EXPECT_LE(dialog.height(), 1000);
    EXPECT_FALSE(dialog.testAttribute(Qt::WA_Moved)); // the dialog still centres on its owner

    // Not sized yet: it is fitted at the size showing it would give it.
    QDialog grown;
    auto* layout = new QVBoxLayout(&grown);
    auto* content = new QWidget(&grown);
    content->setMinimumSize(400, 300);
    layout->addWidget(content);
    WindowFit::fitInto(&grown, QRect(0, 0, 1600, 1000));
    EXPECT_GE(grown.width(), 400);
    EXPECT_GE(grown.height(), 300);
}

TEST(WindowFit, TheProgramsModalRunnerFitsTheWindowToTheScreen) {
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    QDialog dialog;
    dialog.resize(work.width() + 400, work.height() + 300);
    QRect shown;
    QTimer::singleShot(0, &dialog, [&] {
        shown = dialog.frameGeometry();
        dialog.reject();
    });
    QtPrompt prompt;
    EXPECT_EQ(prompt.runModal(&dialog), int(QDialog::Rejected));
    EXPECT_TRUE(work.contains(shown)) << shown.width() << "x" << shown.height();
}

// The print dialog fills its printer list only as it shows, after the modal runner sized it:
// prepared, the list has room for its entry ("打印到文件(PDF)") all the same.
TEST(WindowFit, APreparedPrintDialogShowsItsPrinterWhole) {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer);
    PreparePrintDialog(dialog);
    auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
    ASSERT_NE(printers, nullptr);
    QString entry;
    int shownWidth = 0, needed = 0;
    QTimer::singleShot(0, &dialog, [&] {
        entry = printers->itemText(printers->currentIndex());
        shownWidth = printers->width();
        needed = printers->fontMetrics().horizontalAdvance(entry);
        dialog.reject();
    });
    QtPrompt prompt;
    prompt.runModal(&dialog);
    ASSERT_FALSE(entry.isEmpty());
    EXPECT_GT(shownWidth, needed + 20) << entry.toStdString();
}

} // namespace
