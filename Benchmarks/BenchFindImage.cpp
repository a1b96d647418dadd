// Find Image from DoAction until the variable is stored, on the simulated desktop's 1920×1080
// screen, beside the matching service alone (MatchImage::MatchDisplay) looking for the same
// piece in the same area; the action should add little to the search itself.
#include <QCoreApplication>
#include <QUuid>

#include "Actions/InterfaceControl/AFindImage.h"
#include "Actions/Sources/MatchImage.h"
#include "BenchSupport.h"
#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"
#include "Platform/Desktop.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "Utility/Scheduling/ThreadFinished.h"

namespace
{

// A piece across both wraps of the simulated background, so it is found once on the screen.
QVImage Piece()
{
    QByteArray bgra;
    for (int y = 240; y < 280; ++y)
        for (int x = 240; x < 280; ++x)
        {
            const uint32_t argb = Platform::SimulatedDesktop::BackgroundColour(0, x, y);
            bgra.append(char(argb & 0xFF)).append(char((argb >> 8) & 0xFF)).append(char((argb >> 16) & 0xFF));
            bgra.append(char(0xFF));
        }
    return *QVImage::FromBGRA(40, 40, bgra);
}

HScreenArea SearchArea()
{
    HScreenArea area;
    area.LoadFromPropertyList(QVariantMap{{"ScreenAreaType", "Area"},
                                          {"LeftExpression", "0"},
                                          {"TopExpression", "0"},
                                          {"WidthExpression", "500"},
                                          {"HeightExpression", "500"}});
    return area;
}

void Setup()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    Platform::XDesktop::Install(std::make_shared<Platform::SimulatedDesktop>());
    QVVariables::Start();
}

// The running macro's scope, as the executor gives it; the action's search opens and closes a
// scope of its own, which closes this one too.
const VariableInstanceInformation& Scope()
{
    static const VariableInstanceInformation scope(QUuid::createUuid(), QUuid::createUuid());
    VariableInstanceInformation::StartFakeInstance(scope);
    return scope;
}

void MatchDisplayAlone(benchmark::State& state)
{
    Setup();
    const QVImage piece = Piece();
    const HScreenArea area = SearchArea();
    for (auto _ : state)
    {
        Scope();
        QString answer;
        bool done = false;
        MatchImage::MatchDisplay(ThreadFinished::GetNewToken(), area, piece, 15, true,
                                 [&](const std::optional<QString>&, bool, bool, const auto&, const QString& text)
                                 {
                                     answer = text;
                                     done = true;
                                 });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (answer != QStringLiteral("240,240,40,40,0"))
            state.SkipWithError("the piece was not found");
    }
}
BENCHMARK(MatchDisplayAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

void FindImageAction(benchmark::State& state)
{
    Setup();
    AFindImage action;
    ActionImageSource source;
    source.SetImage(Piece());
    action.SetImageSource(source);
    action.SetScreenArea(SearchArea());
    action.SetSelection(AFindImageSelectionType::Best);
    action.SetVariable(QStringLiteral("BenchPlace"));
    for (auto _ : state)
    {
        Scope();
        action.DoAction();
        Scope();
        while (!action.IsActionCompleted())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (QVVariables::GetConcealPassword(Scope(), QStringLiteral("BenchPlace")) !=
        QStringLiteral("240,240,40,40,0"))
        state.SkipWithError("the piece was not found");
}
BENCHMARK(FindImageAction)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return QVBenchmarkMain(argc, argv);
}
