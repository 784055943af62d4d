#pragma once

#include <QString>

class Connection;
class Dataset;

// What the counter's sale and return share about the people on a bill.
namespace CounterParties {

// Whether a code of blanks fills a party's column.
enum class Blanks { Empty, Fill };

// The caption of the first of customer DWBM, department BMBM and salesperson JBRBM that the
// header leaves empty ("客户", "部门", "营业员"), or "".
QString firstMissing(const Dataset& header, Blanks blanks);

// The member card a counter bill prints (HYKH): the card it was rung up with, else the
// customer's first card by number, else "".
QString cardToPrint(Connection& conn, const QString& cardNumber, const QString& customer);

} // namespace CounterParties
