/*
 * Builds the points redemption form on the shared bill form, adding a points field and an editable
 * content box to the header. When headerFieldChanged reports new points, they are checked against
 * the member's remaining points, and a refused value gives way to the last accepted one, kept in
 * shownPoints_. The content box is synchronised with the header row by hand in both directions.
 * restoring_ marks changes the form makes itself, so that headerFieldChanged ignores them.
 */
#include "frontdesk/ui/HY_DFDForm.h"

#include "frontdesk/ui/BillDialog.h"
#include "frontdesk/ui/MemberBills.h"
#include "platform/ui/Prompt.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// redemption() casts document() without a check, so the document handed to the base must be a
// PointsRedemption.
TFormHY_DFD::TFormHY_DFD(QWidget* owner)
    : TBillForm(std::make_unique<PointsRedemption>(TFormDM::Instance().MainConnection),
                QStringLiteral("兑现积分单"), owner) {
    setObjectName(QStringLiteral("FormHY_DFD"));
    setWindowTitle(QStringLiteral("兑现积分单"));
    PrepareMemberBill(this);
    // No settlement: the method box stays empty and hidden, and so does its caption.
    DBLookupComboboxEh_JSFS->hide();
    if (auto* caption = findChild<QLabel*>(QStringLiteral("lbJSFS")))
        caption->hide();
    DBEdit_DXJF = addHeaderNumberEdit(QStringLiteral("DBEdit_DXJF"), QStringLiteral("DXJF"),
                                      QStringLiteral("兑现积分"), 3, 0);
    headerLayout()->addWidget(new QLabel(QStringLiteral("兑现内容"), this), 3, 2,
                              Qt::AlignRight | Qt::AlignVCenter);
    DBComboBox_DXNR = new QComboBox(this);
    DBComboBox_DXNR->setObjectName(QStringLiteral("DBComboBox_DXNR"));
    DBComboBox_DXNR->setEditable(true);
    DBComboBox_DXNR->setProperty("Tag", ControlTag::HeaderEditor);
    headerLayout()->addWidget(DBComboBox_DXNR, 3, 3, 1, 3);
    // Copies typed or picked text to the row only while the bill is open and unaudited. The
    // comparison skips the write when the box merely shows what the row already holds.
    connect(DBComboBox_DXNR, &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (isOpenUnaudited() && SQL_ZB().asString(QStringLiteral("DXNR")) != text)
            SQL_ZB().setValue(QStringLiteral("DXNR"), text);
    });
    btDXLC = new QPushButton(QStringLiteral("兑现历程(&H)"), this);
    btDXLC->setObjectName(QStringLiteral("btDXLC"));
    btDXLC->setAutoDefault(false);
    sideRow()->addWidget(btDXLC);
    connect(btDXLC, &QPushButton::clicked, this, [this] { guarded([this] { btDXLCClick(); }); });
    resize(760, 340);
}

TFormHY_DFD::~TFormHY_DFD() = default;

BillDialog* TFormHY_DFD::CreateForMember(QWidget* owner, const QString& memberCode) {
    return OpenMemberBill(new TFormHY_DFD, owner, QString(), memberCode);
}

BillDialog* TFormHY_DFD::CreateForBill(QWidget* owner, const QString& billNo) {
    return OpenMemberBill(new TFormHY_DFD, owner, billNo, QString());
}

// An empty std::function throws when called, so an unset historyWindow makes the button do
// nothing.
void TFormHY_DFD::btDXLCClick() {
    if (!document().isOpen() || SQL_ZB().asString(QStringLiteral("DWBM")).isEmpty() ||
        !historyWindow)
        return;
    historyWindow(this, SQL_ZB().asString(QStringLiteral("DWMC")),
                  SQL_ZB().asString(QStringLiteral("DWBM")));
}

void TFormHY_DFD::billShown() {
    shownPoints_ = SQL_ZB().asFloat(QStringLiteral("DXJF"));
}

// The earlier value of restoring_ is put back, not plain false, so a call made while it is already
// set does not end the outer suppression.
void TFormHY_DFD::kindAuditStateChanged(bool audited) {
    DBComboBox_DXNR->setEnabled(!audited);
    const bool was = restoring_;
    restoring_ = true;
    DBComboBox_DXNR->setEditText(document().isOpen() ? SQL_ZB().asString(QStringLiteral("DXNR"))
                                                     : QString());
    restoring_ = was;
}

// Offers contents from bills whose BMBM starts with this bill's: 01 also brings in those of 0102.
// Clearing and refilling alter the edit text, which the constructor's handler can write to DXNR,
// so the text is saved first and put back last.
void TFormHY_DFD::fillContents() {
    const QString text = DBComboBox_DXNR->currentText();
    DBComboBox_DXNR->clear();
    Dataset contents(&document().connection());
    contents.open(
        QStringLiteral("select distinct DXNR from DFD_ZB where %1 and DXNR<>'' "
                       "order by DXNR")
            .arg(Dialect::like(QStringLiteral("BMBM"))),
        {Dialect::likeValue(SQL_ZB().asString(QStringLiteral("BMBM")), Dialect::Match::Prefix)});
    for (contents.first(); !contents.eof(); contents.next())
        DBComboBox_DXNR->addItem(contents.asString(QStringLiteral("DXNR")));
    DBComboBox_DXNR->setEditText(text);
}

void TFormHY_DFD::headerFieldChanged(const QString& field) {
    if (restoring_)
        return;
    if (field.compare(QLatin1String("BMBM"), Qt::CaseInsensitive) == 0) {
        restoring_ = true;
        fillContents();
        restoring_ = false;
        return;
    }
    if (field.compare(QLatin1String("DXJF"), Qt::CaseInsensitive) != 0)
        return;
    const double typed = SQL_ZB().asFloat(QStringLiteral("DXJF"));
    // With 100 last accepted, a refused 500 puts 100 back in the row and shownPoints_ stays 100.
    // restoring_ keeps that write from being checked as new input.
    if (redemption().exceedsRemaining(typed)) {
        Prompt::instance().message(this, QStringLiteral("[兑现积分]不能大于[剩余积分]！"),
                                   QStringLiteral("提示："), MB::OK | MB::ICONWARNING);
        restoring_ = true;
        SQL_ZB().setValue(QStringLiteral("DXJF"), shownPoints_);
        restoring_ = false;
        return;
    }
    shownPoints_ = typed;
}

// Refuses nothing: it stamps SHR with OperatorName and has the summary set from the bill kind and
// DWMC.
bool TFormHY_DFD::kindCheckHeader() {
    SQL_ZB().setValue(QStringLiteral("SHR"), OperatorName);
    TFormDM::SetSummaryFromBillName(kind(), SQL_ZB(), SQL_ZB().asString(QStringLiteral("DWMC")));
    return true;
}
