/*
 * Builds the small controls that query windows share and turns a dataset's field definitions into
 * grid columns. Controls get an object name so that they can be found by it, and their parent owns
 * them. The helpers connect no signals; the calling form does that.
 */
#include "reports/ui/QueryControls.h"

#include "platform/db/DatasetFields.h"
#include "platform/office/TCovExcel.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/ui/DMFormWindows.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>

namespace QueryControls {

QDateEdit* DateBox(QWidget* parent, const char* name) {
    auto* d = new QDateEdit(parent);
    d->setObjectName(QLatin1String(name));
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

QComboBox* ComboBox(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

QPushButton* PickButton(QWidget* parent, const char* name) {
    auto* b = new QPushButton(QStringLiteral("..."), parent);
    b->setObjectName(QLatin1String(name));
    // Inside a QDialog a push button is auto-default, so Enter in an edit box could otherwise
    // press it.
    b->setAutoDefault(false);
    b->setFixedWidth(28);
    return b;
}

QLineEdit* NameBox(QWidget* parent, const char* name, int minimumWidth) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    // The box only displays a name, so Tab and mouse clicks pass it by.
    e->setFocusPolicy(Qt::NoFocus);
    e->setMinimumWidth(minimumWidth);
    return e;
}

QPushButton* ToolButton(QWidget* parent, QBoxLayout* row, const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}

DateRange AddDateRange(QWidget* parent, QBoxLayout* row) {
    // The period box is returned empty: the caller fills it and links it to the two dates.
    DateRange r{DateBox(parent, "DateTimePicker1"), DateBox(parent, "DateTimePicker2"),
                ComboBox(parent, "ComboBox_sd")};
    row->addWidget(r.from);
    row->addWidget(new QLabel(QStringLiteral("至"), parent));
    row->addWidget(r.to);
    row->addWidget(r.period);
    return r;
}

void AddVisibleColumns(DBGrid* grid, Dataset& data) {
    DatasetFields& fields = DatasetFields::of(data);
    for (const QString& name : fields.names()) {
        const FieldDef* def = fields.field(name);
        if (!def || !def->visible)
            continue;
        // A display width of 12 gives 96 pixels; a width of zero or less falls back to 64.
        const int c = grid->addColumn(name, fields.caption(name),
                                      def->displayWidth > 0 ? def->displayWidth * 8 : 64);
        grid->column(c).readOnly = true;
    }
}

namespace {

// One body serves both a dataset and a grid as source. The export can fail on the office side or
// on the database side, and both are shown as a warning, so a button handler can call it without a
// try block.
template <class Source> void exportTable(Source& source, const QString& title) {
    try {
        DMWindows::ExportToExcel(source, title, QStringLiteral("黑体"), 18);
    } catch (const OfficeError& e) {
        Prompt::instance().warn(e.text());
    } catch (const DbError& e) {
        Prompt::instance().warn(e.text());
    }
}

} // namespace

void ExportTable(Dataset& data, const QString& title) {
    exportTable(data, title);
}

void ExportTable(DBGrid* grid, const QString& title) {
    exportTable(grid, title);
}

} // namespace QueryControls
