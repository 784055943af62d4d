/*
 * Exercises the navigator in two layers. Plain tests feed literal strings and the shipped pages to
 * the link, contact and panel helpers, which need no window. The window tests then build a main
 * window, let it open the navigator, and act through frame clicks or direct navigation calls,
 * reading results back from frame sources and the form registry. Registry, navigator hooks, vendor
 * texts and login values are shared by the process, so the fixture sets them before the window
 * exists and clears what it registered after the window is gone.
 */
#include "platform/core/ProgramFolder.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/MainForm.h"
#include "shell/ui/MainMenu.h"
#include "shell/ui/NavigatorForm.h"
#include "shell/ui/NavigatorLinks.h"
#include "tests/shell/ui/UiTestForms.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QSet>
#include <QTextBrowser>
#include <gtest/gtest.h>

namespace {

using namespace NavigatorLinks;

// Gives the page decoded as UTF-8, or a null string when the file cannot be opened. Callers
// therefore notice a missing page as empty text or as a failed contains() check, not as an error
// here.
QString shippedPage(const QString& name) {
    QFile f(ProgramFolder::resourcesPath() + QStringLiteral("Navigator/") + name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Collects the form numbers a page links to. The pattern wants exactly four digits followed by the
// closing double quote, so href="ShowForm2102" yields 2102 while ShowForm21 is skipped. Being a
// set, it counts a form linked twice on one page, say by picture and by text, once.
QSet<int> linkedNumbers(const QString& html) {
    QSet<int> out;
    // Static, so the pattern is compiled on the first call and reused for the later pages.
    static const QRegularExpression link(QStringLiteral("href=\"ShowForm(\\d{4})\""));
    auto it = link.globalMatch(html);
    while (it.hasNext())
        out.insert(it.next().captured(1).toInt());
    return out;
}

// Being a command and having a number are separate answers: anything holding ShowForm is a command
// here, but the number is 0 unless the last four characters are all digits. "ShowForm" alone ends
// in "Form" and gives 0. "ShowForm+123" ends in "+123", which a plain integer conversion would
// accept as 123, so the digits must be checked one by one.
TEST(NavigatorLinksTest, AddressesGiveFormNumbersByTheirLastFourCharacters) {
    struct Case {
        const char* address;
        bool command;
        int number;
    } const cases[] = {
        {"ShowForm2102", true, 2102},
        {"file:///opt/Navigator/ShowForm9402", true, 9402},
        {"about:blankShowForm21", true, 0}, // its last four characters hold letters
        {"ShowForm", true, 0},
        {"ShowFormABCD", true, 0},
        {"ShowForm+123", true, 0},
        {"xsgl.htm", false, 0},
    };
    for (const Case& c : cases) {
        // Adds the address to a failure message, since the expectations below share their lines
        // between all cases.
        SCOPED_TRACE(c.address);
        const QString address = QString::fromLatin1(c.address);
        EXPECT_EQ(isCommand(address), c.command);
        EXPECT_EQ(formNumber(address), c.number);
    }
}

// Ties the number table to the real menu: an item renamed or removed in the main window makes the
// lookup return null here. Several numbers may lead to one item, as 2103 and 7102 do, and a number
// outside the table gives an empty name, not a fallback item.
TEST(NavigatorLinksTest, EveryFormNumberNamesAMenuItemOfTheMainWindow) {
    const QList<int> numbers = formNumbers();
    // Pins the table size, so adding or dropping a form number has to be done here as well.
    EXPECT_EQ(numbers.size(), 84);
    for (int n : numbers) {
        const QString item = menuItemOf(n);
        SCOPED_TRACE(n);
        EXPECT_NE(findMainMenuItem(item.toLatin1().constData()), nullptr) << item.toStdString();
    }
    EXPECT_EQ(menuItemOf(2102), QStringLiteral("XS_XSD"));
    EXPECT_EQ(menuItemOf(2103), menuItemOf(7102));
    EXPECT_EQ(menuItemOf(2203), menuItemOf(4101));
    EXPECT_EQ(menuItemOf(1203), menuItemOf(4102));
    EXPECT_EQ(menuItemOf(9999), QStringLiteral("FZ_SendSMS"));
    EXPECT_TRUE(menuItemOf(1234).isEmpty());
    EXPECT_TRUE(menuItemOf(0).isEmpty());
}

// Compares the pages with the number table in both directions. Each section must link its listed
// numbers, each link found must lead to a menu item, and taken together the sections must reach
// the whole table apart from the exceptions named at the end.
TEST(NavigatorLinksTest, ShippedPagesOfferEverySectionLinkAndTheHelpPanel) {
    const QString index = shippedPage(QStringLiteral("index.htm"));
    EXPECT_TRUE(index.contains(QStringLiteral("name=\"leftFrame\"")));
    EXPECT_TRUE(index.contains(QStringLiteral("name=\"mainFrame\"")));
    EXPECT_TRUE(index.contains(QStringLiteral("cols=\"158,*\"")));
    const QString left = shippedPage(QStringLiteral("left.htm"));
    EXPECT_TRUE(left.contains(QStringLiteral("id=\"onlineWaitor\"")));

    struct Section {
        const char* file;
        const char* name;
        QList<int> numbers;
    };
    // Both ends are included: range(3101, 3103) gives 3101, 3102 and 3103.
    auto range = [](int from, int to) {
        QList<int> r;
        for (int n = from; n <= to; ++n)
            r << n;
        return r;
    };
    // These numbers are expected on every section page, in addition to the section's own list.
    const QList<int> master = {9101, 9102, 9201, 9202, 9302, 9402};
    // The order matters: the position plus one is the number in the menu id of left.htm, so
    // xsgl.htm at index 1 belongs to "menu2". Reordering the rows breaks the id check.
    const Section sections[] = {
        {"cggl.htm", "采购管理",
         QList<int>{1101, 1102, 1201, 1203} + range(1801, 1806) + range(9901, 9903) +
             range(4801, 4805)},
        {"xsgl.htm", "销售管理",
         QList<int>{2101, 2102, 2103, 2201, 2203, 4802, 4804, 4805} + range(2801, 2808) +
             range(9901, 9903)},
        {"ckgl.htm", "仓库管理",
         range(3101, 3103) + range(3201, 3203) + range(3801, 3804) + range(9901, 9903)},
        {"skfk.htm", "收款付款", range(4101, 4103) + range(4801, 4805) + QList<int>{9901}},
        {"srzc.htm", "收入支出",
         range(5101, 5103) + QList<int>{5201, 5202, 9901} + range(4801, 4805)},
        {"zwgl.htm", "帐务管理", range(6101, 6103) + range(6801, 6807) + QList<int>{9901}},
        {"fzgn.htm", "辅助功能", range(7101, 7103) + range(7201, 7204)},
        {"xtwh.htm", "系统维护", range(8101, 8103) + range(8201, 8203) + range(8301, 8303)},
    };
    QSet<int> everywhere;
    // The bound repeats the length of the array above, so a new section needs both changed.
    for (int i = 0; i < 8; ++i) {
        const Section& s = sections[i];
        SCOPED_TRACE(s.file);
        const QString page = shippedPage(QString::fromLatin1(s.file));
        // Stops at the first missing page, because the link checks below would otherwise report
        // each expected number as a separate failure.
        ASSERT_FALSE(page.isEmpty());
        EXPECT_TRUE(page.contains(QStringLiteral("&gt;&gt;") + QString::fromUtf8(s.name)));
        // The section menu names the section and opens its page.
        EXPECT_TRUE(left.contains(QStringLiteral("id=\"menu%1\"").arg(i + 1)));
        EXPECT_TRUE(left.contains(QStringLiteral("href=\"%1\"").arg(QString::fromLatin1(s.file))));
        const QSet<int> linked = linkedNumbers(page);
        // One way only: a page may link more than is listed here, and the next loop then merely
        // asks that the extra number has a menu item.
        for (int n : s.numbers + master)
            EXPECT_TRUE(linked.contains(n)) << n;
        for (int n : linked)
            EXPECT_FALSE(menuItemOf(n).isEmpty()) << n;
        everywhere += linked;
    }
    // 9999 is the help panel's only.
    for (int n : formNumbers()) {
        // 9301 and 9401 are excused from appearing on a section page but not forbidden there,
        // whereas 9999 must be absent, as checked after the loop.
        if (n != 9999 && n != 9301 && n != 9401) {
            EXPECT_TRUE(everywhere.contains(n)) << n;
        }
    }
    EXPECT_FALSE(everywhere.contains(9999));
}

// The shuffle takes its random source as a function that gets n and returns an index from 0 to n -
// 1, which lets the test run without real randomness. The first list has stray blanks and a
// trailing comma and must still give three contacts, so the empty piece after the last comma is
// dropped.
TEST(NavigatorLinksTest, ContactsAreShuffledOnceEachAndAtMostFiveShown) {
    const QString three = QStringLiteral(" 1001|周敏 , 1002|陈静,1003|王磊,");
    const auto none = [](int) { return 0; };
    EXPECT_EQ(pickContacts(three, none).size(), 3);

    const QString eight = QStringLiteral("1|甲,2|乙,3|丙,4|丁,5|戊,6|己,7|庚,8|辛");
    QSet<QString> orders;
    for (int seed = 0; seed < 6; ++seed) {
        int state = seed;
        // The state is captured by reference so that successive draws differ: seed 0 runs through
        // 3, 24, 70 and so on. The remainder by n keeps the answer a valid index.
        const QList<Contact> shown = pickContacts(eight, [&state](int n) {
            state = (state * 7 + 3) % 101;
            return state % n;
        });
        ASSERT_EQ(shown.size(), 5);
        QSet<QString> numbers;
        QString order;
        for (const Contact& c : shown) {
            numbers.insert(c.number);
            order += c.number;
            // The names in the list are one character long, so a longer one would mean that the
            // number or separator was left in it.
            EXPECT_EQ(c.name.size(), 1);
        }
        EXPECT_EQ(numbers.size(), 5); // no contact twice
        orders.insert(order);
    }
    // Asks only for two different orders among the six seeds, so the exact shuffle may change
    // without breaking the test.
    EXPECT_GT(orders.size(), 1);
}

// Builds the panel twice from the same data, first with the online flag untouched and then set, so
// the first half also relies on a new panel counting as offline.
TEST(NavigatorLinksTest, HelpPanelShowsSmsLinkWebsiteAndFirstPhone) {
    EXPECT_EQ(firstPhone(QStringLiteral("0571-88000001、0571-88000002")),
              QStringLiteral("0571-88000001"));
    EXPECT_EQ(firstPhone(QStringLiteral("0571-88000001")), QStringLiteral("0571-88000001"));

    HelpPanel panel;
    panel.website = QStringLiteral("https://www.example.com/a");
    panel.phone = QStringLiteral("电话：1、2");
    panel.contacts = {{QStringLiteral("1001"), QStringLiteral("周敏")}};
    panel.chatAddress = QStringLiteral("https://chat.example.com/?uin=");
    const QString offline = helpPanelHtml(panel);
    // The markup must use single quotes for its attributes throughout; a double quote anywhere in
    // it fails the test.
    EXPECT_FALSE(offline.contains(QLatin1Char('"')));
    EXPECT_TRUE(offline.contains(QStringLiteral("href='ShowForm9999'>&lt;&lt;短信群发&gt;&gt;")));
    EXPECT_FALSE(offline.contains(QStringLiteral("在线客服")));
    EXPECT_TRUE(offline.contains(QStringLiteral("&lt;&lt;公司网站&gt;&gt;")));
    EXPECT_TRUE(offline.contains(QStringLiteral(">https://www.example.com/a</a>")));
    // The panel itself cuts the phone text at the list separator: of the two numbers given only
    // the first is shown, together with its label.
    EXPECT_TRUE(offline.contains(QStringLiteral("<td class='TD_Help_List'>电话：1</td>")));

    panel.online = true;
    const QString online = helpPanelHtml(panel);
    EXPECT_TRUE(online.contains(QStringLiteral("&lt;&lt;在线客服&gt;&gt;")));
    // The contact's number is appended directly to the chat address, so that address has to end
    // where the number belongs. The ampersands appear escaped because the link sits in an HTML
    // attribute.
    EXPECT_TRUE(online.contains(
        QStringLiteral("href='https://chat.example.com/?uin=1001&amp;site=qq&amp;menu=yes'")));
    EXPECT_TRUE(online.contains(QStringLiteral("src='images/kefu.gif' alt='1001'")));
    // Beside the picture only the first character of the contact's name is shown, in brackets.
    EXPECT_TRUE(online.contains(QStringLiteral("line-height:22px'>(周)</span>")));
}

// Three edge cases of the replacement. A nested div must not end the element early: stopping at
// the first closing tag would leave "x</div>" behind. A self-closing element is opened into a pair
// so that it can hold the text. An id that merely begins with the wanted one does not match, and
// the page comes back unchanged.
TEST(NavigatorLinksTest, InnerHtmlGoesIntoTheElementWithTheIdOnly) {
    const QString page =
        QStringLiteral("<body><div id=\"onlineWaitor\"><div>old</div>x</div><p>after</p></body>");
    EXPECT_EQ(fillInnerHtml(page, QStringLiteral("onlineWaitor"), QStringLiteral("<b>new</b>")),
              QStringLiteral("<body><div id=\"onlineWaitor\"><b>new</b></div><p>after</p></body>"));
    EXPECT_EQ(fillInnerHtml(QStringLiteral("<span id='onlineWaitor'/>"),
                            QStringLiteral("onlineWaitor"), QStringLiteral("a")),
              QStringLiteral("<span id='onlineWaitor'>a</span>"));
    const QString without = QStringLiteral("<div id=\"onlineWaitor2\"></div>");
    EXPECT_EQ(fillInnerHtml(without, QStringLiteral("onlineWaitor"), QStringLiteral("a")), without);
}

// Prepares everything the navigator reads but leaves opening it to show(), so a test can still
// change the online flag, the rights or the page files first.
class NavigatorWindowTest : public ::testing::Test {
protected:
    // The registry is cleared before anything is registered, since clearing it later would drop
    // the test window again.
    void SetUp() override {
        FormRegistry::instance().clear();
        RegisterNavigator();
        FormRegistry::instance().registerChild(QStringLiteral("XS_XSD"), [](QWidget* owner) {
            return new TestChildForm(QStringLiteral("销售出库单"), owner);
        });
        // The check reads the member at the time it is called, so a test may set the flag after
        // SetUp. It holds a pointer to the fixture, which is why TearDown replaces it with an
        // empty function.
        TFormNavigator::setOnlineCheck([this] { return online; });
        TFormNavigator::setSupportContacts(QStringLiteral("1001|周敏,1002|陈静,1003|王磊"));
        VendorWebsite = QStringLiteral("https://www.example.com/huishi");
        VendorPhone = QStringLiteral("0571-88000001、0571-88000002");
    }
    // The main window goes first, while the registry and the hooks it may use are still in place.
    // Deleting a null pointer is harmless when a test never called show().
    void TearDown() override {
        delete main;
        FormRegistry::instance().clear();
        TFormNavigator::setOnlineCheck({});
        TFormNavigator::setSupportContacts(QString());
        ResetLoginState();
    }
    // Sets the login name before building the main window, so the window comes up for that
    // operator. The result is the global navigator pointer after ShowNavigator(), so callers check
    // it for null where it matters.
    TFormNavigator* show(const QString& login = QStringLiteral("admin")) {
        LoginName = login;
        main = new TFormMain;
        main->resize(1000, 700);
        main->show();
        main->ShowNavigator();
        return FormNavigator;
    }
    // Resolves against the folder in use at the moment, which may be the shipped one or the
    // program folder's. The name is appended directly, so pageFolder() has to end with a slash.
    QUrl page(const QString& name) const {
        return QUrl::fromLocalFile(TFormNavigator::pageFolder() + name);
    }

    TestFolder folder;
    ScriptedPrompt prompt;
    TFormMain* main = nullptr;
    bool online = false;
};

TEST_F(NavigatorWindowTest, OpensOnTheSalesSectionWithTheHelpPanelFilledOnce) {
    TFormNavigator* nav = show();
    ASSERT_NE(nav, nullptr);
    EXPECT_EQ(main->navigatorWindow()->widget(), nav);
    EXPECT_EQ(nav->frameNames(),
              (QStringList{QStringLiteral("leftFrame"), QStringLiteral("mainFrame")}));
    EXPECT_EQ(nav->frame(QStringLiteral("leftFrame"))->width(), 158);
    EXPECT_EQ(nav->frameAddress(QStringLiteral("mainFrame")), page(QStringLiteral("xsgl.htm")));
    EXPECT_TRUE(nav->frame(QStringLiteral("mainFrame"))
                    ->toPlainText()
                    .contains(QStringLiteral("销售出库单")));

    const QString left = nav->frameSource(QStringLiteral("leftFrame"));
    // The menu caption's class marks the open section: "menu2" is the sales page, matching its
    // place in the section list above.
    EXPECT_TRUE(left.contains(QStringLiteral("id=\"menu2\" class=\"menuCaption1_focus\"")));
    EXPECT_TRUE(left.contains(QStringLiteral("id=\"menu1\" class=\"menuCaption1\"")));
    EXPECT_TRUE(left.contains(QStringLiteral("ShowForm9999")));
    EXPECT_TRUE(left.contains(QStringLiteral("https://www.example.com/huishi")));
    EXPECT_TRUE(left.contains(QStringLiteral(">0571-88000001</td>")));
    EXPECT_FALSE(left.contains(QStringLiteral("0571-88000002")));
    EXPECT_FALSE(left.contains(QStringLiteral("在线客服"))); // offline
    EXPECT_EQ(nav->panelFillCount(), 1);

    // A section chosen in the menu opens in the main frame; the panel stays as it is.
    nav->frame(QStringLiteral("leftFrame"))->anchorClicked(QUrl(QStringLiteral("ckgl.htm")));
    EXPECT_EQ(nav->frameAddress(QStringLiteral("mainFrame")), page(QStringLiteral("ckgl.htm")));
    EXPECT_EQ(nav->frameAddress(QStringLiteral("leftFrame")), page(QStringLiteral("left.htm")));
    const QString after = nav->frameSource(QStringLiteral("leftFrame"));
    EXPECT_TRUE(after.contains(QStringLiteral("id=\"menu3\" class=\"menuCaption1_focus\"")));
    EXPECT_TRUE(after.contains(QStringLiteral("id=\"menu2\" class=\"menuCaption1\"")));
    // The link is still there although the fill count stays at 1, so moving the highlight keeps
    // the panel already filled in.
    EXPECT_TRUE(after.contains(QStringLiteral("ShowForm9999")));
    EXPECT_EQ(nav->panelFillCount(), 1);
}

TEST_F(NavigatorWindowTest, OnlineThePanelListsTheSupportContacts) {
    // Must come before show(), because the panel is filled when the navigator opens.
    online = true;
    TFormNavigator* nav = show();
    const QString left = nav->frameSource(QStringLiteral("leftFrame"));
    EXPECT_TRUE(left.contains(QStringLiteral("在线客服")));
    // Three contacts are below the limit of five, so all of them appear whatever order the shuffle
    // gives.
    for (const char* initial : {"(周)", "(陈)", "(王)"})
        EXPECT_TRUE(left.contains(QString::fromUtf8(initial))) << initial;
}

TEST_F(NavigatorWindowTest, ShowFormLinksRunTheMenuHandlerUnderTheMenuRights) {
    TFormNavigator* nav = show();
    const QString mainPage = nav->frameSource(QStringLiteral("mainFrame"));
    // A click on the sales bill's picture in the section page.
    nav->frame(QStringLiteral("mainFrame"))->anchorClicked(QUrl(QStringLiteral("ShowForm2102")));
    ASSERT_NE(FormRegistry::instance().liveChild(QStringLiteral("XS_XSD")), nullptr);
    EXPECT_EQ(nav->frameSource(QStringLiteral("mainFrame")), mainPage); // the page stays
    FormRegistry::instance().liveChild(QStringLiteral("XS_XSD"))->close();
    // Lets events posted by the close run before the last check expects no live window.
    QApplication::processEvents();

    // Unlisted or broken numbers open nothing and are still no page load.
    EXPECT_TRUE(nav->WebBrowser1BeforeNavigate2(page(QStringLiteral("ShowForm21"))));
    // 1234 is well formed but in no table. The result is still true, meaning the navigator has
    // dealt with the address and no page is to be loaded; false, as for xsgl.htm below, lets the
    // page load.
    EXPECT_TRUE(nav->WebBrowser1BeforeNavigate2(page(QStringLiteral("ShowForm1234"))));
    EXPECT_FALSE(nav->WebBrowser1BeforeNavigate2(page(QStringLiteral("xsgl.htm"))));
    EXPECT_EQ(FormRegistry::instance().liveChild(QStringLiteral("XS_XSD")), nullptr);
}

TEST_F(NavigatorWindowTest, AnOperatorWithoutTheMenuItemOpensNothing) {
    // The rights are a list of quoted item names, and this one lacks XS_XSD. The link still counts
    // as handled, so the operator is not sent to a page that does not exist.
    RightsMenu = QStringLiteral("'CG_RKD'");
    TFormNavigator* nav = show(QStringLiteral("zhang"));
    EXPECT_TRUE(nav->WebBrowser1BeforeNavigate2(QUrl(QStringLiteral("ShowForm2102"))));
    EXPECT_EQ(FormRegistry::instance().liveChild(QStringLiteral("XS_XSD")), nullptr);
}

TEST_F(NavigatorWindowTest, ThePageSetOfTheProgramFolderComesFirst) {
    // The folder has to be made first, as opening a file for writing does not create its
    // directory.
    QDir().mkpath(ProgramFolder::file(QStringLiteral("Navigator")));
    QFile f(ProgramFolder::file(QStringLiteral("Navigator/index.htm")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<html><body><p>本店导航</p><a href=\"ShowForm2102\">x</a></body></html>");
    // Closing writes out the buffered text before the navigator reads the file.
    f.close();
    TFormNavigator* nav = show();
    EXPECT_EQ(TFormNavigator::pageFolder(), ProgramFolder::file(QStringLiteral("Navigator/")));
    // A page without frames shows whole; without "onlineWaitor" it stays unchanged.
    EXPECT_EQ(nav->frameNames(), QStringList{QStringLiteral("mainFrame")});
    EXPECT_TRUE(nav->frame(QStringLiteral("mainFrame"))
                    ->toPlainText()
                    .contains(QStringLiteral("本店导航")));
    EXPECT_FALSE(
        nav->frameSource(QStringLiteral("mainFrame")).contains(QStringLiteral("短信群发")));
}

} // namespace
