/*
 * Draws one numeric column of a dataset as a bar, pie or line chart. The constructor applies the
 * row filter, collects the columns on offer and draws once; after that a change in either combo
 * box redraws everything from the dataset. The dataset is not owned and is read at each redraw, so
 * it must stay alive while the window is in use. The filter is held by filterScope_ until the
 * window is left or destroyed.
 */
#include "shell/ui/ChartForm.h"

#include "platform/db/Dataset.h"
#include "platform/db/DatasetFields.h"
#include "platform/db/DbError.h"
#include "shell/datamodule/DMForm.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPieSeries>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValueAxis>

namespace {

// Cost columns stay out of the choice for operators who may not see costs.
const QString kCostFields = QStringLiteral("[XSCB][XSML][XSMLL]");

// The index is the position in cbChartType; value() yields an empty string for one outside 0 to 2,
// such as -1 for no selection.
QString chartKindCaption(int index) {
    static const QStringList kinds{QStringLiteral("柱状"), QStringLiteral("饼状"),
                                   QStringLiteral("曲线")};
    return kinds.value(index);
}

} // namespace

TFormChart::TFormChart(QWidget* owner, const QString& title, const QString& labelField,
                       const QString& valueField, const QString& filter, Dataset* dataSet)
    : QDialog(owner), title_(title), labelField_(labelField), dataSet_(dataSet) {
    setObjectName(QStringLiteral("FormChart"));
    setWindowTitle(title + QStringLiteral("分析"));

    auto* root = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("数据类型"), this));
    cbDataType = new QComboBox(this);
    cbDataType->setObjectName(QStringLiteral("cbDataType"));
    bar->addWidget(cbDataType);
    bar->addWidget(new QLabel(QStringLiteral("图表类型"), this));
    cbChartType = new QComboBox(this);
    cbChartType->setObjectName(QStringLiteral("cbChartType"));
    cbChartType->addItems({chartKindCaption(0), chartKindCaption(1), chartKindCaption(2)});
    bar->addWidget(cbChartType);
    bar->addStretch(1);
    tbExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    tbExit->setAutoDefault(false);
    bar->addWidget(tbExit);
    root->addLayout(bar);
    chartView = new QChartView(new QChart, this);
    chartView->setRenderHint(QPainter::Antialiasing);
    root->addWidget(chartView, 1);
    resize(720, 480);

    if (dataSet_ && !filter.isEmpty() && dataSet_->isOpen()) {
        try {
            // Set up before the first drawing, which would otherwise include the rows to be left
            // out. If the constructor throws, filterScope_ simply stays null.
            filterScope_ = std::make_unique<FilterScope>(*dataSet_, filter);
        } catch (const DbError&) {
            // A filter the dataset cannot take charts all its rows.
        }
    }
    if (dataSet_) {
        DatasetFields& fields = DatasetFields::of(*dataSet_);
        for (const QString& name : fields.names()) {
            if (!dataSet_->hasField(name) || !DatasetFields::isNumeric(fields.kindOf(name)))
                continue;
            // The brackets make this a match of whole names: a field XSM gives [XSM], which is not
            // in the list, though XSM alone would be found inside XSML. Upper case makes the test
            // independent of the field's spelling.
            if (HideCost &&
                kCostFields.contains(QLatin1Char('[') + name.toUpper() + QLatin1Char(']')))
                continue;
            // Names and combo items are appended in step, so an index in cbDataType is also the
            // index in valueFields_; valueField() relies on this.
            valueFields_ << name;
            cbDataType->addItem(fields.caption(name).remove(QLatin1Char('|')));
        }
    }
    // A requested field that is not on offer falls back to the first column; with no columns at
    // all the index is -1 and valueField() is empty.
    int chosen = 0;
    for (int i = 0; i < valueFields_.size(); ++i)
        if (valueFields_[i].compare(valueField, Qt::CaseInsensitive) == 0)
            chosen = i;
    cbDataType->setCurrentIndex(valueFields_.isEmpty() ? -1 : chosen);

    // Connected only after the boxes are filled, so filling them draws nothing and FormShow()
    // makes the single first drawing.
    connect(cbDataType, &QComboBox::currentIndexChanged, this, [this] { cbDataTypeChange(); });
    connect(cbChartType, &QComboBox::currentIndexChanged, this, [this] { cbChartTypeChange(); });
    connect(tbExit, &QPushButton::clicked, this, [this] { tbExitClick(); });
    FormShow();
}

