// Short codes of product names: 100,000 names of the kind a product list holds (brand, index,
// design, material, Latin model codes and digits) turned into their pinyin initials.
#include "shell/business/Pinyin.h"

#include <QRandomGenerator>
#include <QStringList>
#include <benchmark/benchmark.h>

namespace {

// Every name is a brand, a model code, a kind, an item and a number from 0 to 999 joined without
// separators, e.g. "蔡司" + "1.60" + "变色" + "眼镜架" + "42". Names may repeat, since the parts are
// drawn independently.
QStringList productNames(int count) {
    const QStringList brands = {
        QStringLiteral("依视路"), QStringLiteral("蔡司"), QStringLiteral("明月"),
        QStringLiteral("万新"),   QStringLiteral("豪雅"), QStringLiteral("康视顿"),
        QStringLiteral("鑫淼"),   QStringLiteral("宝岛"), QStringLiteral("海俪恩")};
    const QStringList kinds = {QStringLiteral("非球面"),     QStringLiteral("防蓝光"),
                               QStringLiteral("渐进多焦点"), QStringLiteral("变色"),
                               QStringLiteral("偏光"),       QStringLiteral("超薄")};
    const QStringList items = {QStringLiteral("树脂镜片"), QStringLiteral("眼镜架"),
                               QStringLiteral("隐形眼镜"), QStringLiteral("护理液"),
                               QStringLiteral("太阳镜"),   QStringLiteral("钛金属框")};
    const QStringList codes = {QStringLiteral("1.56"), QStringLiteral("1.60"),
                               QStringLiteral("1.67"), QStringLiteral("1.74"),
                               QStringLiteral("A-"),   QStringLiteral("KX")};
    // The fixed seed gives repeated runs of one build the same names, so their timings can be
    // compared.
    QRandomGenerator rng(20261221);
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i) {
        names << brands[rng.bounded(int(brands.size()))] + codes[rng.bounded(int(codes.size()))] +
                     kinds[rng.bounded(int(kinds.size()))] + items[rng.bounded(int(items.size()))] +
                     QString::number(rng.bounded(1000));
    }
    return names;
}

void BM_ShortCodes100k(benchmark::State& state) {
    const QStringList names = productNames(100000);
    PinyinInitials(names.first()); // builds the code table once, outside the timing
    // Grows over all iterations; the division at the end brings it back to the characters of one
    // pass.
    qint64 chars = 0;
    for (auto _ : state) {
        for (const QString& name : names) {
            const QString code = PinyinInitials(name);
            chars += code.size();
            // Keeps the compiler from dropping the conversion, whose text is not used otherwise.
            benchmark::DoNotOptimize(code.constData());
        }
    }
    // One item is one name, so the reported rate is names per second. The count is 100,000 times
    // the iterations.
    state.SetItemsProcessed(state.iterations() * names.size());
    state.counters["code_chars"] = double(chars) / double(state.iterations());
}
BENCHMARK(BM_ShortCodes100k)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
