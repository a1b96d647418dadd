// Building the Prompt for User Input window for ten variables, as the action asks for it: the
// controller made from its layout, the rows copied from the templates and set up by kind, the
// buttons made and laid out, the window fitted and shown (offscreen, so the figure is the
// window's own work and not the X server's). Closing it is not counted. The whole way to the
// screen, beside a bare Qt peer, is BenchPromptForUserInput.
// Time: one build and show (mean).
#include <QApplication>

#include "BenchGuiSupport.h"
#include "HIFramework/QVApplication.h"
#include "HIFramework/QVWindow.h"
#include "Prompts/QVPromptForUserInputController.h"

namespace
{
QVariantMap Variable(const char* name, const char* defaultValue, const char* type = nullptr)
{
    QVariantMap variable{{QStringLiteral("Variable"), QString::fromUtf8(name)},
                         {QStringLiteral("Default"), QString::fromUtf8(defaultValue)}};
    if (type)
        variable.insert(QStringLiteral("Type"), QString::fromUtf8(type));
    return variable;
}

const QVariantList& TenVariables()
{
    static const QVariantList variables{
        Variable("Full Name", "Ada"),
        Variable("Password", "secret"),
        Variable("Subscribe", "1|0"),
        Variable("Size", "Small|Medium|Large"),
        Variable("Volume", "0,7,10,1", "Slider"),
        Variable("Colour", "255,0,0", "Color"),
        Variable("Birthday", "631152000", "Date"),
        Variable("Alarm", "27000", "Time"),
        Variable("City", "London"),
        Variable("Notes", ""),
    };
    return variables;
}

void BuildAndShowTenFields(benchmark::State& state)
{
    const QVariantList buttons{
        QVariantMap{{QStringLiteral("Button"), QStringLiteral("OK")}},
        QVariantMap{{QStringLiteral("Button"), QStringLiteral("Cancel")}, {QStringLiteral("Cancel"), true}}};
    for (auto _ : state)
    {
        QVPromptForUserInputController* controller = QVPromptForUserInputController::newPromptForUserInput();
        if (!controller)
            return state.SkipWithError("the prompt could not be built");
        controller->setTitle(QStringLiteral("Your details"));
        controller->setPrompt(QStringLiteral("Please enter the details for these variables."));
        controller->setVariables(TenVariables());
        controller->setButtons(buttons);
        controller->Show();
        state.PauseTiming();
        QPointer<QVPromptForUserInputController> open = controller;
        controller->Kill();
        for (int turn = 0; turn < 100 && open; ++turn)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        state.ResumeTiming();
    }
    state.counters["fields"] = 10;
}
BENCHMARK(BuildAndShowTenFields)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    Platform::TuneAllocator();
    Platform::RecordMainThread();
    QVBenchmarkHome home;
    return QVRunGuiBenchmarks(argc, argv);
}
