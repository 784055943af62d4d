/*
 * Shows a set of local HTML pages as a row of text browsers, one for each frame tag found in the
 * index page. Clicked links and calls to Navigate are first tested as menu commands, then handed
 * to the desktop if not local, and otherwise read from disk into a frame. frameHtml_ holds the
 * current source of a frame: loadFrame stores it, markSection and fillHelpPanel rewrite it, and
 * showFrame renders it. loadFrameset rebuilds all of this state and fills the help panel last,
 * after the frames have loaded.
 */
#include "shell/ui/NavigatorForm.h"

#include "platform/core/ProgramFolder.h"
#include "platform/ui/qt/WindowFit.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/MainForm.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QNetworkInformation>
#include <QPalette>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBrowser>

#ifndef OPTICAL_CHAT_URL
// The contact number is appended directly to this text, so a replacement set by the build must end
// where the number belongs.
#define OPTICAL_CHAT_URL "https://wpa.example.com/msgrd?v=3&uin="
#endif

TFormNavigator* FormNavigator = nullptr;

namespace {

// Settings of the build: the support contacts of each product identity.
const char* const kSupportContacts[2] = {
    "80000101|周敏,80000102|陈静,80000103|王磊,80000104|李娜,80000105|刘洋,80000106|赵婷",
    "80000201|孙悦,80000202|吴强,80000203|郑丽,80000204|黄涛",
};

QString& contactsOverride() {
    static QString list;
    return list;
}

std::function<bool()>& onlineCheck() {
    static std::function<bool()> check;
    return check;
}

bool systemOnline() {
    // instance() is null until a backend is loaded; when none can be loaded the computer counts as
    // offline.
    if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend())
        return false;
    const QNetworkInformation* info = QNetworkInformation::instance();
    return info && info->reachability() == QNetworkInformation::Reachability::Online;
}

// A missing file and an empty one both give an empty string, and the callers show their not-found
// text for both.
QString readPage(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Reads one attribute from a tag's text, with the value in double quotes, single quotes or bare.
// For cols="180,*" the first group holds 180,*; groups that took no part have a start of -1 and
// are skipped.
QString attribute(const QString& tag, const QString& name) {
    const QRegularExpression re(
        QStringLiteral("\\b%1\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))").arg(name),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(tag);
    if (!m.hasMatch())
        return {};
    for (int i = 1; i <= 3; ++i)
        if (m.capturedStart(i) >= 0)
            return m.captured(i);
    return {};
}

bool isLocalPage(const QUrl& url) {
    return url.isLocalFile() || url.scheme().isEmpty();
}

} // namespace

TFormNavigator::TFormNavigator(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("FormNavigator"));
    setWindowTitle(QStringLiteral("导航窗口"));
    for (QWidget* w = owner; w; w = w->parentWidget())
        if (auto* m = qobject_cast<TFormMain*>(w)) {
            main_ = m;
            break;
        }
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    frames_ = new QWidget(this);
    layout->addWidget(frames_);
    FormNavigator = this;
    FormCreate();
}

TFormNavigator::~TFormNavigator() {
    // A newer navigator may have taken over the pointer; only the one it names clears it.
    if (FormNavigator == this)
        FormNavigator = nullptr;
}

void TFormNavigator::FormCreate() {
    Navigate(QUrl::fromLocalFile(pageFolder() + QStringLiteral("index.htm")));
}

QString TFormNavigator::pageFolder() {
    const QString own = ProgramFolder::file(QStringLiteral("Navigator/"));
    if (QFileInfo::exists(own + QStringLiteral("index.htm")))
        return own;
    return ProgramFolder::resourcesPath() + QStringLiteral("Navigator/");
}

void TFormNavigator::setOnlineCheck(std::function<bool()> check) {
    onlineCheck() = std::move(check);
}

QString TFormNavigator::supportContacts(int brandNumber) {
    if (!contactsOverride().isEmpty())
        return contactsOverride();
    return QString::fromUtf8(kSupportContacts[brandNumber == 1 ? 0 : 1]);
}

void TFormNavigator::setSupportContacts(const QString& list) {
    contactsOverride() = list;
}

QTextBrowser* TFormNavigator::frame(const QString& name) const {
    return browsers_.value(name);
}

