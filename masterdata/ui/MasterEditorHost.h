#pragma once

#include "masterdata/ui/MasterEditorPanel.h"

#include <QVBoxLayout>

// A master-data window: an MDI child (MdiChildForm) or a modal dialog (QDialog) holding the
// shared panel. The handlers every such window has live here once; a window adds its own.
template <class Window> class MasterEditorHost : public Window {
public:
    MasterEditorHost(QWidget* owner, MasterEditorPanel::Shape shape) : Window(owner) {
        panel = new MasterEditorPanel(this, shape);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(4, 4, 4, 4);
        layout->addWidget(panel);
    }

    MasterEditor& editor() { return panel->editor(); }

    // The tool buttons every list editor starts with: "保存[&S]", "导出[&O]", "打印[&P]".
    void addListTools() {
        panel->addToolButton("tbSave", "保存[&S]", [this] { tbSaveClick(); });
        panel->addToolButton("tbDC", "导出[&O]", [this] { tbDCClick(); });
        panel->addToolButton("tbPrint", "打印[&P]", [this] { tbPrintClick(); });
    }
    Dataset& query() { return panel->rows(); }

    void tbSaveClick() {
        panel->commitOpenEditor();
        editor().save(this);
        panel->syncGrid();
    }
    void tbDCClick() { panel->exportRows(); }
    void tbPrintClick() { panel->printRows(); }
    void tbExitClick() { this->close(); }

    // Asks before pending rows are dropped; No keeps the window open with them.
    bool FormCloseQuery() {
        panel->commitOpenEditor();
        return editor().closeQuery(this);
    }
    void FormClose() { query().close(); }

    MasterEditorPanel* panel = nullptr;
};
