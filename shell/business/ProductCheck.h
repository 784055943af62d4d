#pragma once

#include <QString>
#include <functional>

class Connection;

// The product check: product codes used in any table but missing from BM_SP, and products
// that share a barcode. Database errors reach the caller as DbError.
class ProductCheck {
public:
    // Called with the number of tables before the walk (step 0) and after each table (1..n).
    using Progress = std::function<void(int step, int count)>;

    explicit ProductCheck(Connection& conn) : conn_(conn) {}

    // The report text, empty when nothing is wrong.
    QString run(const Progress& progress = {});

private:
    Connection& conn_;
};
