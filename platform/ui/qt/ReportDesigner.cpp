/*
 * Edits a print layout by mouse and by a panel of property fields. Both work on the one copy in
 * layout_; the canvas paints from it and reports presses and drags back to the designer. The
 * selection is a pair of indices, band_ and object_, where object_ is -1 for the band itself and
 * both are -1 for nothing. select() fills the fields from the layout, applyProperties() writes
 * them back, and edits end in changed(), which marks the layout modified and repaints. The file is
 * written only by a save, from the button or from the question asked at closing.
 */
#include "platform/ui/qt/ReportDesigner.h"

#include "platform/ui/Prompt.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

namespace {

constexpr int kCaptionHeight = 18; // pixels of the band's name strip
// The layout measures in millimetres and the canvas draws at 96 pixels to the inch, about 3.78 per
// millimetre: a text 30 mm wide takes 113 pixels.
constexpr double kPixelsPerMm = 96 / 25.4;

// Nearest half millimetre: 1.2 doubles to 2.4, rounds to 2 and gives 1.0, while 1.3 gives 1.5.
// Anything under a quarter millimetre becomes 0, which the drag code takes as no move yet.
double snap(double mm) {
    return std::round(mm * 2) / 2;
}

// The text is UTF-8, so callers convert it with fromUtf8; the same goes for objectCaption().
const char* bandCaption(ReportBand::Kind kind) {
    switch (kind) {
    case ReportBand::Title:
        return "报表标题";
    case ReportBand::PageHeader:
        return "页眉";
    case ReportBand::GroupHeader:
        return "分组头";
    case ReportBand::MasterData:
        return "主数据";
    case ReportBand::GroupFooter:
        return "分组尾";
    case ReportBand::PageFooter:
        return "页脚";
    case ReportBand::Summary:
        return "报表合计";
    }
    return "";
}

const char* objectCaption(ReportObject::Kind kind) {
    switch (kind) {
    case ReportObject::Text:
        return "文本";
    case ReportObject::Line:
        return "线条";
    case ReportObject::Frame:
        return "框";
    case ReportObject::Image:
        return "图片";
    case ReportObject::Barcode:
        return "条码";
    }
    return "";
}

// Fields start at 0 and hold one decimal, so a value set with more digits is rounded: 12.34 shows,
// and reads back, as 12.3. The arrows go by step, half a millimetre unless told otherwise.
QDoubleSpinBox* spin(QWidget* parent, const char* name, double max, double step = 0.5) {
    auto* s = new QDoubleSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(0, max);
    s->setDecimals(1);
    s->setSingleStep(step);
    return s;
}

} // namespace

// The page as the designer draws it: each band a strip with its name above it, the objects in
// it at their places. Mouse: click selects, drag moves, drag at the lower right corner sizes.
class ReportDesigner::Canvas : public QWidget {
public:
    // refresh() reads the layout at once, so the designer must have loaded it before it makes the
    // canvas. The designer is kept in d_ because the scroll area later becomes the parent widget.
    explicit Canvas(ReportDesigner* designer) : QWidget(designer), d_(designer) {
        setObjectName(QStringLiteral("Canvas"));
        setMouseTracking(true);
        refresh();
    }

    // Paper width less the side margins, in millimetres: 210 with margins of 10 leaves 190. The
    // floor of 20 keeps a usable canvas when the margins eat up the paper.
    double contentWidth() const {
        const ReportPageSetup& p = d_->layout_.page;
        return std::max(20.0, p.paperSize().width() - p.marginLeft - p.marginRight);
    }

    // Top of band i's drawing area (below its caption), in pixels.
    int bandTop(int i) const {
        // Adds a caption for each band up to and including i, but heights only for those before
        // it. With heights of 15 and 6 mm, band 0 starts at 18 and band 1 at 18 + 56 + 18 = 92. An
        // index equal to the number of bands gives the end of the last one, here 114, which
        // refresh() uses for the canvas height.
        int y = 0;
        for (int k = 0; k <= i && k < d_->layout_.bands.size(); ++k) {
            y += kCaptionHeight;
            if (k < i)
                y += int(d_->layout_.bands[k].height * kPixelsPerMm);
        }
        return y;
    }

