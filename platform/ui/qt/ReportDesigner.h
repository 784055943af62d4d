#pragma once

#include "platform/print/ReportLayout.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

// The fields a layout may name: a bound dataset and its fields.
struct DesignerSource {
    QString dataset;
    QStringList fields;
};

// "打印格式设计": places, moves and sizes the objects of a layout on its bands, edits their
// texts and expressions (fields of the bound datasets and the variables are inserted by a
// double click), sets up the page and saves the layout file. Modal; shown through Prompt.
class ReportDesigner : public QDialog {
    Q_OBJECT
public:
    // A missing file starts an empty layout of that name; a damaged one throws LayoutError.
    ReportDesigner(QWidget* owner, const QString& fileName, const QList<DesignerSource>& sources,
                   const QStringList& variables);
    ~ReportDesigner() override;

    ReportLayout& layout() { return layout_; }
    const QString& fileName() const { return fileName_; }
    bool isModified() const { return modified_; }

    // The selection: a band, and an object of it (-1 for the band alone).
    int selectedBand() const { return band_; }
    int selectedObject() const { return object_; }
    void select(int band, int object);
    ReportObject* selected();

    // Adds an object of the kind to the selected band (the first band when none) and selects it.
    void addObject(ReportObject::Kind kind);
    void addBand(ReportBand::Kind kind);
    void deleteClick();
    // Moves and sizes the selected object, in millimetres; snaps to half millimetres.
    void moveSelected(double dx, double dy);
    void resizeSelected(double dw, double dh);
    // Inserts an expression at the cursor of the text field and applies it.
    void insertExpression(const QString& expression);
    void pageSetupClick();
    // "保存[&S]": writes the file; a write error is reported.
    bool tbSaveClick();
    void tbExitClick();

    QLineEdit* edText = nullptr;
    QDoubleSpinBox* edX = nullptr;
    QDoubleSpinBox* edY = nullptr;
    QDoubleSpinBox* edW = nullptr;
    QDoubleSpinBox* edH = nullptr;
    QDoubleSpinBox* edFontSize = nullptr;
    QCheckBox* cbBold = nullptr;
    QCheckBox* cbBorder = nullptr;
    QComboBox* cbAlign = nullptr;
    QLineEdit* edFormat = nullptr;
    QComboBox* cbSymbology = nullptr;
    QDoubleSpinBox* edBandHeight = nullptr;
    QLineEdit* edDataset = nullptr;
    QLineEdit* edGroupField = nullptr;
    QComboBox* cbBandKind = nullptr;
    QTreeWidget* tvFields = nullptr;
    QLabel* lbSelection = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    class Canvas;
    void showProperties();
    void applyProperties();
    void changed();
    bool confirmClose();

    QString fileName_;
    ReportLayout layout_;
    int band_ = -1;
    int object_ = -1;
    bool modified_ = false;
    bool filling_ = false;
    bool closing_ = false;
    Canvas* canvas_ = nullptr;
};