TFormChart::~TFormChart() {
    FormClose();
}

QChart* TFormChart::chart() const {
    return chartView->chart();
}

QString TFormChart::valueField() const {
    return valueFields_.value(cbDataType->currentIndex());
}

void TFormChart::FormShow() {
    drawChart();
}

void TFormChart::FormClose() {
    // May run twice, from reject() and again from the destructor; resetting an empty pointer does
    // nothing.
    filterScope_.reset();
}

void TFormChart::cbChartTypeChange() {
    drawChart();
}

void TFormChart::cbDataTypeChange() {
    drawChart();
}

void TFormChart::tbExitClick() {
    reject();
}

void TFormChart::reject() {
    // Releases the filter before the dialog ends, so it is already gone when the caller's modal
    // call returns.
    FormClose();
    QDialog::reject();
}

void TFormChart::drawChart() {
    QChart* c = chart();
    // The same QChart is reused for each drawing, so the old series and axes must go first or they
    // would pile up.
    c->removeAllSeries();
    // A removed axis is the caller's again.
    for (QAbstractAxis* axis : c->axes()) {
        c->removeAxis(axis);
        delete axis;
    }
    const int kind = cbChartType->currentIndex();
    c->setTitle(title_ + chartKindCaption(kind) + QStringLiteral("图"));
    QFont titleFont;
    titleFont.setFamilies({QStringLiteral("宋体"), QStringLiteral("Noto Sans CJK SC")});
    titleFont.setPointSize(16);
    titleFont.setBold(true);
    c->setTitleFont(titleFont);
    c->setTitleBrush(QBrush(Qt::blue));
    const QString field = valueField();
    // Returning here leaves an empty chart that still carries its title.
    if (!dataSet_ || !dataSet_->isOpen() || field.isEmpty())
        return;

    QStringList labels;
    QList<double> values;
    // Labels and values grow together, one entry per row, so index i means the same row in both.
    for (int r = 0; r < dataSet_->recordCount(); ++r) {
        labels << dataSet_->valueAt(r, labelField_).toString();
        values << dataSet_->valueAt(r, field).toDouble();
    }
    const QString caption = cbDataType->currentText();
    if (kind == 1) {
        auto* pie = new QPieSeries;
        for (int i = 0; i < values.size(); ++i)
            pie->append(labels[i], values[i]);
        const double sum = pie->sum();
        for (QPieSlice* slice : pie->slices()) {
            // Values 30 and 90 sum to 120 and are labelled 25.0% and 75.0%. A sum of zero gives
            // 0.0% instead of a division by zero.
            const double share = sum != 0 ? slice->value() * 100.0 / sum : 0;
            slice->setLabel(slice->label() + QLatin1Char(' ') + QString::number(share, 'f', 1) +
                            QLatin1Char('%'));
            slice->setLabelVisible(true);
        }
        c->addSeries(pie);
        c->legend()->setVisible(true);
        return;
    }
    auto* categories = new QBarCategoryAxis;
    categories->append(labels);
    auto* axisY = new QValueAxis;
    c->addAxis(categories, Qt::AlignBottom);
    c->addAxis(axisY, Qt::AlignLeft);
    QAbstractSeries* series = nullptr;
    if (kind == 0) {
        auto* set = new QBarSet(caption);
        for (double v : values)
            *set << v;
        auto* bars = new QBarSeries;
        bars->append(set);
        bars->setLabelsVisible(true);
        series = bars;
    } else {
        auto* line = new QLineSeries;
        line->setName(caption);
        // The row index serves as x because the category axis places its categories at 0, 1, 2 and
        // so on, which puts each point over its label.
        for (int i = 0; i < values.size(); ++i)
            line->append(i, values[i]);
        line->setPointsVisible(true);
        line->setPointLabelsVisible(true);
        line->setPointLabelsFormat(QStringLiteral("@yPoint"));
        series = line;
    }
    // The series has to belong to the chart before axes of that chart can be attached to it.
    c->addSeries(series);
    series->attachAxis(categories);
    series->attachAxis(axisY);
    // Starting both at 0 keeps the zero line in range: 20 and 50 give 0 to 55, with a tenth of
    // headroom, while -10 and -40 give -40 to 0. If the values are all zero or there are none, the
    // range is 0 to 1, so it is not empty.
    double low = 0, high = 0;
    for (double v : values) {
        low = std::min(low, v);
        high = std::max(high, v);
    }
    axisY->setRange(low, high > low ? high * 1.1 : low + 1);
}