void TFormNavigator::setMainWindow(TFormMain* main) {
    main_ = main;
}

TFormMain* TFormNavigator::mainWindow() const {
    return main_ ? main_.data() : FormMain;
}

QUrl TFormNavigator::resolve(const QUrl& base, const QUrl& link) const {
    if (!link.isRelative())
        return link;
    // A frame that has shown no page has an invalid base, so the index page stands in. From
    // Navigator/index.htm the link left.htm becomes Navigator/left.htm.
    const QUrl from = base.isValid() ? base : topUrl_;
    return from.resolved(link);
}

// ---- navigation ------------------------------------------------------------------------------

bool TFormNavigator::WebBrowser1BeforeNavigate2(const QUrl& address) {
    const QString text = address.toString();
    // Resolving a link keeps its last part, so a ShowForm1101 link still contains the word and
    // ends in its digits; it yields 1101 and then CG_DHD.
    if (!NavigatorLinks::isCommand(text))
        return false;
    const QString item = NavigatorLinks::menuItemOf(NavigatorLinks::formNumber(text));
    if (!item.isEmpty())
        if (TFormMain* main = mainWindow())
            main->RunMenuItem(item);
    // A command is cancelled as navigation even if its number is unknown or there is no main
    // window, so the callers load no page for it.
    return true;
}

void TFormNavigator::Navigate(const QUrl& address, const QString& frame) {
    if (WebBrowser1BeforeNavigate2(address))
        return;
    if (!isLocalPage(address)) {
        QDesktopServices::openUrl(address);
        return;
    }
    // An unknown frame name is treated like an empty one: the address replaces the whole set.
    if (frame.isEmpty() || !browsers_.contains(frame)) {
        loadFrameset(address);
        return;
    }
    loadFrame(frame, address);
}

