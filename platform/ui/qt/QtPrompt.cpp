/*
 * Answers the programs' prompt calls with Qt dialogs that block until the user is done. A message
 * is built from one flags value, which carries the icon, the button set and the default button,
 * and it returns an ID code instead of Qt's own result. File and folder choices go straight to
 * QFileDialog, and ready-made dialogs are sized before they run.
 */
#include "platform/ui/qt/QtPrompt.h"

#include "platform/ui/qt/WindowFit.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

namespace {

// Room the title bar takes besides its text: the window's icon and its buttons.
constexpr int kTitleBarExtra = 120;

// A short text makes a narrow box whose title bar cuts its caption: the box is at least as
// wide as its caption needs.
void widenForTitle(QMessageBox& box, const QString& caption) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    // Without a grid layout or a caption the box keeps the width Qt gives it.
    if (!grid || caption.isEmpty())
        return;
    const int wanted = box.fontMetrics().horizontalAdvance(caption) + kTitleBarExtra;
    // An empty item of no height in a new last row, across all columns, forces the width; the
    // layout owns it. A caption 200 pixels wide asks for 320.
    grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

} // namespace

int QtPrompt::message(QWidget* owner, const QString& text, const QString& caption, int flags) {
    QMessageBox box(owner ? owner : QApplication::activeWindow());
    box.setWindowTitle(caption);
    box.setText(text);
    switch (iconOf(flags)) {
    case PromptIcon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case PromptIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case PromptIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case PromptIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case PromptIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    struct B {
        int id;
        const char* caption;
        QMessageBox::ButtonRole role;
    };
    // The order counts twice: the default button is picked by position here, and the clicked one
    // is matched back to its id by the same index.
    QVector<B> buttons;
    switch (buttonsOf(flags)) {
    case MB::OKCANCEL:
        buttons = {{ID::OK, "确定", QMessageBox::AcceptRole},
                   {ID::CANCEL, "取消", QMessageBox::RejectRole}};
        break;
    case MB::ABORTRETRYIGNORE:
        buttons = {{ID::ABORT, "中止", QMessageBox::RejectRole},
                   {ID::RETRY, "重试", QMessageBox::AcceptRole},
                   {ID::IGNORE, "忽略", QMessageBox::AcceptRole}};
        break;
    case MB::YESNOCANCEL:
        buttons = {{ID::YES, "是", QMessageBox::YesRole},
                   {ID::NO, "否", QMessageBox::NoRole},
                   {ID::CANCEL, "取消", QMessageBox::RejectRole}};
        break;
    case MB::YESNO:
        buttons = {{ID::YES, "是", QMessageBox::YesRole}, {ID::NO, "否", QMessageBox::NoRole}};
        break;
    case MB::RETRYCANCEL:
        buttons = {{ID::RETRY, "重试", QMessageBox::AcceptRole},
                   {ID::CANCEL, "取消", QMessageBox::RejectRole}};
        break;
    default:
        buttons = {{ID::OK, "确定", QMessageBox::AcceptRole}};
        break;
    }
    // Bits 8 to 11 hold the default button counted from 0: 0x100 gives 1, which is "否" of a yes/no
    // box. A number past the last button leaves the choice to Qt.
    const int def = (flags & 0xF00) >> 8;
    QVector<QPushButton*> made;
    for (const B& b : buttons)
        made << box.addButton(QString::fromUtf8(b.caption), b.role);
    if (def < made.size())
        box.setDefaultButton(made[def]);
    widenForTitle(box, caption);
    // With buttons of its own the box gives no useful result from exec(), so clickedButton() is
    // compared instead.
    box.exec();
    for (int i = 0; i < made.size(); ++i)
        if (box.clickedButton() == made[i])
            return buttons[i].id;
    // Closed by Esc or the title bar: the cancelling answer.
    return buttons.size() == 1 ? buttons[0].id
                               : (buttonsOf(flags) == MB::YESNO ? ID::NO : ID::CANCEL);
}

// A cancelled choice comes back as an empty string, here and in the two methods below.
QString QtPrompt::openFileName(QWidget* owner, const QString& caption, const QString& folder,
                               const QString& filter) {
    return QFileDialog::getOpenFileName(owner, caption, folder, filter);
}

QString QtPrompt::saveFileName(QWidget* owner, const QString& caption, const QString& fileName,
                               const QString& filter) {
    return QFileDialog::getSaveFileName(owner, caption, fileName, filter);
}

QString QtPrompt::existingFolder(QWidget* owner, const QString& caption, const QString& folder) {
    return QFileDialog::getExistingDirectory(owner, caption, folder);
}

int QtPrompt::runModal(QDialog* dialog) {
    // 0 equals QDialog::Rejected, so no dialog counts as a cancelled one.
    if (!dialog)
        return 0;
    // Sized before it shows, and fitted again once its frame is known.
    WindowFit::fit(dialog);
    WindowFit::keepInside(dialog);
    return dialog->exec();
}
