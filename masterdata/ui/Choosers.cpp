/*
 * Runs the modal pick-lists over master-data tables. ChooseCode and ChoosePartner each open a
 * dataset of their own, hand it to pickRow and then read the row it is left standing on, so a
 * cancelled list leaves the caller's variables untouched. PickPartnerRow works on the caller's
 * dataset instead and narrows it to one partner, and its result is inverted: true means cancelled.
 */
#include "masterdata/ui/Choosers.h"

#include "masterdata/ui/RowPickForm.h"
#include "masterdata/ui/ShowPictureForm.h"
#include "platform/db/Dataset.h"
#include "platform/db/SqlQuote.h"
#include "platform/ui/Prompt.h"
#include "shell/datamodule/DMForm.h"

bool ChooseCode(QWidget* owner, QString& code, QString& name, const QString& caption,
                const QString& table, const QString& filter) {
    // A table name cannot be bound as a parameter and is joined into the SQL text, so it must be
    // checked before the statement is built.
    requirePlainIdentifier(table);
    Dataset rows(&TFormDM::Instance().MainConnection);
    QString sql = QStringLiteral("select BM,MC,JP from ") + table +
                  QStringLiteral(" where (QY_FLAG='T' or QY_FLAG is null)");
    QVariantList binds;
    if (!filter.isEmpty()) {
        sql += QStringLiteral(" and (BM like ? or MC like ? or JP like ?)");
        // Three placeholders need three binds: the filter "ab" is bound as "%ab%" once per column.
        // Without a filter both the condition and the binds are left out.
        const QString like = QLatin1Char('%') + filter + QLatin1Char('%');
        binds << like << like << like;
    }
    rows.open(sql + QStringLiteral(" order by BM"), binds);
    if (!pickRow(owner, QStringLiteral("<<") + caption + QStringLiteral(">>选择"), rows,
                 {QStringLiteral("BM=编码"), QStringLiteral("MC=名称"), QStringLiteral("JP=简拼")}))
        return false;
    code = rows.asString(QStringLiteral("BM"));
    name = rows.asString(QStringLiteral("MC"));
    return true;
}

bool ChoosePartner(QWidget* owner, QString& code, QString& name, const QString& kind) {
    Dataset rows(&TFormDM::Instance().MainConnection);
    // Any kind other than "GHS" falls to the customer types 2, 3 and 4.
    const QString kinds = kind == QLatin1String("GHS") ? QStringLiteral("1") : QStringLiteral("2,3,4");
    rows.open(QStringLiteral("select BM,MC,DZ,DH,SJ from BM_WLDW where DWLX in (") + kinds +
              QStringLiteral(") and (QY_FLAG='T' or QY_FLAG is null) order by BM"));
    if (!pickRow(owner, kind == QLatin1String("GHS") ? QStringLiteral("选择供货商")
                                                     : QStringLiteral("选择客户"),
                 rows,
                 {QStringLiteral("BM=编码"), QStringLiteral("MC=名称"), QStringLiteral("DZ=地址"),
                  QStringLiteral("DH=电话"), QStringLiteral("SJ=手机")}))
        return false;
    code = rows.asString(QStringLiteral("BM"));
    name = rows.asString(QStringLiteral("MC"));
    return true;
}

bool PickPartnerRow(QWidget* owner, Dataset& query) {
    if (query.recordCount() < 2)
        return false;
    const bool chosen =
        pickRow(owner, QStringLiteral("选择往来单位"), query,
                {QStringLiteral("BM=编码"), QStringLiteral("MC=名称"), QStringLiteral("DZ=地址"),
                 QStringLiteral("DH=电话"), QStringLiteral("SJ=手机")});
    // The query keeps exactly the partner that was current.
    const QString code = query.isEmpty() ? QString() : query.asString(QStringLiteral("BM"));
    // The code has to be read before this reopen replaces the rows. It runs after a cancel too,
    // and the row then carries the full set of BM_WLDW columns.
    query.open(QStringLiteral("select * from BM_WLDW where BM=?"), {code});
    return !chosen;
}

void ShowPicture(QWidget* owner, const QString& productCode, const QString& deptCode) {
    if (productCode.isEmpty())
        return;
    // The form takes the department before the product, the reverse of this function's parameters.
    TFormShowPicture form(owner, deptCode, productCode);
    Prompt::instance().runModal(&form);
}