void TFormNavigator::loadFrameset(const QUrl& index) {
    topUrl_ = index;
    qDeleteAll(browsers_);
    browsers_.clear();
    frameOrder_.clear();
    frameUrls_.clear();
    frameHtml_.clear();
    // A widget accepts a new layout only after its old one is gone. On the first load this deletes
    // null, which does nothing.
    delete frames_->layout();

    const QString source = readPage(index.toLocalFile());
    auto* row = new QHBoxLayout(frames_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    const QRegularExpression framesetTag(QStringLiteral("<frameset\\b[^>]*>"),
                                         QRegularExpression::CaseInsensitiveOption);
    // The word boundary after frame keeps this pattern from matching the frameset tag.
    const QRegularExpression frameTag(QStringLiteral("<frame\\b[^>]*>"),
                                      QRegularExpression::CaseInsensitiveOption);
    const QStringList widths =
        attribute(framesetTag.match(source).captured(0), QStringLiteral("cols"))
            .split(QLatin1Char(','), Qt::SkipEmptyParts);
    QList<QPair<QString, QString>> frames; // name, src
    auto it = frameTag.globalMatch(source);
    while (it.hasNext()) {
        const QString tag = it.next().captured(0);
        frames << qMakePair(attribute(tag, QStringLiteral("name")),
                            attribute(tag, QStringLiteral("src")));
    }
    // A page without frames shows in one main frame.
    const bool plainPage = frames.isEmpty();
    if (plainPage)
        frames << qMakePair(QStringLiteral("mainFrame"), QString());

    for (int i = 0; i < frames.size(); ++i) {
        const QString name =
            frames[i].first.isEmpty() ? QStringLiteral("frame%1").arg(i + 1) : frames[i].first;
        auto* browser = new QTextBrowser(frames_);
        browser->setObjectName(name);
        // The browser must not follow links itself; onLinkClicked decides where they go.
        browser->setOpenLinks(false);
        browser->setFrameShape(QFrame::NoFrame);
        browser->setContextMenuPolicy(Qt::NoContextMenu);
        bool fixed = false;
        // For cols "180,*" the first frame parses to 180 and gets that fixed width; the star fails
        // to parse, so the second frame stretches over the rest. Percentages fail too and stretch.
        const int width = i < widths.size() ? widths[i].trimmed().toInt(&fixed) : 0;
        if (fixed && width > 0) {
            browser->setFixedWidth(width);
            row->addWidget(browser);
        } else {
            row->addWidget(browser, 1);
        }
        connect(browser, &QTextBrowser::anchorClicked, this,
                [this, name](const QUrl& link) { onLinkClicked(name, link); });
        browsers_.insert(name, browser);
        frameOrder_ << name;
    }

    if (plainPage) {
        if (source.isEmpty())
            browsers_.value(QStringLiteral("mainFrame"))
                ->setHtml(QStringLiteral("<p>导航页面文件不存在！</p>"));
        else
            loadFrame(QStringLiteral("mainFrame"), index);
    } else {
        // Loading waits until the browsers exist, because a menu page's onload may open a section
        // in mainFrame, which can come later in the row.
        for (const auto& f : std::as_const(frames))
            if (!f.second.isEmpty() && !f.first.isEmpty())
                loadFrame(f.first, resolve(index, QUrl(f.second)));
    }
    WebBrowser1DocumentComplete(true);
}

void TFormNavigator::loadFrame(const QString& name, const QUrl& address) {
    const QString file = address.toLocalFile();
    QString html = readPage(file);
    if (html.isEmpty())
        html =
            QStringLiteral("<p>页面不存在：%1</p>").arg(QFileInfo(file).fileName().toHtmlEscaped());
    frameUrls_.insert(name, address);
    frameHtml_.insert(name, html);
    showFrame(name);
    WebBrowser1DocumentComplete(false);

    // A section menu that opens a section when it loads (<body onload="menuOnClick(2)">).
    static const QRegularExpression onload(
        QStringLiteral("<body\\b[^>]*onload\\s*=\\s*[\"']?[^\"'>]*menuOnClick\\((\\d+)\\)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = onload.match(html);
    if (!m.hasMatch())
        return;
    // With menuOnClick(2), this finds the cell with id menu2 and captures the first href after its
    // opening tag, across line breaks if needed.
    const QRegularExpression cell(
        QStringLiteral(
            "<td\\b[^>]*\\bid\\s*=\\s*[\"']?menu%1[\"']?[^>]*>.*?href\\s*=\\s*[\"']([^\"']+)")
            .arg(m.captured(1)),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch c = cell.match(html);
    if (c.hasMatch() && browsers_.contains(QStringLiteral("mainFrame"))) {
        const QUrl section = resolve(address, QUrl(c.captured(1)));
        markSection(section);
        Navigate(section, QStringLiteral("mainFrame"));
    }
}

void TFormNavigator::showFrame(const QString& name) {
    QTextBrowser* browser = browsers_.value(name);
    if (!browser)
        return;
    // setHtml moves the view back to the top; restoring the position keeps the menu from jumping
    // when it is redrawn with a new mark.
    const int scroll = browser->verticalScrollBar()->value();
    // setHtml passes no page address, so relative images are looked up in the page's own folder.
    browser->setSearchPaths({QFileInfo(frameUrls_.value(name).toLocalFile()).absolutePath()});
    browser->setHtml(frameHtml_.value(name));
    // The page's colour reaches below its last line, as a frame's background does.
    static const QRegularExpression bodyColour(
        QStringLiteral("<body\\b[^>]*\\bbgcolor\\s*=\\s*[\"']?(#[0-9A-Fa-f]{6})"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch colour = bodyColour.match(frameHtml_.value(name));
    QPalette palette = browser->palette();
    // Without a six-digit hex colour the application's base colour is set again, so the previous
    // page's colour does not remain.
    palette.setColor(QPalette::Base, colour.hasMatch()
                                         ? QColor(colour.captured(1))
                                         : QGuiApplication::palette().color(QPalette::Base));
    browser->setPalette(palette);
    browser->verticalScrollBar()->setValue(scroll);
}

void TFormNavigator::onLinkClicked(const QString& fromFrame, const QUrl& link) {
    const QUrl address = resolve(frameUrls_.value(fromFrame), link);
    if (WebBrowser1BeforeNavigate2(address))
        return;
    if (!isLocalPage(address)) {
        QDesktopServices::openUrl(address);
        return;
    }
    if (QFileInfo(address.toLocalFile())
            .fileName()
            .compare(QLatin1String("index.htm"), Qt::CaseInsensitive) == 0) {
        loadFrameset(address);
        return;
    }
    // The section menu opens its pages in the main frame; other pages open where they are.
    QString target = fromFrame;
    // The first entry of frameOrder_ is taken as the menu frame. A page without frames has
    // mainFrame there, and its links then stay in place.
    if (fromFrame == frameOrder_.value(0) && browsers_.contains(QStringLiteral("mainFrame")) &&
        fromFrame != QLatin1String("mainFrame")) {
        target = QStringLiteral("mainFrame");
        markSection(address);
    }
    loadFrame(target, address);
}

void TFormNavigator::markSection(const QUrl& sectionPage) {
    const QString menuFrame = frameOrder_.value(0);
    if (menuFrame.isEmpty() || menuFrame == QLatin1String("mainFrame"))
        return;
    const QString page = QFileInfo(sectionPage.toLocalFile()).fileName();
    // Group 1 runs up to the class value, group 2 is the old class, group 3 ends the tag and group
    // 4 is the cell's content. The id has to stand before the class for a cell to match.
    static const QRegularExpression cell(
        QStringLiteral("(<td\\b[^>]*\\bid\\s*=\\s*[\"']?menu\\d+[\"']?[^>]*\\bclass\\s*=\\s*[\"']?)"
                       "(menuCaption1(?:_focus)?)([\"']?[^>]*>)(.*?</td>)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QString html = frameHtml_.value(menuFrame);
    QString out;
    qsizetype last = 0;
    bool found = false;
    auto it = cell.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const bool mine = m.captured(4).contains(page, Qt::CaseInsensitive);
        found = found || mine;
        // Text between matches is copied unchanged and only the class is replaced. If menu1 links
        // to a.htm and menu2 to b.htm, opening b.htm resets menu1 to menuCaption1 and gives menu2
        // menuCaption1_focus.
        out += html.mid(last, m.capturedStart(0) - last) + m.captured(1) +
               (mine ? QStringLiteral("menuCaption1_focus") : QStringLiteral("menuCaption1")) +
               m.captured(3) + m.captured(4);
        last = m.capturedEnd(0);
    }
    // A page that no menu cell links to leaves the current mark as it is.
    if (!found)
        return;
    out += html.mid(last);
    frameHtml_.insert(menuFrame, out);
    showFrame(menuFrame);
}

// ---- the help panel --------------------------------------------------------------------------

void TFormNavigator::WebBrowser1DocumentComplete(bool topDocument) {
    if (topDocument)
        panelPending_ = true;
    // A top-level completion sets the flag and uses it up in the same call, so the completion of a
    // single frame ends here and the panel is not rebuilt.
    if (!panelPending_)
        return;
    panelPending_ = false;
    fillHelpPanel();
}

void TFormNavigator::fillHelpPanel() {
    NavigatorLinks::HelpPanel panel;
    panel.online = onlineCheck() ? onlineCheck()() : systemOnline();
    if (panel.online)
        panel.contacts = NavigatorLinks::pickContacts(supportContacts(BrandNumber), [](int n) {
            // bounded(n) yields 0 to n-1, the range pickContacts accepts.
            return int(QRandomGenerator::global()->bounded(n));
        });
    panel.chatAddress = QStringLiteral(OPTICAL_CHAT_URL);
    panel.website = VendorWebsite;
    panel.phone = VendorPhone;
    const QString html = NavigatorLinks::helpPanelHtml(panel);

    // The panel belongs in the frameset's first frame.
    const QString first = frameOrder_.value(0);
    if (first.isEmpty())
        return;
    const QString source = frameHtml_.value(first);
    const QString filled =
        NavigatorLinks::fillInnerHtml(source, QStringLiteral("onlineWaitor"), html);
    ++panelFills_;
    // The source comes back unchanged when the page has no onlineWaitor element, so nothing is
    // redrawn; the attempt is still counted.
    if (filled == source)
        return;
    frameHtml_.insert(first, filled);
    showFrame(first);
}

bool TFormNavigator::event(QEvent* event) {
    // Qt sends this event after the parent has changed, so parentWidget() is already the new one.
    if (event->type() == QEvent::ParentChange)
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            WindowFit::keepInside(sub);
    return QWidget::event(event);
}

void RegisterNavigator() {
    FormRegistry::instance().setNavigatorFactory(
        [](QWidget* owner) -> QWidget* { return new TFormNavigator(owner); });
}
