#pragma once

#include <QString>

class Connection;
class Dataset;

// The loss reasons of BM_BSYY (BM, MC, JP), which a loss line names by MC or by free text.
namespace LossReasons {

// The reasons a typed text finds: BM equal to it, or MC or JP containing it, ordered by BM.
void find(Connection& conn, const QString& text, Dataset& rows);

} // namespace LossReasons