    // Millimetres inside the band become canvas pixels. Both sides are at least 3 pixels, so a
    // line of no height can still be seen and hit; painting and mouse hits share this rectangle
    // and must go on doing so.
    QRectF objectRect(int band, const ReportObject& o) const {
        return QRectF(o.rect.x() * kPixelsPerMm, bandTop(band) + o.rect.y() * kPixelsPerMm,
                      std::max(3.0, o.rect.width() * kPixelsPerMm),
                      std::max(3.0, o.rect.height() * kPixelsPerMm));
    }

    void refresh() {
        const int bands = int(d_->layout_.bands.size());
        // The scroll area goes by the widget's size, so this must follow each change of page or
        // band heights. An unchanged size causes no repaint by itself, hence the update() after
        // it.
        setFixedSize(int(contentWidth() * kPixelsPerMm) + 1, bandTop(bands) + 40);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        const ReportLayout& layout = d_->layout_;
        QFont small = font();
        small.setPixelSize(11);
        for (int b = 0; b < layout.bands.size(); ++b) {
            const ReportBand& band = layout.bands[b];
            const int top = bandTop(b);
            const QRect caption(0, top - kCaptionHeight, width(), kCaptionHeight);
            // The strip is highlighted only when the band itself is selected; with an object
            // selected, the frame around that object shows it.
            p.fillRect(caption, b == d_->band_ && d_->object_ < 0 ? QColor(180, 200, 240)
                                                                  : QColor(225, 225, 225));
            p.setPen(Qt::black);
            p.setFont(small);
            QString name = QString::fromUtf8(bandCaption(band.kind));
            if (!band.dataset.isEmpty())
                name += QStringLiteral("：") + band.dataset;
            if (!band.groupField.isEmpty())
                name += QStringLiteral("（按") + band.groupField + QStringLiteral("）");
            p.drawText(caption.adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, name);
            p.setPen(QPen(QColor(200, 200, 200), 1, Qt::DotLine));
            // The height is cut to whole pixels just as in bandTop(), so this line falls exactly
            // where the next caption begins.
            p.drawLine(0, top + int(band.height * kPixelsPerMm), width(),
                       top + int(band.height * kPixelsPerMm));
            for (int i = 0; i < band.objects.size(); ++i) {
                const ReportObject& o = band.objects[i];
                const QRectF r = objectRect(b, o);
                p.setPen(QPen(Qt::black, 1));
                QFont f = font();
                // Qt tries the families in this order for each character, so the object's own font
                // serves those that the first one lacks, and the last family is a further
                // fallback.
                f.setFamilies({QStringLiteral("DejaVu Sans"), o.fontFamily,
                               QStringLiteral("Noto Sans CJK SC")});
                // Points to millimetres to pixels: 9 pt is 3.175 mm, or 12 pixels. Setting pixels
                // keeps text in scale with the boxes whatever the screen's resolution; very small
                // sizes are drawn at 6.
                f.setPixelSize(std::max(6, int(o.fontSize * 25.4 / 72 * kPixelsPerMm)));
                f.setBold(o.bold);
                p.setFont(f);
                switch (o.kind) {
                case ReportObject::Line:
                    // The test uses the stored sizes, not r, whose sides are never below 3 pixels:
                    // going by r, a level line would slope. With both sides above zero the line
                    // runs from the upper left to the lower right corner.
                    p.drawLine(r.topLeft(), o.rect.height() == 0  ? r.topRight()
                                            : o.rect.width() == 0 ? r.bottomLeft()
                                                                  : r.bottomRight());
                    break;
                case ReportObject::Frame:
                    p.drawRect(r);
                    break;
                case ReportObject::Image:
                    // The picture is decoded from its bytes at each repaint. Bytes that are no
                    // image draw nothing, and the outline below still shows where the object is.
                    p.drawImage(r, QImage::fromData(o.imageData));
                    p.drawRect(r);
                    break;
                case ReportObject::Barcode:
                    p.fillRect(r, QColor(235, 235, 235));
                    p.drawText(r, Qt::AlignCenter, QStringLiteral("|||| ") + o.text);
                    break;
                case ReportObject::Text: {
                    const Qt::Alignment h = o.align == QLatin1String("center")  ? Qt::AlignHCenter
                                            : o.align == QLatin1String("right") ? Qt::AlignRight
                                                                                : Qt::AlignLeft;
                    p.drawText(r, int(h | Qt::AlignVCenter), o.text);
                    // Text without a border gets a pale dotted outline, so its extent stays
                    // visible while designing.
                    p.setPen(QPen(o.border ? Qt::black : QColor(190, 190, 190), 1,
                                  o.border ? Qt::SolidLine : Qt::DotLine));
                    p.drawRect(r);
                    break;
                }
                }
                if (b == d_->band_ && i == d_->object_) {
                    p.setPen(QPen(QColor(0, 90, 220), 1, Qt::DashLine));
                    p.drawRect(r.adjusted(-2, -2, 2, 2));
                    // The handle is 6 pixels square and centred on the corner from which a drag
                    // changes the size.
                    p.fillRect(QRectF(r.bottomRight() - QPointF(3, 3), QSizeF(6, 6)),
                               QColor(0, 90, 220));
                }
            }
        }
    }

