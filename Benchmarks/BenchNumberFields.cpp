// A pane of 40 number fields (10 rectangles of four) loading stored calculations, so every group
// widens and stacks without animation, and one keystroke in a widened field re-evaluating and
// recolouring it. The peer is a bare Qt program (Peers/BareNumberFields.cpp) that lays out 40
// QLineEdits and evaluates the same calculations with muParser, in a process of its own in the
// same run.
//   Benchmarks/BenchNumberFields   (both use the offscreen platform)
// Counters: ours_median_ms, peer_median_ms, ratio (ours / peer's) for the load;
// values_only_ms (the stored values set into a built pane, widening included);
// keystroke_median_ms and peer_keystroke_ms for the keystroke.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>

#include "BenchEditorMain.h"

#include "EditorFields/ActionOnChangeTextField.h"
#include "EditorFields/Numbers/NumberExpressionStepperController.h"
#include "EditorFields/Numbers/NumberExpressionStepperExpansionController4.h"
#include "Engine/QVInstallHooks.h"
#include "HIFramework/FlippedView.h"
#include "HIFramework/QVSlider.h"
#include "HIFramework/QVTextField.h"
#include "Platform/Platform.h"

namespace
{
class NullOwner : public NumberExpressionStepperProtocol
{
public:
    int changes = 0;
    void numberExpressionStepperValueChangedTo(NumberExpressionStepperController*, const QString&) override
    {
        ++changes;
    }
};

QString Expression(int index)
{
    return QStringLiteral("%1*3+7").arg(index);
}

struct Pane
{
    explicit Pane(NullOwner* owner)
    {
        view = std::make_unique<FlippedView>(QRectF(0, 0, 400, 10 * 40 + 40));
        for (int f = 0; f < 40; ++f)
        {
            const double x = 10 + (f % 4 / 2) * 180 + (f % 2) * 85;
            const double y = 10 + 40 * (f / 4);
            auto* prefix = new QVTextField(QRectF(x, y, 14, 24));
            auto* field = new ActionOnChangeTextField(QRectF(x + 16, y, 40, 24));
            auto* stepper = new QVSlider(QRectF(x + 58, y, 12, 24));
            stepper->setMinValue(0);
            stepper->setMaxValue(10000);
            for (QVView* part : {static_cast<QVView*>(prefix), static_cast<QVView*>(field),
                                 static_cast<QVView*>(stepper)})
                view->addSubview(part);
            numbers.push_back(std::make_unique<NumberExpressionStepperController>(owner, field, stepper, prefix));
            fields.push_back(field);
        }
        for (int g = 0; g < 10; ++g)
        {
            groups.push_back(std::make_unique<NumberExpressionStepperExpansionController4>(
                numbers[4 * g].get(), numbers[4 * g + 1].get(), numbers[4 * g + 2].get(), numbers[4 * g + 3].get()));
            for (int f = 0; f < 4; ++f)
                numbers[4 * g + f]->setExpansionController(groups.back().get());
        }
    }
    void Load()
    {
        for (int f = 0; f < 40; ++f)
            numbers[f]->setNumberValue(Expression(f));
    }

    std::unique_ptr<FlippedView> view;
    std::vector<std::unique_ptr<NumberExpressionStepperController>> numbers;
    std::vector<std::unique_ptr<NumberExpressionStepperExpansionController4>> groups;
    std::vector<ActionOnChangeTextField*> fields;
};

double Median(std::vector<double> values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

void FortyNumberFieldsLoadingCalculations(benchmark::State& state)
{
    NullOwner owner;
    {
        Pane warm(&owner);
        warm.Load();
    }
    std::vector<double> loads;
    std::vector<double> keystrokes;
    std::vector<double> settings;
    for (auto _ : state)
    {
        QElapsedTimer timer;
        timer.start();
        Pane pane(&owner);
        const double built = double(timer.nsecsElapsed()) / 1e6;
        pane.Load();
        settings.push_back(double(timer.nsecsElapsed()) / 1e6 - built);
        const double load = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(load / 1000);
        loads.push_back(load);
        ActionOnChangeTextField* field = pane.fields[17];
        timer.restart();
        field->lineEdit()->setCursorPosition(int(field->stringValue().size()));
        field->lineEdit()->insert(QStringLiteral("1"));
        pane.numbers[17]->doNumberTextChanged(field);
        keystrokes.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    QProcess peer;
    peer.start(QStringLiteral(QV_BARE_NUMBER_FIELDS),
               {QString::number(loads.size()), QStringLiteral("-platform"), QStringLiteral("offscreen")});
    peer.waitForFinished(120000);
    const QStringList figures = QString::fromUtf8(peer.readAllStandardOutput()).split(u' ');
    const double ours = Median(loads);
    const double peerLoad = figures.size() >= 2 ? figures[0].toDouble() : 0;
    state.counters["ours_median_ms"] = ours;
    state.counters["peer_median_ms"] = peerLoad;
    state.counters["ratio"] = peerLoad > 0 ? ours / peerLoad : 0;
    state.counters["values_only_ms"] = Median(settings);
    state.counters["keystroke_median_ms"] = Median(keystrokes);
    state.counters["peer_keystroke_ms"] = figures.size() >= 2 ? figures[1].toDouble() : 0;
}
BENCHMARK(FortyNumberFieldsLoadingCalculations)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);
} // namespace

int main(int argc, char** argv)
{
    return QVOffscreenEditorBenchmarkMain(argc, argv);
}
