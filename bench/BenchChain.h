#pragma once

#include "bench/BenchAccountSet.h"

#include <QString>

// The chain of the report benchmarks: OPTICAL_BENCH_DAYS days (a year), OPTICAL_BENCH_STORES
// stores (50) with OPTICAL_BENCH_BILLS sales bills a day each (300).
inline int benchChainDays() {
    return benchSize("OPTICAL_BENCH_DAYS", 365);
}
inline int benchChainStores() {
    return benchSize("OPTICAL_BENCH_STORES", 50);
}
inline int benchChainBills() {
    return benchSize("OPTICAL_BENCH_BILLS", 300);
}

// "0 .. n-1" as the rows i of a from clause.
inline QString benchSeries(int n) {
    return QStringLiteral("(with recursive N(i) as (select 0 union all select i+1 from N where "
                          "i<%1) select i from N) G")
        .arg(n - 1);
}

// The store code of the expression i among n stores: "01" .. "50".
inline QString benchStoreOf(const QString& i, int n) {
    return QStringLiteral("(case when %1%%2<9 then '0'||(%1%%2+1) else ''||(%1%%2+1) end)")
        .arg(i)
        .arg(n);
}