    void mousePressEvent(QMouseEvent* e) override {
        const QPointF pos = e->position();
        const ReportLayout& layout = d_->layout_;
        // Backwards through bands and objects, because what is painted last lies on top and must
        // be hit first. All objects are tried before any band, since an object may reach beyond
        // its own band.
        for (int b = int(layout.bands.size()) - 1; b >= 0; --b) {
            for (int i = int(layout.bands[b].objects.size()) - 1; i >= 0; --i) {
                const QRectF r = objectRect(b, layout.bands[b].objects[i]).adjusted(-3, -3, 3, 3);
                if (r.contains(pos)) {
                    d_->select(b, i);
                    dragFrom_ = pos;
                    // Measured from the corner of the rectangle widened by 3 pixels. With the
                    // object's corner at (100, 50) that is (103, 53): a press at (98, 48) is 10
                    // away and sizes, one at (96, 46) is 14 away and moves.
                    resizing_ = (r.bottomRight() - pos).manhattanLength() < 12;
                    dragging_ = true;
                    return;
                }
            }
        }
        // From the last band up, the first whose caption starts at or above the pointer is taken,
        // so a click in the empty space below the bands selects the last one.
        for (int b = int(layout.bands.size()) - 1; b >= 0; --b)
            if (pos.y() >= bandTop(b) - kCaptionHeight) {
                d_->select(b, -1);
                return;
            }
    }

    void mouseMoveEvent(QMouseEvent* e) override {
        // Mouse tracking also delivers moves with no button held; those must not drag.
        if (!dragging_ || !(e->buttons() & Qt::LeftButton))
            return;
        const QPointF delta = (e->position() - dragFrom_) / kPixelsPerMm;
        const double dx = snap(delta.x()), dy = snap(delta.y());
        if (dx == 0 && dy == 0)
            return;
        // The start point advances by the step applied, not to the pointer, so the remainder is
        // kept and slow drags lose nothing. A move of 1 pixel is 0.26 mm and snaps to 0.5; the
        // start goes on 1.89 pixels, and the 0.89 it is now ahead snaps to 0, so the object
        // doesn't jump back.
        dragFrom_ += QPointF(dx, dy) * kPixelsPerMm;
        if (resizing_)
            d_->resizeSelected(dx, dy);
        else
            d_->moveSelected(dx, dy);
    }

    void mouseReleaseEvent(QMouseEvent*) override { dragging_ = false; }

private:
    ReportDesigner* d_;
    QPointF dragFrom_;
    bool dragging_ = false;
    bool resizing_ = false;
};

