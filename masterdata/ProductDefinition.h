#pragma once

#include "platform/db/Dataset.h"

#include <QString>

class QWidget;

// The split (SP_SPLIT) or assembly (SP_ASS) definition of one product, without its window:
// the rows stay pending until the save checks and writes them, and for an assembly the
// product's own cost FY with them, in one transaction.
class ProductDefinition {
public:
    enum Kind { Split, Assembly };

    ProductDefinition(Kind kind, Connection* connection);
    ProductDefinition(const ProductDefinition&) = delete;
    ProductDefinition& operator=(const ProductDefinition&) = delete;

    Kind kind() const { return kind_; }
    // SPLIT_SPBM / ASS_SPBM and SPLIT_NUM / ASS_NUM.
    QString codeField() const;
    QString quantityField() const;

    Dataset& lines() { return lines_; }
    // The product row (BM, MC, JLDW, FY); written with the lines of an assembly.
    Dataset& product() { return product_; }
    const QString& productCode() const { return productCode_; }
    QString productName() { return product_.asString(QStringLiteral("MC")); }
    QString productUnit() { return product_.asString(QStringLiteral("JLDW")); }

    // Reads the product and its definition. Throws DbError.
    void open(const QString& productCode);

    // The piece (component) typed or chosen for the current line, found by code or short code:
    // the line takes its code, name, attributes 1 to 4 and unit, and the quantity 1. With no
    // current line one is added. False, the line as it was, when none is found or the pick is
    // cancelled.
    bool takeProduct(QWidget* owner, const QString& text);

    // The check before saving; a refusal is shown and changes nothing. On passing, the rows
    // get the product code and (splits) the shares filled in.
    bool check(QWidget* owner);
    // Needs the product save right "SPTZ"; then the check and one transaction. True after
    // "保存成功！".
    bool save(QWidget* owner);
    bool hasPendingChanges();
    // True when nothing is pending or the user agrees to drop it.
    bool closeQuery(QWidget* owner);

private:
    Kind kind_;
    Dataset lines_;
    Dataset product_;
    Dataset found_;
    QString productCode_;
};
