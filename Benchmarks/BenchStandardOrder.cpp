// Sorting 2,000 variable names in the localised standard order, as the variables list and the
// pages' variables prelude do: plain ASCII names ("Instance Window 12", "My_Var"), and the same
// names with an accented letter each, which still go to the collator. The peer is the bare
// ICU collator of the same locale with numeric ordering, made once, sorting the same names.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <QLocale>
#include <QStringList>

#include "BenchSupport.h"
#include "Utility/Text/QVBasicStringExtension.h"

namespace
{
QStringList Names(bool accented)
{
    const QStringList words{QStringLiteral("Instance"), QStringLiteral("Window"), QStringLiteral("my"),
                            QStringLiteral("Var"),      QStringLiteral("Local"),  QStringLiteral("Result"),
                            QStringLiteral("file"),     QStringLiteral("Count"),  QStringLiteral("Path")};
    std::mt19937 random(2000);
    QStringList names;
    for (int n = 0; n < 2000; ++n)
    {
        QString name = words[qsizetype(random() % words.size())];
        name += random() % 2 ? QLatin1Char(' ') : QLatin1Char('_');
        name += words[qsizetype(random() % words.size())];
        name += QLatin1Char(' ') + QString::number(random() % 500);
        if (accented)
            name += QStringLiteral(" \u00e9");
        names << name;
    }
    return names;
}

void BM_SortStandardOrder(benchmark::State& state)
{
    const QStringList names = Names(state.range(0) != 0);
    for (auto _ : state)
    {
        QStringList sorted = names;
        std::sort(sorted.begin(), sorted.end(),
                  [](const QString& a, const QString& b) { return QVLocalizedStandardCompare(a, b) < 0; });
        benchmark::DoNotOptimize(sorted.data());
    }
}
BENCHMARK(BM_SortStandardOrder)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_SortBareCollator(benchmark::State& state)
{
    const QStringList names = Names(state.range(0) != 0);
    const QString locale = QLocale().name();
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(
        locale == QLatin1String("C") ? icu::Locale::getRoot() : icu::Locale(locale.toLatin1().constData()), status));
    collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    const auto less = [&](const QString& a, const QString& b)
    {
        UErrorCode error = U_ZERO_ERROR;
        return collator->compare(reinterpret_cast<const UChar*>(a.utf16()), int32_t(a.size()),
                                 reinterpret_cast<const UChar*>(b.utf16()), int32_t(b.size()), error) == UCOL_LESS;
    };
    for (auto _ : state)
    {
        QStringList sorted = names;
        std::sort(sorted.begin(), sorted.end(), less);
        benchmark::DoNotOptimize(sorted.data());
    }
}
BENCHMARK(BM_SortBareCollator)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    return QVBenchmarkMain(argc, argv);
}