// The order matters: the layout comes first because the canvas measures it, then the fields, then
// their signals, and last the first selection, which needs both the canvas and the fields.
ReportDesigner::ReportDesigner(QWidget* owner, const QString& fileName,
                               const QList<DesignerSource>& sources, const QStringList& variables)
    : QDialog(owner), fileName_(fileName) {
    setObjectName(QStringLiteral("ReportDesigner"));
    setWindowTitle(QStringLiteral("打印格式设计 - ") + QFileInfo(fileName).fileName());
    if (QFileInfo::exists(fileName)) {
        layout_ = ReportLayout::load(fileName);
    } else {
        // A file that doesn't exist yet starts as one title band, so there is something to select;
        // nothing is written to disk before a save.
        ReportBand title;
        title.kind = ReportBand::Title;
        title.height = 15;
        layout_.bands << title;
    }

    auto* root = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    auto button = [&](const char* name, const char* text, auto slot) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QLatin1String(name));
        connect(b, &QPushButton::clicked, this, slot);
        tools->addWidget(b);
        return b;
    };
    button("tbText", "文本[&T]", [this] { addObject(ReportObject::Text); });
    button("tbLine", "线条[&L]", [this] { addObject(ReportObject::Line); });
    button("tbFrame", "框[&K]", [this] { addObject(ReportObject::Frame); });
    button("tbImage", "图片[&I]", [this] { addObject(ReportObject::Image); });
    button("tbBarcode", "条码[&M]", [this] { addObject(ReportObject::Barcode); });
    button("tbDelete", "删除[&D]", [this] { deleteClick(); });
    cbBandKind = new QComboBox(this);
    cbBandKind->setObjectName(QStringLiteral("cbBandKind"));
    // The item's data carries the kind as a number, which the add button casts back, so the
    // captions can change freely.
    for (ReportBand::Kind k : {ReportBand::Title, ReportBand::PageHeader, ReportBand::GroupHeader,
                               ReportBand::MasterData, ReportBand::GroupFooter,
                               ReportBand::PageFooter, ReportBand::Summary})
        cbBandKind->addItem(QString::fromUtf8(bandCaption(k)), int(k));
    tools->addWidget(cbBandKind);
    button("tbAddBand", "添加带区[&A]",
           [this] { addBand(ReportBand::Kind(cbBandKind->currentData().toInt())); });
    button("tbPage", "页面设置[&G]", [this] { pageSetupClick(); });
    tools->addStretch();
    button("tbSave", "保存[&S]", [this] { tbSaveClick(); });
    button("tbExit", "退出[&E]", [this] { tbExitClick(); });
    root->addLayout(tools);

    auto* split = new QSplitter(this);
    auto* scroll = new QScrollArea(split);
    scroll->setBackgroundRole(QPalette::Dark);
    canvas_ = new Canvas(this);
    scroll->setWidget(canvas_);
    split->addWidget(scroll);

    auto* side = new QWidget(split);
    side->setMinimumWidth(320);
    auto* sideLayout = new QVBoxLayout(side);
    lbSelection = new QLabel(side);
    lbSelection->setObjectName(QStringLiteral("lbSelection"));
    sideLayout->addWidget(lbSelection);
    auto* form = new QFormLayout;
    edText = new QLineEdit(side);
    edText->setObjectName(QStringLiteral("edText"));
    form->addRow(QStringLiteral("内容："), edText);
    edX = spin(side, "edX", 2000);
    edY = spin(side, "edY", 2000);
    edW = spin(side, "edW", 2000);
    edH = spin(side, "edH", 2000);
    form->addRow(QStringLiteral("左："), edX);
    form->addRow(QStringLiteral("上："), edY);
    form->addRow(QStringLiteral("宽："), edW);
    form->addRow(QStringLiteral("高："), edH);
    edFontSize = spin(side, "edFontSize", 200, 1);
    // spin() starts its range at 0, which is no font size.
    edFontSize->setMinimum(1);
    form->addRow(QStringLiteral("字号："), edFontSize);
    cbBold = new QCheckBox(QStringLiteral("粗体"), side);
    cbBold->setObjectName(QStringLiteral("cbBold"));
    cbBorder = new QCheckBox(QStringLiteral("边框"), side);
    cbBorder->setObjectName(QStringLiteral("cbBorder"));
    auto* checks = new QHBoxLayout;
    checks->addWidget(cbBold);
    checks->addWidget(cbBorder);
    form->addRow(checks);
    cbAlign = new QComboBox(side);
    cbAlign->setObjectName(QStringLiteral("cbAlign"));
    // The data strings are what the layout stores and what the canvas compares when it aligns
    // text; the captions are only for show.
    cbAlign->addItem(QStringLiteral("左对齐"), QStringLiteral("left"));
    cbAlign->addItem(QStringLiteral("居中"), QStringLiteral("center"));
    cbAlign->addItem(QStringLiteral("右对齐"), QStringLiteral("right"));
    form->addRow(QStringLiteral("对齐："), cbAlign);
    edFormat = new QLineEdit(side);
    edFormat->setObjectName(QStringLiteral("edFormat"));
    edFormat->setPlaceholderText(QStringLiteral("0.00 或 yyyy-MM-dd"));
    form->addRow(QStringLiteral("格式："), edFormat);
    cbSymbology = new QComboBox(side);
    cbSymbology->setObjectName(QStringLiteral("cbSymbology"));
    // Here the item text itself is stored in the object, so renaming an entry changes what goes
    // into the layout.
    cbSymbology->addItems({QStringLiteral("Code128"), QStringLiteral("EAN13"),
                           QStringLiteral("Code39"), QStringLiteral("QRCode")});
    form->addRow(QStringLiteral("条码类型："), cbSymbology);
    edBandHeight = spin(side, "edBandHeight", 2000);
    form->addRow(QStringLiteral("带区高度："), edBandHeight);
    edDataset = new QLineEdit(side);
    edDataset->setObjectName(QStringLiteral("edDataset"));
    form->addRow(QStringLiteral("数据集："), edDataset);
    edGroupField = new QLineEdit(side);
    edGroupField->setObjectName(QStringLiteral("edGroupField"));
    form->addRow(QStringLiteral("分组字段："), edGroupField);
    sideLayout->addLayout(form);

    tvFields = new QTreeWidget(side);
    tvFields->setObjectName(QStringLiteral("tvFields"));
    tvFields->setHeaderLabel(QStringLiteral("字段和变量（双击插入）"));
    for (const DesignerSource& s : sources) {
        auto* top = new QTreeWidgetItem(tvFields, {s.dataset});
        for (const QString& f : s.fields) {
            auto* item = new QTreeWidgetItem(top, {f});
            // The expression that a double click inserts: field Name of dataset Bill gives
            // [Bill."Name"]. Both names are filled in by one arg() call, so a "%2" inside a
            // dataset name is left alone.
            item->setData(0, Qt::UserRole, QStringLiteral("[%1.\"%2\"]").arg(s.dataset, f));
        }
    }
    auto* vars = new QTreeWidgetItem(tvFields, {QStringLiteral("变量")});
    // The four fixed names come first, then those passed in by the caller; each is inserted in
    // brackets, as [DATE].
    for (const QString& v : QStringList{QStringLiteral("PAGE#"), QStringLiteral("TOTALPAGES"),
                                        QStringLiteral("LINE#"), QStringLiteral("DATE")} +
                                variables) {
        auto* item = new QTreeWidgetItem(vars, {v});
        item->setData(0, Qt::UserRole, QLatin1Char('[') + v + QLatin1Char(']'));
    }
    connect(tvFields, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // The headings of the tree carry no expression, so a double click on them only folds or
        // unfolds.
        const QString e = item->data(0, Qt::UserRole).toString();
        if (!e.isEmpty())
            insertExpression(e);
    });
    sideLayout->addWidget(tvFields, 1);
    split->addWidget(side);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    root->addWidget(split, 1);

    // textEdited comes from typing and not from setText(), so filling these fields raises no
    // signal. The spin boxes, check boxes and combo boxes below do signal when set from code,
    // which is why filling_ exists.
    connect(edText, &QLineEdit::textEdited, this, &ReportDesigner::applyProperties);
    connect(edFormat, &QLineEdit::textEdited, this, &ReportDesigner::applyProperties);
    connect(edDataset, &QLineEdit::textEdited, this, &ReportDesigner::applyProperties);
    connect(edGroupField, &QLineEdit::textEdited, this, &ReportDesigner::applyProperties);
    for (QDoubleSpinBox* s : {edX, edY, edW, edH, edFontSize, edBandHeight})
        connect(s, &QDoubleSpinBox::valueChanged, this, &ReportDesigner::applyProperties);
    for (QCheckBox* c : {cbBold, cbBorder})
        connect(c, &QCheckBox::toggled, this, &ReportDesigner::applyProperties);
    for (QComboBox* c : {cbAlign, cbSymbology})
        connect(c, &QComboBox::currentIndexChanged, this, &ReportDesigner::applyProperties);

    resize(1180, 780);
    select(layout_.bands.isEmpty() ? -1 : 0, -1);
}

