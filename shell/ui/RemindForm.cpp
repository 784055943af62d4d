/*
 * Shows four customer counts and a debt total, and leads from each line to the matching list. The
 * constructor only builds the window; FormCreate then loads the departments and saved settings and
 * starts a timer that runs the same refresh as the button. The queries run one after another and
 * block the window meanwhile, so the progress text is painted by hand. The detail buttons and the
 * exit button end in done, which saves the settings once.
 */
#include "shell/ui/RemindForm.h"

#include "platform/ui/Prompt.h"
#include "shell/business/ReminderCounts.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/MainForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// FormCreate reads and FormClose writes this section, so both must use the same key names.
const QString kSection = QStringLiteral("Remind");

// Read-only boxes hold results and may be 90 wide, the boxes for typed day counts only 50.
// edQKDays is read-only because its value is calculated.
QLineEdit* box(QWidget* parent, const char* name, bool readOnly) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(readOnly);
    e->setMaximumWidth(readOnly ? 90 : 50);
    return e;
}

} // namespace

TFormRemind::TFormRemind(QWidget* parent)
    : QDialog(parent), depts_(FormDM ? &FormDM->MainConnection : nullptr) {
    setObjectName(QStringLiteral("FormRemind"));
    setWindowTitle(QStringLiteral("今日提醒"));
    // FormMain is looked up when a button is clicked, not when the dialog is built. A caller can
    // put another function here.
    runMenuItem = [](const QString& code) {
        if (FormMain)
            FormMain->RunMenuItem(code);
    };

    auto* root = new QVBoxLayout(this);
    auto* deptRow = new QHBoxLayout;
    deptRow->addWidget(new QLabel(QStringLiteral("部门："), this));
    cbBM = new QComboBox(this);
    cbBM->setObjectName(QStringLiteral("cbBM"));
    deptRow->addWidget(cbBM, 1);
    root->addLayout(deptRow);

    auto* grid = new QGridLayout;
    edHFDays = box(this, "edHFDays", false);
    edHFCount = box(this, "edHFCount", true);
    edFCDays = box(this, "edFCDays", false);
    edFCCount = box(this, "edFCCount", true);
    edSRDays = box(this, "edSRDays", false);
    edSRCount = box(this, "edSRCount", true);
    edQKDays = box(this, "edQKDays", true);
    edQKCount = box(this, "edQKCount", true);
    edQKSum = box(this, "edQKSum", true);
    // One entry for each line of the grid, in display order. The texts are plain char literals,
    // hence fromUtf8 below.
    const struct {
        const char* lead;
        QLineEdit* days;
        const char* middle;
        QLineEdit* count;
        const char* button;
        const char* name;
        void (TFormRemind::*handler)();
    } lines[] = {
        {"未来：", edHFDays, "天，需要回访的顾客有：", edHFCount, "查看详情[&H]", "btHF",
         &TFormRemind::btHFClick},
        {"未来：", edFCDays, "天，需要复查的顾客有：", edFCCount, "查看详情[&F]", "btFC",
         &TFormRemind::btFCClick},
        {"未来：", edSRDays, "天，要过生日的顾客有：", edSRCount, "查看详情[&S]", "btSR",
         &TFormRemind::btSRClick},
        {"过去：", edQKDays, "天，未结清款的顾客有：", edQKCount, "查看详情[&Q]", "btQK",
         &TFormRemind::btQKClick},
    };
    int row = 0;
    for (const auto& l : lines) {
        grid->addWidget(new QLabel(QString::fromUtf8(l.lead), this), row, 0);
        grid->addWidget(l.days, row, 1);
        grid->addWidget(new QLabel(QString::fromUtf8(l.middle), this), row, 2);
        grid->addWidget(l.count, row, 3);
        grid->addWidget(new QLabel(QStringLiteral("个"), this), row, 4);
        auto* b = new QPushButton(QString::fromUtf8(l.button), this);
        b->setObjectName(QLatin1String(l.name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, l.handler);
        grid->addWidget(b, row, 5);
        ++row;
    }
    // row is 4 after the loop, so the total stands under the four lines, below the debt count.
    grid->addWidget(new QLabel(QStringLiteral("欠款合计："), this), row, 2, Qt::AlignRight);
    grid->addWidget(edQKSum, row, 3);
    root->addLayout(grid);

    auto* bottom = new QHBoxLayout;
    cbNoRemind = new QCheckBox(QStringLiteral("下次进入软件时不再提醒"), this);
    cbNoRemind->setObjectName(QStringLiteral("cbNoRemind"));
    bottom->addWidget(cbNoRemind);
    bottom->addStretch();
    btRefresh = new QPushButton(QStringLiteral("刷新[&R]"), this);
    btRefresh->setObjectName(QStringLiteral("btRefresh"));
    btExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    btExit->setObjectName(QStringLiteral("btExit"));
    for (QPushButton* b : {btRefresh, btExit}) {
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    connect(btRefresh, &QPushButton::clicked, this, &TFormRemind::btRefreshClick);
    connect(btExit, &QPushButton::clicked, this, &TFormRemind::btExitClick);
    root->addLayout(bottom);
    StatusBar1 = new QLabel(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    root->addWidget(StatusBar1);

    // A single shot after 1 ms fires only once control is back in the event loop, so the slow
    // queries do not hold up FormCreate.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(1);
    connect(Timer1, &QTimer::timeout, this, &TFormRemind::btRefreshClick);
}

TFormRemind::~TFormRemind() = default;

// A failed department query is reported but does not stop the set-up: the entry for all
// departments is added below and the settings are still read.
void TFormRemind::FormCreate() {
    cbBM->clear();
    try {
        TFormDM::OpenDeptList(depts_, false, true, QStringLiteral("ALL"));
        for (depts_.first(); !depts_.eof(); depts_.next())
            cbBM->addItem(depts_.asString(QStringLiteral("MC")),
                          depts_.asString(QStringLiteral("BM")));
    } catch (const std::exception& e) {
        Prompt::instance().warn(QString::fromUtf8(e.what()));
    }
    // findData gives -1 when the list has no "%" entry; one is then put on top. The selection
    // searches again, because an entry supplied by the list can stand at any index.
    if (cbBM->findData(QStringLiteral("%")) < 0)
        cbBM->insertItem(0, QStringLiteral("全部"), QStringLiteral("%"));
    cbBM->setCurrentIndex(cbBM->findData(QStringLiteral("%")));
    if (IniDefault) {
        // The setting says "show" and the check box says "do not show", hence the negation here
        // and in FormClose. A missing key counts as true and leaves the box unticked.
        cbNoRemind->setChecked(!IniDefault->readBool(kSection, QStringLiteral("Show"), true));
        edHFDays->setText(
            IniDefault->readString(kSection, QStringLiteral("HF_Days"), QStringLiteral("0")));
        edFCDays->setText(
            IniDefault->readString(kSection, QStringLiteral("FC_Days"), QStringLiteral("1")));
        edSRDays->setText(
            IniDefault->readString(kSection, QStringLiteral("SR_Days"), QStringLiteral("1")));
    }
    Timer1->start();
}

// An empty combo box has no current data, which reads as an empty string and becomes "%".
QString TFormRemind::deptCode() const {
    const QString code = cbBM->currentData().toString();
    return code.isEmpty() ? QStringLiteral("%") : code;
}

void TFormRemind::setStatus(const QString& text) {
    StatusBar1->setText(text);
    // repaint draws at once; an ordinary update would wait for the event loop, which is blocked by
    // the query that follows.
    StatusBar1->repaint();
}

void TFormRemind::btRefreshClick() {
    // A click may come before the timer fires; stopping it prevents a second run straight after.
    Timer1->stop();
    if (!FormDM)
        return;
    ReminderCounts counts(FormDM->MainConnection);
    const QString dept = deptCode();
    // The boxes are filled one by one. If the re-check query throws, the return visits are already
    // new, while the later boxes keep their earlier text.
    try {
        setStatus(QStringLiteral("正在检索需要回访的顾客 ..."));
        edHFCount->setText(
            QString::number(counts.returnVisits(dept, ReminderCounts::dayCount(edHFDays->text()))));
        setStatus(QStringLiteral("正在检索需要复查的顾客 ..."));
        edFCCount->setText(
            QString::number(counts.rechecks(dept, ReminderCounts::dayCount(edFCDays->text()))));
        setStatus(QStringLiteral("正在检索要过生日的顾客 ..."));
        // Birthdays are counted without the department, unlike the other three lines.
        edSRCount->setText(
            QString::number(counts.birthdays(ReminderCounts::dayCount(edSRDays->text()))));
        setStatus(QStringLiteral("正在检索未结清款的顾客 ..."));
        const ReminderCounts::OpenBills open = counts.openBills(dept);
        if (open.any()) {
            // The days are derived from the earliest open bill, not typed. The sum is shown with
            // two decimals, so 12.5 appears as "12.50".
            edQKDays->setText(QString::number(counts.daysSince(open.earliest)));
            edQKCount->setText(QString::number(open.count));
            edQKSum->setText(QString::number(open.sum, 'f', 2));
        }
        setStatus(QStringLiteral("检索完成！"));
    } catch (const std::exception& e) {
        setStatus(QString());
        Prompt::instance().warn(QString::fromUtf8(e.what()));
    }
}

// The dialog is modal, so it ends before the list window opens. The test is needed because calling
// an empty std::function throws.
void TFormRemind::openDetail(const QString& menuCode) {
    done(QDialog::Accepted);
    if (runMenuItem)
        runMenuItem(menuCode);
}

// The four detail handlers differ only in the menu code they pass on.
void TFormRemind::btHFClick() {
    openDetail(QStringLiteral("FZ_HFTX"));
}

void TFormRemind::btFCClick() {
    openDetail(QStringLiteral("FZ_FCTX"));
}

void TFormRemind::btSRClick() {
    openDetail(QStringLiteral("FZ_HY"));
}

void TFormRemind::btQKClick() {
    openDetail(QStringLiteral("CX_WJQDJQC"));
}

void TFormRemind::btExitClick() {
    done(QDialog::Rejected);
}

// The day boxes are stored as typed; dayCount interprets them at each refresh. The debt days are
// left out because they are calculated.
void TFormRemind::FormClose() {
    if (!IniDefault)
        return;
    IniDefault->writeBool(kSection, QStringLiteral("Show"), !cbNoRemind->isChecked());
    IniDefault->writeString(kSection, QStringLiteral("HF_Days"), edHFDays->text());
    IniDefault->writeString(kSection, QStringLiteral("FC_Days"), edFCDays->text());
    IniDefault->writeString(kSection, QStringLiteral("SR_Days"), edSRDays->text());
}

// The settings are saved whatever the result. closed_ is never reset, so one instance saves on its
// first closing only.
void TFormRemind::done(int result) {
    if (!closed_) {
        closed_ = true;
        FormClose();
    }
    QDialog::done(result);
}
