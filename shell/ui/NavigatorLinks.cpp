/*
 * Turns ShowForm links into menu item names and builds the navigator's help panel as HTML. A link
 * is tested by isCommand, its last four digits become a number, and a fixed table gives the item.
 * For the panel, contacts are picked at random from a list, helpPanelHtml writes the table, and
 * fillInnerHtml puts it into a page's source. Apart from the lookup table, built on first use,
 * nothing is kept between calls.
 */
#include "shell/ui/NavigatorLinks.h"

#include <QHash>
#include <QRegularExpression>

namespace NavigatorLinks {

namespace {

struct Link {
    int number;
    const char* item;
};

// 2103 and 7102 open the same item, and so do 2203/4101 and 1203/4102.
const Link kLinks[] = {
    {1101, "CG_DHD"},      {1102, "CG_RKD"},      {1201, "CG_THD"},          {1203, "JS_FKD"},
    {1801, "CG_DD_HZB"},   {1802, "CG_DD_MXB"},   {1803, "CG_KD_HZB"},       {1804, "CG_KD_MXB"},
    {1805, "CG_JJFX"},     {1806, "CX_LSZ_CG"},   {2101, "XS_DHD"},          {2102, "XS_XSD"},
    {2103, "FZ_YGZJ"},     {2201, "XS_THD"},      {2203, "JS_SKD"},          {2801, "XS_DD_HZB"},
    {2802, "XS_DD_MXB"},   {2803, "XS_KD_HZB"},   {2804, "XS_KD_MXB"},       {2805, "XS_KD_RBB"},
    {2806, "XS_SK_MXB"},   {2807, "XS_TC"},       {2808, "CX_LSZ_XS"},       {3101, "KC_DBD"},
    {3102, "KC_BSD"},      {3103, "KC_BYD"},      {3201, "KC_TJD"},          {3202, "KC_TZD"},
    {3203, "KC_PDD"},      {3801, "KC_KCBJ"},     {3802, "KC_ZJBDB"},        {3803, "KC_TZ"},
    {3804, "KC_DBMXB"},    {4101, "JS_SKD"},      {4102, "JS_FKD"},          {4103, "JS_HXD"},
    {4801, "JS_SFKHZB"},   {4802, "JS_SFKMXB"},   {4803, "JS_SFKFXB"},       {4804, "JS_YSYFKMXB"},
    {4805, "JS_YSYFKFXB"}, {5101, "JS_SRD"},      {5102, "JS_ZCD"},          {5103, "JS_ZZD"},
    {5201, "JS_FSD"},      {5202, "JS_TXD"},      {6101, "ZW_MakeJzpz"},     {6102, "ZW_JZPZ"},
    {6103, "ZW_JZ"},       {6801, "ZW_PZCX"},     {6802, "ZW_ZZ"},           {6803, "ZW_MXZ"},
    {6804, "ZW_KMYEB"},    {6805, "ZW_KMSSPHB"},  {6806, "ZW_LRB"},          {6807, "ZW_ZCFZB"},
    {7101, "FZ_HFTX"},     {7102, "FZ_YGZJ"},     {7103, "FZ_FCTX"},         {7201, "FZ_HY"},
    {7202, "FZ_GZ"},       {7203, "FA_List"},     {7204, "FZ_PriceManager"}, {8101, "XT_Option"},
    {8102, "XT_ChangeZT"}, {8103, "XT_UpdateDB"}, {8201, "XT_DJGS"},         {8202, "XT_InOut"},
    {8203, "XT_JK"},       {8301, "XT_QX"},       {8302, "XT_ChangePass"},   {8303, "XT_ReLogin"},
    {9101, "ZL_BM"},       {9102, "ZL_YG"},       {9201, "ZL_DWLB"},         {9202, "ZL_WLDW"},
    {9301, "ZL_SPLB"},     {9302, "ZL_SPZL"},     {9401, "ZL_KM"},           {9402, "ZL_JSFS"},
    {9901, "CX_FindDJ"},   {9902, "KC_KCMX"},     {9903, "KC_KCFX"},         {9999, "FZ_SendSMS"},
};

const QHash<int, QString>& linkTable() {
    static const QHash<int, QString> table = [] {
        // Numbers must stay unique in kLinks, because a second row with the same number would
        // replace the first here.
        QHash<int, QString> t;
        for (const Link& l : kLinks)
            t.insert(l.number, QString::fromLatin1(l.item));
        return t;
    }();
    return table;
}

QString row(const QString& cssClass, const QString& content) {
    // The two-argument form of arg fills both places in one pass, so a percent sign inside content
    // is not taken for a place marker. Content is inserted as HTML, so plain text has to be
    // escaped before.
    return QStringLiteral("<tr><td class=\"%1\">%2</td></tr>").arg(cssClass, content);
}

QString htmlEscaped(const QString& text) {
    return text.toHtmlEscaped();
}

} // namespace

bool isCommand(const QString& address) {
    return address.contains(QLatin1String("ShowForm"));
}

int formNumber(const QString& address) {
    if (address.size() < 4)
        return 0;
    // ShowForm2103 gives 2103. ShowForm12 has the tail rm12 and gives 0, as does text under four
    // characters.
    const QString tail = address.right(4);
    // Only plain digits count: "+12", " 123" or "1e3" are no form numbers.
    for (QChar c : tail)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    return tail.toInt();
}

QString menuItemOf(int formNumber) {
    // An unlisted number, 0 included, gives an empty string, which the navigator takes as nothing
    // to run.
    return linkTable().value(formNumber);
}

QList<int> formNumbers() {
    QList<int> out;
    for (const Link& l : kLinks)
        out << l.number;
    std::sort(out.begin(), out.end());
    return out;
}

QList<Contact> pickContacts(const QString& list, const std::function<int(int n)>& pick) {
    QList<Contact> all;
    for (const QString& item : list.split(QLatin1Char(','))) {
        const QString entry = item.trimmed();
        if (entry.isEmpty())
            continue;
        const qsizetype bar = entry.indexOf(QLatin1Char('|'));
        Contact c;
        // For "100|A, 200" the first contact has number 100 and name A; the second has no bar, so
        // it is all number and its name stays empty.
        c.number = (bar < 0 ? entry : entry.left(bar)).trimmed();
        c.name = bar < 0 ? QString() : entry.mid(bar + 1).trimmed();
        all << c;
    }
    // Fisher-Yates: every entry exactly once, in random order.
    for (qsizetype i = all.size() - 1; i > 0; --i) {
        // pick gets the count of open positions and should return 0 up to that count minus one:
        // four entries ask for 4, then 3, then 2. A result outside the range skips the swap.
        const int j = pick(int(i + 1));
        if (j >= 0 && j <= i)
            all.swapItemsAt(i, j);
    }
    // mid returns what there is, so a list of fewer than five comes back whole.
    return all.mid(0, 5);
}

QString firstPhone(const QString& phone) {
    const qsizetype cut = phone.indexOf(QStringLiteral("、"));
    return cut < 0 ? phone : phone.left(cut);
}

QString helpPanelHtml(const HelpPanel& panel) {
    QString html = QStringLiteral("<table width=\"100%\" border=\"0\" cellspacing=\"0\" "
                                  "cellpadding=\"2\">");
    html += row(QStringLiteral("TD_Help_Title"),
                QStringLiteral("<a href=\"ShowForm9999\">&lt;&lt;短信群发&gt;&gt;</a>"));
    if (panel.online && !panel.contacts.isEmpty()) {
        html += row(QStringLiteral("TD_Help_Title"), QStringLiteral("&lt;&lt;在线客服&gt;&gt;"));
        QString entries;
        for (const Contact& c : panel.contacts) {
            const QString number = htmlEscaped(c.number);
            const QString initial = c.name.isEmpty() ? QString() : htmlEscaped(c.name.left(1));
            entries +=
                QStringLiteral("<div><a href=\"%1%2&amp;site=qq&amp;menu=yes\" target=\"_blank\">"
                               "<img src=\"images/kefu.gif\" alt=\"%2\" border=\"0\"></a>"
                               "<span style=\"line-height:22px\">(%3)</span></div>")
                    .arg(htmlEscaped(panel.chatAddress), number, initial);
        }
        html += row(QStringLiteral("TD_Help_List"), entries);
    }
    const QString site = htmlEscaped(panel.website);
    html += row(QStringLiteral("TD_Help_Title"), QStringLiteral("&lt;&lt;公司网站&gt;&gt;"));
    html += row(QStringLiteral("TD_Help_List"),
                QStringLiteral("<a href=\"%1\" target=\"_blank\">%1</a>").arg(site));
    html += row(QStringLiteral("TD_Help_Title"), QStringLiteral("&lt;&lt;联系电话&gt;&gt;"));
    html += row(QStringLiteral("TD_Help_List"), htmlEscaped(firstPhone(panel.phone)));
    html += QStringLiteral("</table>");
    // The panel travels as a script's string argument in double quotes.
    html.replace(QLatin1Char('"'), QLatin1Char('\''));
    return html;
}

QString fillInnerHtml(const QString& source, const QString& elementId, const QString& html) {
    // Group 1 is the element's name and group 2 its optional quote, which must close the id the
    // same way. The character class after it stops onlineWaitor from matching a longer id such as
    // onlineWaitor2.
    const QRegularExpression open(
        QStringLiteral("<([A-Za-z][A-Za-z0-9]*)\\b[^>]*\\bid\\s*=\\s*([\"']?)%1\\2[\\s/>][^>]*>")
            .arg(QRegularExpression::escape(elementId)),
        QRegularExpression::CaseInsensitiveOption);
    // The pattern's last [\s/>] may have eaten the tag's own ">"; find the real end.
    const QRegularExpressionMatch m = open.match(source);
    if (!m.hasMatch())
        return source;
    const QString tag = m.captured(1);
    const qsizetype tagEnd = source.indexOf(QLatin1Char('>'), m.capturedStart(0));
    if (tagEnd < 0)
        return source;
    // A self-closing tag has no content to replace, so it is written out as an opening and a
    // closing tag around the new text.
    if (source.at(tagEnd - 1) == QLatin1Char('/')) // <div id="x"/>
        return source.left(tagEnd - 1) + QStringLiteral(">") + html + QStringLiteral("</") + tag +
               QStringLiteral(">") + source.mid(tagEnd + 1);
    // The matching close tag, counting nested elements of the same name.
    const QRegularExpression edge(QStringLiteral("<(/?)%1\\b[^>]*>").arg(tag),
                                  QRegularExpression::CaseInsensitiveOption);
    // Depth starts at 1 for the found element. A nested div inside a div raises it to 2, its close
    // lowers it to 1, and the next close reaches 0 and marks the end of the content being
    // replaced.
    int depth = 1;
    auto it = edge.globalMatch(source, tagEnd + 1);
    while (it.hasNext()) {
        const QRegularExpressionMatch e = it.next();
        depth += e.captured(1).isEmpty() ? 1 : -1;
        if (depth == 0)
            return source.left(tagEnd + 1) + html + source.mid(e.capturedStart(0));
    }
    // With no matching close tag, the new text goes right after the opening tag and the rest is
    // kept.
    return source.left(tagEnd + 1) + html + source.mid(tagEnd + 1);
}

} // namespace NavigatorLinks