ReportDesigner::~ReportDesigner() = default;

// Null when no object is selected or an index is out of range. The pointer leads into the band's
// list, so fetch it anew after anything that adds or removes bands or objects.
ReportObject* ReportDesigner::selected() {
    if (band_ < 0 || band_ >= layout_.bands.size() || object_ < 0 ||
        object_ >= layout_.bands[band_].objects.size())
        return nullptr;
    return &layout_.bands[band_].objects[object_];
}

// The indices are stored unchecked; selected() and the range tests in the other methods deal with
// -1. Selecting doesn't mark the layout as modified.
void ReportDesigner::select(int band, int object) {
    band_ = band;
    object_ = object;
    showProperties();
    canvas_->update();
}

void ReportDesigner::showProperties() {
    // Keeps applyProperties() out while the fields are half filled. Going from an object at (10,
    // 20) to one at (50, 60), setting edX alone would otherwise write (50, 20) into the new object
    // before edY was filled.
    filling_ = true;
    const ReportObject* o = selected();
    const bool hasBand = band_ >= 0 && band_ < layout_.bands.size();
    for (QWidget* w :
         std::initializer_list<QWidget*>{edText, edX, edY, edW, edH, edFontSize, cbBold, cbBorder,
                                         cbAlign, edFormat, cbSymbology})
        w->setEnabled(o != nullptr);
    for (QWidget* w : std::initializer_list<QWidget*>{edBandHeight, edDataset, edGroupField})
        w->setEnabled(hasBand);
    if (o) {
        lbSelection->setText(QString::fromUtf8(objectCaption(o->kind)));
        edText->setText(o->text);
        edX->setValue(o->rect.x());
        edY->setValue(o->rect.y());
        edW->setValue(o->rect.width());
        edH->setValue(o->rect.height());
        edFontSize->setValue(o->fontSize);
        cbBold->setChecked(o->bold);
        cbBorder->setChecked(o->border);
        // A value not in the list gives -1 from the search and shows the first entry, here and for
        // the symbology.
        cbAlign->setCurrentIndex(std::max(0, cbAlign->findData(o->align)));
        edFormat->setText(o->format);
        cbSymbology->setCurrentIndex(std::max(0, cbSymbology->findText(o->symbology)));
    } else {
        lbSelection->setText(hasBand ? QString::fromUtf8(bandCaption(layout_.bands[band_].kind))
                                     : QString());
        edText->clear();
    }
    // The band's fields are filled even when an object is selected, because applyProperties()
    // writes them back on every call.
    if (hasBand) {
        const ReportBand& b = layout_.bands[band_];
        edBandHeight->setValue(b.height);
        edDataset->setText(b.dataset);
        edGroupField->setText(b.groupField);
    }
    filling_ = false;
}

