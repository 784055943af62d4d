#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>
#include <stdexcept>

// A layout file that cannot be read: the text says where and why, in Chinese.
class LayoutError : public std::runtime_error {
public:
    explicit LayoutError(const QString& text)
        : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

// One printed object of a band. Positions and sizes are millimetres from the band's top left.
struct ReportObject {
    enum Kind { Text, Line, Frame, Image, Barcode };

    Kind kind = Text;
    QRectF rect;
    // Text: the text with [NAME] and [DATASET."FIELD"] expressions; Barcode: the encoded data
    // (expressions allowed too).
    QString text;
    QString fontFamily = QStringLiteral("宋体");
    double fontSize = 10; // points
    bool bold = false;
    // "left", "center" or "right".
    QString align = QStringLiteral("left");
    // Number ("0.00", "#,##0.00") or date ("yyyy-MM-dd") format of a single-expression value.
    QString format;
    // Text: a frame around the object.
    bool border = false;
    double lineWidth = 0.2; // millimetres
    // Image: the picture's file bytes (PNG or JPEG).
    QByteArray imageData;
    // Barcode: "Code128", "EAN13", "Code39" or "QRCode"; the human-readable line below.
    QString symbology = QStringLiteral("Code128");
    bool showText = true;

    bool operator==(const ReportObject&) const = default;
};

struct ReportBand {
    enum Kind { Title, PageHeader, GroupHeader, MasterData, GroupFooter, PageFooter, Summary };

    Kind kind = MasterData;
    double height = 10; // millimetres
    // MasterData: the dataset whose rows it prints once each.
    QString dataset;
    // GroupHeader/GroupFooter: the field whose change starts a new group (of the master data).
    QString groupField;
    QList<ReportObject> objects;

    bool operator==(const ReportBand&) const = default;

    static QString kindName(Kind kind);
    // False for an unknown name.
    static bool kindFromName(const QString& name, Kind& kind);
};

struct ReportPageSetup {
    // "A4", "A5", "A3", "B5", "Letter" or "Custom" (then width and height count).
    QString paper = QStringLiteral("A4");
    double width = 210;
    double height = 297;
    bool landscape = false;
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;
    int copies = 1;
    // Master-data rows per page; 0 fills each page.
    int linesPerPage = 0;

    bool operator==(const ReportPageSetup&) const = default;

    // The paper's size in millimetres with the orientation applied.
    QSizeF paperSize() const;
};

// A bill or report layout: the page set-up and the bands in print order. Data only: reading a
// layout never runs anything it holds.
class ReportLayout {
public:
    ReportPageSetup page;
    QList<ReportBand> bands;

    bool operator==(const ReportLayout&) const = default;

    // Throws LayoutError for a file that cannot be read or is not a layout.
    static ReportLayout load(const QString& fileName);
    static ReportLayout parse(const QByteArray& data, const QString& sourceName = {});
    QByteArray toText() const;
    // Throws LayoutError when the file cannot be written.
    void save(const QString& fileName) const;

    // The first band of the kind, or nullptr.
    const ReportBand* band(ReportBand::Kind kind) const;
    ReportBand* band(ReportBand::Kind kind);
};
