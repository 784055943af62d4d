/*
 * Builds a dialog of nine text lines and an OK button, and opens the vendor's web address on a
 * click. The constructor makes the widgets but leaves the labels empty; FormCreate fills them from
 * the program's settings and must run before the dialog is shown. The website label reports its
 * clicks through the event filter, which calls lbWebsiteClick.
 */
#include "shell/ui/AboutForm.h"

#include "shell/datamodule/DMForm.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

TFormAbout::TFormAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QStringLiteral("关于本软件"));
    auto* root = new QVBoxLayout(this);
    // Each row pairs the address of a member pointer with an object name, so the loop sets the
    // members themselves; the order of the rows is the order on screen.
    const struct {
        QLabel** label;
        const char* name;
    } labels[] = {{&lbTitle, "lbTitle"},     {&lbVersion, "lbVersion"},   {&lbVendor, "lbVendor"},
                  {&lbAddress, "lbAddress"}, {&lbPhone, "lbPhone"},       {&lbWebsite, "lbWebsite"},
                  {&lbSystem, "lbSystem"},   {&lbDatabase, "lbDatabase"}, {&lbSlogan, "lbSlogan"}};
    for (const auto& l : labels) {
        *l.label = new QLabel(this);
        (*l.label)->setObjectName(QLatin1String(l.name));
        // Plain text keeps the leading blanks that align the lines.
        (*l.label)->setTextFormat(Qt::PlainText);
        root->addWidget(*l.label);
    }
    QFont big = lbTitle->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    lbTitle->setFont(big);
    lbWebsite->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so the dialog watches its mouse events instead.
    lbWebsite->installEventFilter(this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btOK = new QPushButton(QStringLiteral("确定[&O]"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(btOK);
    root->addLayout(buttons);
}

TFormAbout::~TFormAbout() = default;

void TFormAbout::FormCreate() {
    // Without a configured title the application name stands in, so the first line is not blank.
    lbTitle->setText(ProductTitle.isEmpty() ? QApplication::applicationName() : ProductTitle);
    lbVersion->setText(TFormDM::SoftVersion());
    lbVendor->setText(QStringLiteral("    研发单位：") + VendorName);
    lbAddress->setText(QStringLiteral("        地址：") + VendorAddress);
    lbPhone->setText(QStringLiteral("        电话：") + VendorPhone);
    lbWebsite->setText(QStringLiteral("        网站：") + VendorWebsite);
    lbSystem->setText(QStringLiteral("    操作系统：Windows9x,Windows2000,WindowsXP,Win7,Win8等"));
    lbDatabase->setText(QStringLiteral("      数据库：Access,SQLServer,Sybase,Oracle等"));
    lbSlogan->setText(QStringLiteral("用心服务每一家眼镜店"));
}

bool TFormAbout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lbWebsite && event->type() == QEvent::MouseButtonRelease)
        lbWebsiteClick();
    // The event is passed on even after a click, so the label still handles its own mouse release.
    return QDialog::eventFilter(watched, event);
}

void TFormAbout::lbWebsiteClick() {
    if (VendorWebsite.isEmpty())
        return;
    // fromUserInput adds http to an address typed without a scheme, so such a setting also passes
    // the test below.
    QUrl url = QUrl::fromUserInput(VendorWebsite);
    // Only web addresses open: the setting must not start a program.
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        QDesktopServices::openUrl(url);
}