// Writes all the fields, not just the one that changed, so they must mirror the selection whenever
// this runs. The fields aren't refilled afterwards, which leaves the text cursor in place while
// the user types. An object's text keeps its outer spaces; dataset, group field and format are
// trimmed.
void ReportDesigner::applyProperties() {
    if (filling_ || band_ < 0 || band_ >= layout_.bands.size())
        return;
    ReportBand& b = layout_.bands[band_];
    b.height = edBandHeight->value();
    b.dataset = edDataset->text().trimmed();
    b.groupField = edGroupField->text().trimmed();
    if (ReportObject* o = selected()) {
        o->text = edText->text();
        o->rect = QRectF(edX->value(), edY->value(), edW->value(), edH->value());
        o->fontSize = edFontSize->value();
        o->bold = cbBold->isChecked();
        o->border = cbBorder->isChecked();
        o->align = cbAlign->currentData().toString();
        o->format = edFormat->text().trimmed();
        o->symbology = cbSymbology->currentText();
    }
    changed();
}

void ReportDesigner::changed() {
    modified_ = true;
    // refresh() and not just update(): an edit may change a band height or the page, and with it
    // the canvas size.
    canvas_->refresh();
}

void ReportDesigner::addObject(ReportObject::Kind kind) {
    if (layout_.bands.isEmpty())
        addBand(ReportBand::MasterData);
    // Worked out after a band may have been added above, because addBand() changes the selection.
    // With no band selected the object goes into the first.
    const int band = band_ >= 0 && band_ < layout_.bands.size() ? band_ : 0;
    ReportObject o;
    o.kind = kind;
    switch (kind) {
    case ReportObject::Text:
        o.rect = QRectF(0, 0, 30, 6);
        o.text = QStringLiteral("文本");
        break;
    case ReportObject::Line:
        // No height makes it a level line, here across the whole printable width.
        o.rect = QRectF(0, 0, canvas_->contentWidth(), 0);
        break;
    case ReportObject::Frame:
        o.rect = QRectF(0, 0, 40, 10);
        break;
    case ReportObject::Image: {
        const QString file =
            Prompt::instance().openFileName(this, QStringLiteral("选择图片"), QString(),
                                            QStringLiteral("图片文件 (*.png *.jpg *.jpeg *.bmp)"));
        // A cancelled choice or an unreadable file leaves before the object is added.
        if (file.isEmpty())
            return;
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) {
            Prompt::instance().warn(QStringLiteral("无法读取文件") + file);
            return;
        }
        // The layout takes the file's bytes, not its path, so the picture file isn't needed
        // afterwards.
        o.imageData = f.readAll();
        o.rect = QRectF(0, 0, 30, 20);
        break;
    }
    case ReportObject::Barcode:
        o.rect = QRectF(0, 0, 40, 12);
        o.text = QStringLiteral("123456");
        break;
    }
    // Appended last, the new object is painted on top of the others in its band and is the first
    // to be hit by a click.
    layout_.bands[band].objects << o;
    select(band, int(layout_.bands[band].objects.size()) - 1);
    changed();
}

