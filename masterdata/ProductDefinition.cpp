/*
 * Edits the component lines of one product, for splitting or for assembling it, in a dataset that
 * is local until saved. open() loads the product and its lines, takeProduct() fills the current
 * line from a lookup, and check() validates the lines and then completes them. save() calls
 * check() just before applying the updates, so the lines it sends carry the completed values. The
 * kind picks the table and field names, and decides whether cost shares or the product's own row
 * take part.
 */
#include "masterdata/ProductDefinition.h"

#include "masterdata/DefinitionCheck.h"
#include "masterdata/ProductPicker.h"
#include "platform/db/TransactionScope.h"
#include "platform/ui/Prompt.h"
#include "shell/datamodule/DMForm.h"

namespace {

void warn(QWidget* owner, const QString& text) {
    Prompt::instance().message(owner, text, QStringLiteral("提示："), MB::OK | MB::ICONWARNING);
}

// These columns bear the same name in the product and in the line, so one list serves both sides.
// Code and name go to differently named fields and are set separately.
const char* const kCopied[] = {"SX01", "SX02", "SX03", "SX04", "JLDW"};

} // namespace

ProductDefinition::ProductDefinition(Kind kind, Connection* connection)
    : kind_(kind), lines_(connection), product_(connection), found_(connection) {}

QString ProductDefinition::codeField() const {
    return kind_ == Split ? QStringLiteral("SPLIT_SPBM") : QStringLiteral("ASS_SPBM");
}

QString ProductDefinition::quantityField() const {
    return kind_ == Split ? QStringLiteral("SPLIT_NUM") : QStringLiteral("ASS_NUM");
}

void ProductDefinition::open(const QString& productCode) {
    productCode_ = productCode;
    product_.close();
    // Names the table that edits of this partial select go to; save() sends them for an assembly
    // only.
    product_.setUpdateTable(QStringLiteral("BM_SP"));
    product_.open(QStringLiteral("select BM,MC,JLDW,FY from BM_SP where BM=?"), {productCode});
    lines_.close();
    lines_.open(kind_ == Split ? QStringLiteral("select * from SP_SPLIT where SPBM=?")
                               : QStringLiteral("select * from SP_ASS where SPBM=?"),
                {productCode});
}

bool ProductDefinition::takeProduct(QWidget* owner, const QString& text) {
    if (!lines_.isOpen())
        return false;
    // The lookup fills a dataset of its own, so a cancelled or failed search leaves the current
    // line as it was.
    if (!ProductPicker::find(owner, found_,
                             QStringLiteral("BM,MC,SX01,SX02,SX03,SX04,JLDW,PFJ,LSJ,HYJ"), text,
                             false))
        return false;
    // A line is added only when there are none. Otherwise the current line is overwritten, and its
    // quantity goes back to 1.
    if (lines_.isEmpty())
        lines_.append();
    lines_.setValue(codeField(), found_.asString(QStringLiteral("BM")));
    lines_.setValue(QStringLiteral("SPMC"), found_.asString(QStringLiteral("MC")));
    for (const char* f : kCopied)
        lines_.setValue(QLatin1String(f), found_.value(QLatin1String(f)));
    lines_.setValue(quantityField(), 1);
    return true;
}

bool ProductDefinition::check(QWidget* owner) {
    // Includes a line still being edited, such as one takeProduct() has just filled.
    if (lines_.state() != Dataset::Browse)
        lines_.post();
    const bool split = kind_ == Split;
    QVector<DefinitionLine> rows;
    for (lines_.first(); !lines_.eof(); lines_.next()) {
        DefinitionLine line;
        line.code = lines_.asString(codeField());
        line.quantity = lines_.asFloat(quantityField());
        // A null CBBL leaves the share unset, which the check can tell from an entered 0.
        if (split && !lines_.isNull(QStringLiteral("CBBL")))
            line.share = lines_.asFloat(QStringLiteral("CBBL"));
        rows.append(line);
    }
    const DefinitionFinding finding = CheckDefinitionLines(rows, split);
    if (!finding.passed()) {
        // Findings count rows from 0 and records count from 1, so row 2 is record 3. A negative
        // row names no line, and the cursor is not moved to one.
        if (finding.row >= 0)
            lines_.setRecNo(finding.row + 1);
        warn(owner, finding.message);
        return false;
    }
    {
        const ControlsDisabled walk(lines_);
        int r = 0;
        for (lines_.first(); !lines_.eof(); lines_.next(), ++r) {
            // Set only where it differs, so that checking unchanged lines does not make them
            // pending.
            if (lines_.asString(QStringLiteral("SPBM")) != productCode_)
                lines_.setValue(QStringLiteral("SPBM"), productCode_);
            // shares[r] belongs to the r-th line of the first walk, so both walks must visit the
            // lines in the same order. A missing share is tested before it is compared.
            if (split && (!rows[r].share || *rows[r].share != finding.shares[r]))
                lines_.setValue(QStringLiteral("CBBL"), finding.shares[r]);
            if (lines_.state() != Dataset::Browse)
                lines_.post();
        }
    }
    lines_.first();
    return true;
}

bool ProductDefinition::save(QWidget* owner) {
    if (!lines_.isOpen())
        return false;
    if (TFormDM::DenyOther(owner, QStringLiteral("SPTZ")))
        return false;
    if (product_.state() != Dataset::Browse)
        product_.post();
    if (!check(owner))
        return false;
    try {
        // For an assembly, lines and product row share this transaction, so the commit covers both
        // or is not reached.
        TransactionScope transaction(*lines_.connection());
        lines_.applyUpdates();
        if (kind_ == Assembly)
            product_.applyUpdates();
        transaction.commit();
    } catch (const DbError& e) {
        warn(owner, QStringLiteral("保存失败！原因：") + e.text());
        return false;
    }
    Prompt::instance().message(owner, QStringLiteral("保存成功！"), QStringLiteral("提示："),
                               MB::OK);
    return true;
}

bool ProductDefinition::hasPendingChanges() {
    // Edits to the product row of a split are not counted, in step with save(), which does not
    // write them.
    return (lines_.isOpen() && TFormDM::HasPendingChanges(lines_)) ||
           (kind_ == Assembly && product_.isOpen() && TFormDM::HasPendingChanges(product_));
}

bool ProductDefinition::closeQuery(QWidget* owner) {
    if (!hasPendingChanges())
        return true;
    // The second button, No, is the default, so pressing Enter at once keeps the unsaved data.
    return Prompt::instance().message(owner, QStringLiteral("数据还没有保存，您确信要退出吗？"),
                                      QStringLiteral("提示"),
                                      MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) == ID::YES;
}
