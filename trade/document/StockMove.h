#pragma once

#include <QString>
#include <QVariantMap>
#include <functional>

// One line's move of a store's stock row KC_KCDTB (BMBM, SPBM), as PostStockLine applies it.
// A call names what it does:
//   PostStockLine(ctx, {.store = store, .product = code, .direction = StockMove::Out,
//                       .quantity = sl, .amount = je});
struct StockMove {
    enum Direction { In, Out };
    // AcceptNegative: the kind takes stock below 0 whatever the options say (pieces coming out
    // of a pack).
    enum NegativeStock { RefuseNegative, AcceptNegative };
    // ValueOnly: only KCJE moves, by amount; KCSL and CBJJ stay as they are, the quantity is not
    // read and stock is never refused (the cost-difference adjustment).
    enum Measure { QuantityAndValue, ValueOnly };

    QString store;
    QString product;
    Direction direction = In;
    double quantity = 0;
    double amount = 0;
    // Who the negative-stock refusal names: action + "后，" + subject + "的库存数量(…)将为负数！".
    QString subject = QStringLiteral("当前行商品");
    NegativeStock negative = RefuseNegative;
    Measure measure = QuantityAndValue;
    // The kind's own row columns (such as DEF1..DEF5), set with the move.
    QVariantMap rowValues;
    // Sees the row's cost price read under the lock before anything else is checked, and
    // refuses the posting by throwing.
    std::function<void(double cost)> checkCost;
    // Sees the row's quantity as it stands before this move (earlier moves of the same posting
    // included), and refuses the posting by throwing.
    std::function<void(double quantity)> checkQuantity;
};