void ReportDesigner::addBand(ReportBand::Kind kind) {
    ReportBand b;
    b.kind = kind;
    b.height = kind == ReportBand::MasterData ? 6 : 12;
    // Bands keep print order, so a new one goes after those that print before it.
    int at = 0;
    // A band of a kind already there goes behind its equals: adding kind 3 to kinds 0, 3, 3, 5
    // inserts at index 3.
    while (at < layout_.bands.size() && layout_.bands[at].kind <= kind)
        ++at;
    layout_.bands.insert(at, b);
    select(at, -1);
    changed();
}

void ReportDesigner::deleteClick() {
    if (band_ < 0 || band_ >= layout_.bands.size())
        return;
    if (object_ >= 0) {
        layout_.bands[band_].objects.removeAt(object_);
        // The old index would now mean the next object or none, so the selection falls back to the
        // band. Another click on delete then asks about the band itself.
        select(band_, -1);
    } else {
        if (!Prompt::instance().askYesNo(QStringLiteral("删除这个带区和其中的全部内容吗？"),
                                         QStringLiteral("提示"), true))
            return;
        layout_.bands.removeAt(band_);
        select(layout_.bands.isEmpty() ? -1 : 0, -1);
    }
    changed();
}

void ReportDesigner::moveSelected(double dx, double dy) {
    if (ReportObject* o = selected()) {
        // The new position is snapped, not only the step, so an object at 10.3 moved by 0.5 lands
        // on 11.0. moveTo() keeps the size. The left and top edges stop at 0, but nothing stops an
        // object at the band's far sides.
        o->rect.moveTo(std::max(0.0, snap(o->rect.x() + dx)),
                       std::max(0.0, snap(o->rect.y() + dy)));
        showProperties();
        changed();
    }
}

void ReportDesigner::resizeSelected(double dw, double dh) {
    if (ReportObject* o = selected()) {
        // Only the right and bottom edges move, and a side may shrink to 0. For a line that
        // matters: pulling the corner of a level one down gives it a height, and it is then drawn
        // as a slope.
        o->rect.setWidth(std::max(0.0, snap(o->rect.width() + dw)));
        o->rect.setHeight(std::max(0.0, snap(o->rect.height() + dh)));
        showProperties();
        changed();
    }
}

void ReportDesigner::insertExpression(const QString& expression) {
    if (!selected())
        return;
    // Goes in at the text cursor and replaces any marked part of the field, so an expression can
    // stand in the middle of fixed text such as "日期：[DATE]".
    edText->insert(expression);
    applyProperties();
}

