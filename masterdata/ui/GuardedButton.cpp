/*
 * Builds a push button whose click handler cannot let a standard exception escape into Qt's event
 * loop. The catch clauses run from the specific error types to std::exception, and that order
 * decides which text the user sees.
 */
#include "masterdata/ui/GuardedButton.h"

#include "masterdata/MasterEditor.h"
#include "masterdata/ui/FrameSource.h"
#include "platform/db/DbError.h"
#include "platform/office/TCovExcel.h"
#include "shell/ui/DMFormWindows.h"

#include <QBoxLayout>
#include <QPushButton>

QPushButton* guardedButton(QWidget* owner, QBoxLayout* row, const char* name, const char* caption,
                           std::function<void()> handler, const QString& failurePrefix) {
    auto* b = new QPushButton(QString::fromUtf8(caption), owner);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    b->setProperty("Tag", ControlTag::KeepsEnter);
    QObject::connect(b, &QPushButton::clicked, owner, [owner, handler, failurePrefix] {
        try {
            handler();
        } catch (const DbError& e) {
            warnOwner(owner, failurePrefix + e.text());
        } catch (const OfficeError& e) {
            warnOwner(owner, failurePrefix + e.text());
        } catch (const FrameSourceError& e) {
            // Must stay ahead of std::exception, its base class: text() returns the original
            // QString, while what() holds UTF-8 that the last clause would decode as local 8-bit.
            // The prefix is left out here.
            warnOwner(owner, e.text());
        } catch (const std::exception& e) {
            warnOwner(owner, failurePrefix + QString::fromLocal8Bit(e.what()));
        }
    });
    // Without a row the button is still a child of owner, but the caller has to place it.
    if (row)
        row->addWidget(b);
    return b;
}
