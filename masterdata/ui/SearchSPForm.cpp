/*
 * Searches the caller's document lines for a product code, from the first line or from the one
 * after the current line. Typed or picked text passes through lookup, which replaces it with the
 * resolved code; BitBtn1Click then walks the lines and moves the dataset to a match. fromStart_
 * holds where the next search begins. In mode 1 a match is also bound by its bookmark, and the
 * quantity box writes SPSL to that line.
 */
#include "masterdata/ui/SearchSPForm.h"

#include "masterdata/PickLists.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Prompt.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

const QString& kCaption = PromptCaption::kTip;

} // namespace

TFormSearchSP::TFormSearchSP(QWidget* owner, Dataset& lines, int mode)
    : QDialog(owner), lines_(lines), mode_(mode) {
    setObjectName(QStringLiteral("FormSearchSP"));
    setWindowTitle(QStringLiteral("搜索商品"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("商品名称(F1)："), this), 0, 0);
    Edit_SPBM = new QLineEdit(this);
    Edit_SPBM->setObjectName(QStringLiteral("Edit_SPBM"));
    grid->addWidget(Edit_SPBM, 0, 1);
    btCode = new QToolButton(this);
    btCode->setObjectName(QStringLiteral("btCode"));
    btCode->setText(QStringLiteral("..."));
    grid->addWidget(btCode, 0, 2);
    stSPMC = new QLabel(this);
    stSPMC->setObjectName(QStringLiteral("stSPMC"));
    grid->addWidget(stSPMC, 1, 0, 1, 3);
    lbSPSL = new QLabel(QStringLiteral("实盘数量(F2)："), this);
    grid->addWidget(lbSPSL, 2, 0);
    DBEdit_SPSL = new QLineEdit(this);
    DBEdit_SPSL->setObjectName(QStringLiteral("DBEdit_SPSL"));
    DBEdit_SPSL->setEnabled(false);
    grid->addWidget(DBEdit_SPSL, 2, 1);
    lbSPSL->setVisible(mode_ == 1);
    DBEdit_SPSL->setVisible(mode_ == 1);
    BitBtn1 = new QPushButton(QStringLiteral("从开始处搜索[&S]"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("退出[&E]"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // With autoDefault on, a button in focus would take Enter as a click instead of leaving it to
    // keyPressEvent.
    for (QPushButton* b : {BitBtn1, BitBtn2})
        b->setAutoDefault(false);
    grid->addWidget(BitBtn1, 3, 1);
    grid->addWidget(BitBtn2, 3, 2);
    connect(Edit_SPBM, &QLineEdit::textEdited, this, &TFormSearchSP::Edit_SPBMChange);
    connect(Edit_SPBM, &QLineEdit::editingFinished, this, &TFormSearchSP::Edit_SPBMExit);
    connect(btCode, &QToolButton::clicked, this, &TFormSearchSP::btCodeClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormSearchSP::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFormSearchSP::BitBtn2Click);
    connect(DBEdit_SPSL, &QLineEdit::editingFinished, this, &TFormSearchSP::DBEdit_SPSLExit);
}

TFormSearchSP::~TFormSearchSP() = default;

void TFormSearchSP::Edit_SPBMChange() {
    stSPMC->clear();
    fromStart_ = true;
    shown_.clear();
    BitBtn1->setText(QStringLiteral("从开始处搜索[&S]"));
}

void TFormSearchSP::Edit_SPBMExit() {
    // editingFinished comes on Enter and again on loss of focus; shown_ keeps a resolved code from
    // being looked up, and in mode 1 searched, a second time.
    if (Edit_SPBM->text().isEmpty() || Edit_SPBM->text() == shown_)
        return;
    lookup(true);
}

void TFormSearchSP::btCodeClick() {
    QStringList list = {QString(), QStringLiteral("0")};
    if (!TFormDM::ChooseProduct(list) || list.isEmpty())
        return;
    Edit_SPBM->setText(list.first());
    // setText does not emit textEdited, so the reset is called by hand. It must precede lookup,
    // which fills the shown_ and stSPMC that the reset clears.
    Edit_SPBMChange();
    lookup(false);
}

void TFormSearchSP::lookup(bool typed) {
    QString code, description;
    if (!PickLists::lookupProduct(this, Edit_SPBM->text(), typed, code, description)) {
        // A failed typed lookup empties the box and returns the user to it; after a pick the text
        // stays.
        if (typed) {
            Edit_SPBM->clear();
            Edit_SPBM->setFocus();
        }
        return;
    }
    Edit_SPBM->setText(code);
    shown_ = code;
    stSPMC->setText(TFormDM::LookupName(QStringLiteral("BM_SP"), code));
    if (mode_ == 1) {
        fromStart_ = true;
        BitBtn1Click();
    }
}

// Bookmark 0 means no line: the box is emptied and disabled, and DBEdit_SPSLExit then writes
// nothing. For another value the dataset must already be on the found line, because SPSL is read
// from the current row.
void TFormSearchSP::bindLine(int bookmark) {
    bound_ = bookmark;
    DBEdit_SPSL->setEnabled(bookmark != 0);
    DBEdit_SPSL->setText(bookmark ? lines_.asString(QStringLiteral("SPSL")) : QString());
}

void TFormSearchSP::BitBtn1Click() {
    const QString code = Edit_SPBM->text();
    if (code.isEmpty()) {
        Prompt::instance().message(this, QStringLiteral("请先选择商品！"), kCaption,
                                   MB::OK | MB::ICONWARNING);
        Edit_SPBM->setFocus();
        return;
    }
    if (!lines_.isOpen())
        return;
    // An edit still open is posted before the search moves the current row.
    if (lines_.state() != Dataset::Browse)
        lines_.post();
    const int was = lines_.recNo();
    const int start = fromStart_ ? 1 : was + 1;
    int found = 0;
    {
        const ControlsDisabled walk(lines_);
        for (int recNo = start; recNo <= lines_.recordCount(); ++recNo)
            if (lines_.valueAt(recNo - 1, QStringLiteral("SPBM")).toString() == code) {
                found = recNo;
                break;
            }
        if (found)
            lines_.setRecNo(found);
    }
    if (found) {
        fromStart_ = false;
        BitBtn1->setText(QStringLiteral("搜索下一处[&N]"));
        if (mode_ == 1)
            bindLine(lines_.bookmark());
        return;
    }
    if (mode_ == 1)
        bindLine(0);
    if (fromStart_) {
        Prompt::instance().message(this, QStringLiteral("没有搜索到该商品！"), kCaption,
                                   MB::OK | MB::ICONINFORMATION);
        Edit_SPBM->clear();
        Edit_SPBMChange();
        Edit_SPBM->setFocus();
        return;
    }
    if (Prompt::instance().message(
            this, QStringLiteral("已到结尾，没有搜索到该商品。是否从开始处搜索？"),
            QStringLiteral("提示"), MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
        return;
    fromStart_ = true;
    BitBtn1Click();
}

void TFormSearchSP::BitBtn2Click() {
    reject();
}

void TFormSearchSP::DBEdit_SPSLExit() {
    // The dataset may have moved since the match, so it is put back on the bound line before SPSL
    // is written. Outside mode 1 no line is ever bound and this returns at once.
    if (!bound_ || !lines_.isOpen() || !lines_.gotoBookmark(bound_))
        return;
    TFormDM::SetDecimalFieldText(lines_, QStringLiteral("SPSL"), DBEdit_SPSL->text(),
                                 QStringLiteral("实盘数量"));
    if (lines_.state() != Dataset::Browse)
        lines_.post();
}

void TFormSearchSP::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_F1:
        Edit_SPBM->setFocus();
        return;
    case Qt::Key_F2:
        if (DBEdit_SPSL->isVisible())
            DBEdit_SPSL->setFocus();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // The event ends here whatever EnterToTab does, so QDialog does not see Enter and cannot
        // press a default button with it.
        int key = 13;
        DMWindows::EnterToTab(this, focusWidget(), key, 0);
        return;
    }
    default:
        QDialog::keyPressEvent(event);
    }
}