void ReportDesigner::pageSetupClick() {
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("PageSetup"));
    dialog.setWindowTitle(QStringLiteral("页面设置"));
    auto* form = new QFormLayout(&dialog);
    // References and pointers into the layout are taken now, but written only after the dialog is
    // accepted; cancelling changes nothing.
    ReportPageSetup& p = layout_.page;
    auto* paper = new QComboBox(&dialog);
    paper->setObjectName(QStringLiteral("cbPaper"));
    paper->addItems({QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("A3"),
                     QStringLiteral("B5"), QStringLiteral("Letter"), QStringLiteral("Custom")});
    paper->setCurrentIndex(std::max(0, paper->findText(p.paper)));
    form->addRow(QStringLiteral("纸张："), paper);
    auto* width = spin(&dialog, "edPaperWidth", 5000);
    auto* height = spin(&dialog, "edPaperHeight", 5000);
    width->setValue(p.width);
    height->setValue(p.height);
    form->addRow(QStringLiteral("自定义宽(毫米)："), width);
    form->addRow(QStringLiteral("自定义高(毫米)："), height);
    auto* landscape = new QCheckBox(QStringLiteral("横向"), &dialog);
    landscape->setObjectName(QStringLiteral("cbLandscape"));
    landscape->setChecked(p.landscape);
    form->addRow(landscape);
    QDoubleSpinBox* margins[4];
    const char* names[4] = {"edLeft", "edTop", "edRight", "edBottom"};
    const char* captions[4] = {"左边距：", "上边距：", "右边距：", "下边距："};
    // Names, captions and targets share one order, left, top, right, bottom; the loops rely on it
    // when they fill the margins and when they store them.
    double* values[4] = {&p.marginLeft, &p.marginTop, &p.marginRight, &p.marginBottom};
    for (int i = 0; i < 4; ++i) {
        margins[i] = spin(&dialog, names[i], 200);
        margins[i]->setValue(*values[i]);
        form->addRow(QString::fromUtf8(captions[i]), margins[i]);
    }
    auto* copies = new QSpinBox(&dialog);
    copies->setObjectName(QStringLiteral("edCopies"));
    copies->setRange(1, 999);
    copies->setValue(p.copies);
    form->addRow(QStringLiteral("打印份数："), copies);
    auto* lines = new QSpinBox(&dialog);
    lines->setObjectName(QStringLiteral("edLines"));
    lines->setRange(0, 10000);
    lines->setValue(p.linesPerPage);
    form->addRow(QStringLiteral("每页行数(0=不限)："), lines);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (Prompt::instance().runModal(&dialog) != QDialog::Accepted)
        return;
    // The custom width and height are stored whichever paper is chosen.
    p.paper = paper->currentText();
    p.width = width->value();
    p.height = height->value();
    p.landscape = landscape->isChecked();
    for (int i = 0; i < 4; ++i)
        *values[i] = margins[i]->value();
    p.copies = copies->value();
    p.linesPerPage = lines->value();
    changed();
}

// True once the file is written. After a failure modified_ stays set, so closing asks again, and
// confirmClose() passes the false on to keep the window open.
bool ReportDesigner::tbSaveClick() {
    try {
        layout_.save(fileName_);
    } catch (const LayoutError& e) {
        Prompt::instance().warn(e.text());
        return false;
    }
    modified_ = false;
    return true;
}

void ReportDesigner::tbExitClick() {
    // close() leads to closeEvent(), so the button asks the same question as the title bar.
    close();
}

bool ReportDesigner::confirmClose() {
    if (!modified_)
        return true;
    const int answer =
        Prompt::instance().message(this, QStringLiteral("打印格式已修改，要保存吗？"),
                                   QStringLiteral("提示"), MB::YESNOCANCEL | MB::ICONQUESTION);
    if (answer == ID::YES)
        return tbSaveClick();
    // Only a plain no discards the changes. Cancel, which is also what Esc answers here, keeps the
    // window open.
    return answer == ID::NO;
}

void ReportDesigner::closeEvent(QCloseEvent* event) {
    if (!closing_ && !confirmClose()) {
        event->ignore();
        return;
    }
    // Set before the base call, because QDialog::closeEvent() calls reject() on a visible dialog
    // and the user would be asked a second time.
    closing_ = true;
    QDialog::closeEvent(event);
}

// Esc arrives here without a close event, so the question must be asked here too.
void ReportDesigner::reject() {
    if (!closing_ && !confirmClose())
        return;
    closing_ = true;
    QDialog::reject();
}
