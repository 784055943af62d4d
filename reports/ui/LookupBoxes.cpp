/*
 * Turns the text typed into a code box into a partner or product row and writes code and name
 * back. When the operator left the box, the search widens from the exact code to partial matches;
 * a single hit is taken at once and several go to BillChoosers. Both lookups turn a DbError into a
 * warning and a false result, and an empty box returns false without a query.
 */
#include "reports/ui/LookupBoxes.h"

#include "platform/db/Dataset.h"
#include "platform/db/Dialect.h"
#include "platform/ui/Prompt.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "trade/ui/BillChoosers.h"

#include <QLineEdit>
#include <QSignalBlocker>

namespace LookupBoxes {

namespace {

void put(QLineEdit* code, QLineEdit* name, const QString& c, const QString& n) {
    // Writing the code would otherwise emit textChanged and run the box's own change handlers as
    // if someone had typed. The name box is not blocked.
    const QSignalBlocker block(code);
    code->setText(c);
    name->setText(n);
}

} // namespace

bool LookUpPartner(QWidget* owner, QLineEdit* code, QLineEdit* name, PartnerSearch search,
                   bool fromUser) {
    const QString text = code->text().trimmed();
    if (text.isEmpty())
        return false;
    try {
        Dataset rows(&TFormDM::Instance().MainConnection);
        // The bracket opened here holds the alternatives together. Without it, "and QY_FLAG='T'"
        // would bind only to the last "or" term, and disabled partners would match by code.
        QString sql = QStringLiteral("select * from BM_WLDW where (BM=?");
        QVariantList binds{text};
        if (fromUser) {
            const QString pattern = Dialect::likeValue(text, Dialect::Match::Contains);
            sql += QStringLiteral(" or ") + Dialect::like(QStringLiteral("JP"));
            binds << pattern;
            if (search == PartnerSearch::WithPhones) {
                sql += QStringLiteral(" or ") + Dialect::like(QStringLiteral("DH")) +
                       QStringLiteral(" or ") + Dialect::like(QStringLiteral("SJ"));
                // Binds must follow the order of the placeholders: with phones that is the text
                // for BM, then the pattern for JP, DH and SJ, four in all.
                binds << pattern << pattern;
            }
        }
        sql += QLatin1Char(')');
        if (search == PartnerSearch::WithPhones)
            sql += QStringLiteral(" and QY_FLAG='T'");
        rows.open(sql, binds);
        if (rows.isEmpty()) {
            MsgBox(owner, QStringLiteral("无符合条件的往来单位！"), PromptCaption::kTip,
                   MB::OK | MB::ICONWARNING);
            put(code, name, QString(), QString());
            return false;
        }
        // A true result from the picker ends the lookup with both boxes untouched; otherwise the
        // row current after the pick is the one read below.
        if (rows.recordCount() > 1 && BillChoosers::instance().PickPartnerRow(rows))
            return false;
        put(code, name, rows.asString(QStringLiteral("BM")), rows.asString(QStringLiteral("MC")));
        return true;
    } catch (const DbError& e) {
        Prompt::instance().warn(e.text());
        return false;
    }
}

bool ChoosePartner(QLineEdit* code, QLineEdit* name, const char* kind) {
    QString c, n;
    if (!BillChoosers::instance().ChoosePartner(c, n, QLatin1String(kind)))
        return false;
    put(code, name, c, n);
    return true;
}

bool LookUpProduct(QWidget* owner, QLineEdit* code, QLineEdit* name, bool fromUser) {
    const QString text = code->text().trimmed();
    if (text.isEmpty())
        return false;
    try {
        Dataset rows(&TFormDM::Instance().MainConnection);
        QString sql = QStringLiteral("select * from BM_SP where BM=?");
        QVariantList binds{text};
        if (fromUser) {
            const QString pattern = Dialect::likeValue(text, Dialect::Match::Contains);
            sql += QStringLiteral(" or TM=? or ") + Dialect::like(QStringLiteral("JP")) +
                   QStringLiteral(" or ") + Dialect::like(QStringLiteral("MC"));
            // Four placeholders in order: BM and TM take the exact text, JP and MC the pattern.
            binds << text << pattern << pattern;
        }
        rows.open(sql + QStringLiteral(" order by LB,BM"), binds);
        if (rows.isEmpty()) {
            MsgBox(owner, QStringLiteral("无符合条件的商品！"), PromptCaption::kTip,
                   MB::OK | MB::ICONWARNING);
            return false;
        }
        if (rows.recordCount() > 1 && BillChoosers::instance().PickProductRow(rows, QString()))
            return false;
        // The label is the name and three attributes joined by spaces; an empty attribute still
        // adds its space.
        QStringList parts{rows.asString(QStringLiteral("MC"))};
        for (const char* a : {"SX01", "SX02", "SX03"})
            parts << rows.asString(QLatin1String(a));
        put(code, name, rows.asString(QStringLiteral("BM")), parts.join(QLatin1Char(' ')));
        return true;
    } catch (const DbError& e) {
        Prompt::instance().warn(e.text());
        return false;
    }
}

} // namespace LookupBoxes
