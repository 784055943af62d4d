/*
 * These helpers put a filter bar and a paging footer around a MasterEditorPanel and handle its
 * category clicks, its list import and its busy state. They keep no state of their own: the panel,
 * the rows, the importing flag and the PartnerPaging belong to the caller and are passed by
 * reference. The layouts have to exist before the bar or the footer is added, because both are
 * inserted into them. Page buttons only call the caller's handlers, which do the moving and the
 * reading.
 */
#include "masterdata/ui/PartnerListWindow.h"

#include "masterdata/ui/ListImport.h"
#include "masterdata/ui/MasterEditorPanel.h"
#include "masterdata/ui/PartnerPaging.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/BLL_1.h"
#include "shell/ui/BLL_1Windows.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/MainForm.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace PartnerListWindow {

void importList(QWidget* owner, MasterEditorPanel& panel, Dataset& rows, bool& importing,
                bool markRows) {
    if (!ListImport() || !rows.isOpen())
        return;
    // The cell being edited is committed while importing is still false, so its value is handled
    // as an ordinary edit and not as an imported one.
    panel.commitOpenEditor();
    importing = true;
    if (markRows)
        rows.setProperty("Tag", ControlTag::Filling);
    // The destructor resets the flag and the Tag even when the import throws. It runs after
    // syncGrid, so the grid is synchronised while importing is still set. The Tag becomes None,
    // whatever it was before.
    struct EndImport {
        Dataset& rows;
        bool& importing;
        bool markRows;
        ~EndImport() {
            importing = false;
            if (markRows)
                rows.setProperty("Tag", ControlTag::None);
        }
    } end{rows, importing, markRows};
    ListImport()(owner, QStringLiteral("WLDW"), panel.DBGrid1);
    panel.syncGrid();
}

void categoryClicked(QWidget* owner, MasterEditorPanel& panel, int partnerType,
                     const std::function<void()>& rebuildTree) {
    const QString key = MasterEditorPanel::keyOf(panel.selectedNode());
    // DEFBUTTON2 makes "No" the default, so a stray Enter neither opens the category window nor
    // rebuilds the tree.
    auto ask = [owner](const char* text) {
        return Prompt::instance().message(owner, QString::fromUtf8(text), QStringLiteral("提示："),
                                          MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) == ID::YES;
    };
    if (key == CategoryMarker::AddNewCode) {
        if (ask("您确信要新增类别吗?"))
            FormRegistry::instance().openChild(QStringLiteral("ZL_DWLB"), FormMain);
        return;
    }
    if (key == CategoryMarker::RefreshTreeView) {
        if (ask("您确信要刷新列表吗?"))
            rebuildTree();
        return;
    }
    ExpandPartnerCategory(panel.tv, panel.tv, partnerType, QString(), true);
}

FilterBar addFilterBar(QWidget* window, const QString& textName) {
    auto* bar = new QWidget(window);
    FilterBar f;
    f.row = new QHBoxLayout(bar);
    f.row->setContentsMargins(0, 0, 0, 0);
    f.row->addWidget(new QLabel(QStringLiteral("过滤："), bar));
    f.fields = new QComboBox(bar);
    f.fields->setObjectName(QStringLiteral("ComboBox_Filter"));
    f.row->addWidget(f.fields);
    f.text = new QLineEdit(bar);
    f.text->setObjectName(textName);
    f.text->setProperty("Tag", ControlTag::KeepsEnter);
    f.row->addWidget(f.text, 1);
    // The window's layout must already be a QVBoxLayout, since the cast is not checked. Index 0
    // puts the bar above everything added earlier.
    static_cast<QVBoxLayout*>(window->layout())->insertWidget(0, bar);
    return f;
}

QHBoxLayout* addPagingFooter(QWidget* window, MasterEditorPanel& panel, PartnerPaging& paging,
                             const PageHandlers& handlers) {
    auto* footer = new QWidget(window);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    // This has to come before the connects: the buttons and the size box are null until
    // addControls creates them.
    paging.addControls(footer, row);
    // The handler is copied into the slot, so the PageHandlers may be a temporary, as in the
    // template overload.
    auto run = [window](const std::function<void()>& handler) {
        return [window, handler] { MasterEditorPanel::guarded(window, handler); };
    };
    QObject::connect(paging.first, &QPushButton::clicked, window, run(handlers.first));
    QObject::connect(paging.prior, &QPushButton::clicked, window, run(handlers.prior));
    QObject::connect(paging.next, &QPushButton::clicked, window, run(handlers.next));
    QObject::connect(paging.last, &QPushButton::clicked, window, run(handlers.last));
    QObject::connect(paging.sizeEdit, &QLineEdit::editingFinished, window, run(handlers.sizeTyped));
    // The stretch goes in before the row is returned, so boxes the caller adds later stand at the
    // right edge.
    row->addStretch(1);
    qobject_cast<QVBoxLayout*>(panel.DBGrid1->parentWidget()->layout())->addWidget(footer);
    return row;
}

Refreshing::Refreshing(MasterEditorPanel& panel) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    panel.DBGrid1->setFooterRowCount(0);
    panel.DBGrid1->setSumListActive(false);
}

// Only the cursor is put back; the footer and the sums stay off until other code sets them again.
// Override cursors stack, so each one set needs its own restore.
Refreshing::~Refreshing() {
    QApplication::restoreOverrideCursor();
}

} // namespace PartnerListWindow
