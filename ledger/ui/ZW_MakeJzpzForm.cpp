/*
 * Generates vouchers from ticked document kinds for a chosen date, and undoes those of the last
 * generation date. FormCreate sets up the roles, the allowed period and the list of kinds;
 * btJGClick and btFJGClick then check their date against the period, build a VoucherGeneration and
 * pass it the ticked kinds. Progress texts come back through onTip while the work is running. As
 * showing them also processes window events, running_ keeps a second press from starting another
 * run inside the first.
 */
#include "ledger/ui/ZW_MakeJzpzForm.h"

#include "platform/db/DbError.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/ChildHandlers.h"
#include "platform/ui/qt/DBGrid.h"
#include "platform/ui/qt/WaitCursor.h"
#include "shell/datamodule/DMForm.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The picker's value while no generated voucher exists.
const QDate kZeroDate(1899, 12, 30);

// A run or undo in progress: another press waits for its end, even when it throws.
struct Running {
    // A reference to the form's own flag, so the destructor's reset reaches running_ on whichever
    // path the scope is left.
    bool& flag;
    explicit Running(bool& f) : flag(f) { flag = true; }
    ~Running() { flag = false; }
};
} // namespace

TFormZW_MakeJzpz::TFormZW_MakeJzpz(QWidget* parent)
    : SessionDialog(parent), SQL_PZ(&TFormDM::Instance().MainConnection) {
    setObjectName(QStringLiteral("FormZW_MakeJzpz"));
    setWindowTitle(QStringLiteral("编制记帐凭证"));

    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DateTimePicker_rq1 = new QDateEdit(this);
    DateTimePicker_rq1->setObjectName(QStringLiteral("DateTimePicker_rq1"));
    DateTimePicker_rq1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker_rq1->setCalendarPopup(true);
    DateTimePicker_rq2 = new QDateEdit(this);
    DateTimePicker_rq2->setObjectName(QStringLiteral("DateTimePicker_rq2"));
    DateTimePicker_rq2->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // Makes the placeholder date the lowest value of the picker, so it can be shown as it is.
    DateTimePicker_rq2->setMinimumDate(kZeroDate);
    DateTimePicker_rq2->setReadOnly(true);
    DateTimePicker_rq2->setButtonSymbols(QAbstractSpinBox::NoButtons);
    lbTS = new QLabel(this);
    lbTS->setObjectName(QStringLiteral("lbTS"));
    btJG = button(QStringLiteral("编制[&B]"), QStringLiteral("btJG"));
    btFJG = button(QStringLiteral("反编制[&F]"), QStringLiteral("btFJG"));
    BitBtn1 = button(QStringLiteral("全选"), QStringLiteral("BitBtn1"));
    BitBtn2 = button(QStringLiteral("全撤"), QStringLiteral("BitBtn2"));
    btExit = button(QStringLiteral("退出[&E]"), QStringLiteral("btExit"));

    auto* root = new QVBoxLayout(this);
    root->addWidget(DBGridEh1, 1);
    auto* dates = new QGridLayout;
    dates->addWidget(new QLabel(QStringLiteral("编制日期："), this), 0, 0);
    dates->addWidget(DateTimePicker_rq1, 0, 1);
    dates->addWidget(new QLabel(QStringLiteral("上次编制日期："), this), 1, 0);
    dates->addWidget(DateTimePicker_rq2, 1, 1);
    root->addLayout(dates);
    root->addWidget(lbTS);
    auto* row = new QHBoxLayout;
    row->addWidget(BitBtn1);
    row->addWidget(BitBtn2);
    row->addStretch(1);
    row->addWidget(btJG);
    row->addWidget(btFJG);
    row->addWidget(btExit);
    root->addLayout(row);

    connect(btJG, &QPushButton::clicked, this, [this] { btJGClick(); });
    connect(btFJG, &QPushButton::clicked, this, [this] { btFJGClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 520);
    // Comes after the widgets and layouts are built; FormCreate then fills them and needs them all
    // in place.
    watchChildren();
    FormCreate();
}

// Child widgets are deleted by the Qt base class after this class's members are gone. Connections
// are therefore cut and the dataset closed while both sides still exist.
TFormZW_MakeJzpz::~TFormZW_MakeJzpz() {
    DisconnectChildren(this);
    SQL_PZ.close();
}

void TFormZW_MakeJzpz::FormCreate() {
    roles_ = VoucherGeneration::ResolveRoles();
    lbTS->clear();
    period_ = GenerationPeriod::of(TFormDM::options);
    // The server's date is moved into the allowed period when it lies outside, so the dialog opens
    // with a date that the check in btJGClick accepts.
    DateTimePicker_rq1->setDate(period_.clamp(ServerDate));
    ShowLastMakeDate();
    SQL_PZ.open(QStringLiteral("select ShortName,FullName,IsMake from GG_PZ where IsVoucher='T' "
                               "order by ID"));
    DBGridEh1->setDataset(&SQL_PZ);
    // Attached first, then reduced to two columns: ShortName stays in the dataset for tickedKinds
    // without being shown.
    DBGridEh1->clearColumns();
    DBGridEh1->addColumn(QStringLiteral("FullName"), QStringLiteral("单据名称"), 220, false);
    const int tick =
        DBGridEh1->addColumn(QStringLiteral("IsMake"), QStringLiteral("选择"), 60, true);
    // IsMake holds "T" or "F" as text; the check box is just its display, and tickedKinds compares
    // with "T".
    DBGridEh1->column(tick).checkBox = true;
    DBGridEh1->applyColumns();
}

void TFormZW_MakeJzpz::ShowLastMakeDate() {
    const QDate last = VoucherGeneration::LastMakeDate(TFormDM::Instance().MainConnection);
    DateTimePicker_rq2->setDate(last.isValid() ? last : kZeroDate);
}

// Edits and posts record by record, with the controls disabled until the method returns. Counting
// down from recordCount() to 1 leaves the cursor on the first record; an empty list skips the
// loop.
void TFormZW_MakeJzpz::SetAllKinds(bool make) {
    ControlsDisabled walk(SQL_PZ);
    for (int r = SQL_PZ.recordCount(); r >= 1; --r) {
        SQL_PZ.setRecNo(r);
        SQL_PZ.edit();
        SQL_PZ.setValue(QStringLiteral("IsMake"), make ? QStringLiteral("T") : QStringLiteral("F"));
        SQL_PZ.post();
    }
}

// Reads by row index from 0, unlike setRecNo, which counts from 1, and so does not need to move
// the cursor. Without a tick the list is empty.
QList<GenerationKind> TFormZW_MakeJzpz::tickedKinds() const {
    QList<GenerationKind> kinds;
    for (int r = 0; r < SQL_PZ.recordCount(); ++r)
        if (SQL_PZ.valueAt(r, QStringLiteral("IsMake")).toString() == QLatin1String("T"))
            kinds.append({SQL_PZ.valueAt(r, QStringLiteral("ShortName")).toString(),
                          SQL_PZ.valueAt(r, QStringLiteral("FullName")).toString()});
    return kinds;
}

// Builds a new engine for each run, so it carries the date, the user and the roles as they are at
// that moment.
VoucherGeneration TFormZW_MakeJzpz::engine(const QDate& date) const {
    return VoucherGeneration(TFormDM::Instance().MainConnection,
                             {date, UserCode, OperatorName, roles_});
}

void TFormZW_MakeJzpz::showTip(const QString& text) {
    lbTS->setText(text);
    // The run blocks the event loop, so the label would not repaint until the end without this. It
    // also delivers waiting clicks, which is why both handlers test running_ first.
    QCoreApplication::processEvents();
}

void TFormZW_MakeJzpz::btJGClick() {
    if (running_)
        return;
    const QDate date = DateTimePicker_rq1->date();
    // The date can be changed by hand after FormCreate, so it is checked again before anything is
    // started.
    if (!period_.contains(date)) {
        Prompt::instance().warn(period_.message(QStringLiteral("编制日期")));
        return;
    }
    // Set after the early returns above, so a refused date leaves the flag untouched.
    Running busy(running_);
    {
        WaitCursor wait;
        try {
            VoucherGeneration g = engine(date);
            g.onTip = [this](const QString& tip) { showTip(tip); };
            g.run(tickedKinds());
        } catch (const DbError& e) {
            // The serial could not be read: nothing of the run was written.
            Prompt::instance().warn(e.text());
        }
        // Read again from the database instead of copied from the chosen date, so the picker shows
        // what is actually stored, including after a caught error.
        ShowLastMakeDate();
    }
    lbTS->setText(QStringLiteral("完成！！"));
}

void TFormZW_MakeJzpz::btFJGClick() {
    if (running_)
        return;
    // The undo date is the one shown in the read-only picker, not the one chosen for generating.
    // With no generated voucher that is the placeholder 1899-12-30, which has to pass the same
    // period check as a real date.
    const QDate last = DateTimePicker_rq2->date();
    if (!period_.contains(last)) {
        Prompt::instance().warn(period_.message(QStringLiteral("上次编制日期")));
        return;
    }
    Running busy(running_);
    {
        WaitCursor wait;
        VoucherGeneration g = engine(last);
        g.onTip = [this](const QString& tip) { showTip(tip); };
        // The same date goes into the engine and into the call, and the ticks limit which kinds
        // are undone.
        g.undo(tickedKinds(), last);
        // The last date may have changed with the undo; reading it again gives the next press the
        // date that is now the latest.
        ShowLastMakeDate();
    }
    lbTS->setText(QStringLiteral("完成！！"));
}
