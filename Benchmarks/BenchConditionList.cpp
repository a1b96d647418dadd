// A condition list as a Pause Until or While polls it: ten text and variable conditions, all
// true so that every one is tested, evaluated once per iteration. The variables are Local ones
// of a fake instance (read from memory); the second case reads globals, which go through the
// variable store's queue and database.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "Conditions/CConditionList.h"
#include "Conditions/CTextCondition.h"
#include "Conditions/CVariableCondition.h"
#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"

namespace
{
const VariableInstanceInformation kScope(QUuid::createUuid(), QUuid::createUuid());

CConditionList TenConditions(const QString& prefix)
{
    CConditionList list;
    list.SetMatch(CConditionList::kAll);
    for (int i = 0; i < 5; ++i)
    {
        auto text = std::make_unique<CTextCondition>();
        text->mText = QStringLiteral("Status: ready for item %1").arg(i);
        text->mOperator = kGenericConditionContains;
        text->mValue = QStringLiteral("READY");
        list.AppendCondition(std::move(text));

        auto variable = std::make_unique<CVariableCondition>();
        variable->mVariable = QStringLiteral("%1Name%2").arg(prefix).arg(i);
        variable->mOperator = i % 2 ? kGenericConditionIs : kGenericConditionStartsWith;
        variable->mValue = i % 2 ? QStringLiteral("value %1").arg(i) : QStringLiteral("VALUE");
        list.AppendCondition(std::move(variable));
    }
    for (int i = 0; i < 5; ++i)
        QVVariables::Set(kScope, QStringLiteral("%1Name%2").arg(prefix).arg(i),
                         QStringLiteral("value %1").arg(i), QVVariables::kFromEngineUnitTest);
    return list;
}

void Evaluate(benchmark::State& state, const QString& prefix)
{
    VariableInstanceInformation::StartFakeInstance(kScope);
    CConditionList list = TenConditions(prefix);
    std::unique_ptr<HBaseExecutionInfo> slot;
    if (list.ConditionResult(slot) != ConditionTestResult::kTrue)
        state.SkipWithError("the list is not true");
    for (auto _ : state)
        benchmark::DoNotOptimize(list.ConditionResult(slot));
    VariableInstanceInformation::FinishFakeInstance();
}

void BM_TenConditionsLocalVariables(benchmark::State& state)
{
    Evaluate(state, QStringLiteral("Local"));
}
BENCHMARK(BM_TenConditionsLocalVariables);

void BM_TenConditionsGlobalVariables(benchmark::State& state)
{
    Evaluate(state, QStringLiteral("Bench"));
}
BENCHMARK(BM_TenConditionsGlobalVariables);
} // namespace

int main(int argc, char** argv)
{
    const QVBenchmarkDataFolder folder(QStringLiteral("quavrel-bench-conditions"));
    Platform::TuneAllocator();
    Platform::RecordMainThread();
    QCoreApplication app(argc, argv);
    InstallQuavrelHooks();
    QVVariables::Start();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QVVariables::Finish();
    return 0;
}
