#pragma once

#include "masterdata/ProductDefinition.h"

#include <QDialog>

class DBGrid;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;
class QVBoxLayout;

// The frame the split and the assembly definition windows share: tool row, record navigator
// and the editable grid of the definition rows of one product. Modal, centred on the desktop.
class ProductDefinitionForm : public QDialog {
    Q_OBJECT
public:
    ~ProductDefinitionForm() override;

    ProductDefinition& definition() { return definition_; }
    Dataset& lines() { return definition_.lines(); }

    void tbSaveClick();
    void tbExitClick() { reject(); }
    // True when the window may close (asks while rows are unsaved).
    bool FormCloseQuery();
    // The product pick-list for the current row (the ellipsis button and Ctrl+Enter).
    void btChoiceClick();
    // The code typed into the code column.
    bool codeTyped(const QString& text);

    void navFirst();
    void navPrior();
    void navNext();
    void navLast();
    void navInsert();
    void navDelete();

    DBGrid* DBGrid1 = nullptr;
    QToolBar* DBNavigator1 = nullptr;

public Q_SLOTS:
    // The exit button and the close box ask before unsaved rows are dropped.
    void reject() override;

protected:
    // caption: the window's own ("商品拆零定义"); codeTitle: the group title of the piece columns.
    ProductDefinitionForm(QWidget* owner, ProductDefinition::Kind kind, const QString& productCode,
                          const QString& caption, const QString& codeTitle);
    // Hands an open cell editor's text to the dataset; a window adds its own boxes.
    virtual void commitOpenEditor();
    void syncGrid();

    QVBoxLayout* layout_ = nullptr;

private:
    ProductDefinition definition_;
};
