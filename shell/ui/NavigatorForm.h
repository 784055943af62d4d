#pragma once

#include "shell/ui/NavigatorLinks.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>

class QTextBrowser;
class TFormMain;

// The navigator: the main window's first tab, an HTML page set from the program folder's
// "Navigator/" shown frame by frame (a frameset of a left section menu and a main frame). Links
// to "ShowForm" + a form number run the main window's menu handler, so menu rights apply as for
// the menu; after the whole page has loaded the left frame's help panel is filled.
class TFormNavigator : public QWidget {
    Q_OBJECT
public:
    explicit TFormNavigator(QWidget* owner = nullptr);
    ~TFormNavigator() override;

    void FormCreate();
    // Loads a page of the set into a frame ("" the whole frameset).
    void Navigate(const QUrl& address, const QString& frame = {});
    // Before each navigation: true when the navigation is cancelled (every "ShowForm" command).
    bool WebBrowser1BeforeNavigate2(const QUrl& address);
    // After a document has loaded; topDocument for the page as a whole, after its frames.
    void WebBrowser1DocumentComplete(bool topDocument);

    // Folder of the page set: the program folder's "Navigator/", else the shipped pages.
    static QString pageFolder();
    // Whether the computer is online (support contacts are shown only then); tests replace it.
    static void setOnlineCheck(std::function<bool()> check);
    // The support-contact list of a product identity ("number|name,...").
    static QString supportContacts(int brandNumber);
    static void setSupportContacts(const QString& list); // "" restores the built-in lists

    // The frame browsers by frame name ("leftFrame", "mainFrame") and what they show.
    QTextBrowser* frame(const QString& name) const;
    QStringList frameNames() const { return frameOrder_; }
    QUrl frameAddress(const QString& name) const { return frameUrls_.value(name); }
    QString frameSource(const QString& name) const { return frameHtml_.value(name); }
    // The main window whose handlers the links run (the owner's, else FormMain).
    void setMainWindow(TFormMain* main);
    int panelFillCount() const { return panelFills_; }

protected:
    // In the client area the page keeps its window inside it.
    bool event(QEvent* event) override;

private:
    void onLinkClicked(const QString& fromFrame, const QUrl& link);
    void loadFrameset(const QUrl& index);
    void loadFrame(const QString& name, const QUrl& address);
    void showFrame(const QString& name);
    void markSection(const QUrl& sectionPage);
    void fillHelpPanel();
    TFormMain* mainWindow() const;
    QUrl resolve(const QUrl& base, const QUrl& link) const;

    QWidget* frames_ = nullptr;
    QHash<QString, QTextBrowser*> browsers_;
    QStringList frameOrder_;
    QHash<QString, QUrl> frameUrls_;
    QHash<QString, QString> frameHtml_;
    QUrl topUrl_;
    QPointer<TFormMain> main_;
    bool panelPending_ = false;
    int panelFills_ = 0;
};

// The navigator while it is shown; cleared when it closes.
extern TFormNavigator* FormNavigator;

// Gives the main window's first tab the navigator page.
void RegisterNavigator();
