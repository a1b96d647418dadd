// Prompt for User Input as a user meets it: the engine program runs on a private X server with
// openbox, a window of another client has the keyboard, and a hot key runs a macro whose one
// action asks for ten variables (text, password, check box, menu, slider, colour, date, time and
// two more text fields). Measured from the key press until another X client sees
// _NET_ACTIVE_WINDOW name the window titled "Quavrel" (mapped, in front, with the keyboard);
// Return then submits it and the other client's window takes the keyboard back, outside the
// measurement.
// The peer is a bare Qt Widgets program (Peers/BarePromptWindow.cpp), started beforehand, which
// on a line over a pipe builds the same ten rows by hand in a window of the prompt's size and
// activates it; measured from the write to the same sight of the window. Both measure showing,
// not starting up. The two alternate, one showing each per iteration, so that both meet the same
// load; the first showing of each is not counted. Run under a session bus of its own:
//   dbus-run-session -- Benchmarks/BenchPromptForUserInput
// Time: ours (mean). Counters: ours_median_ms, peer_median_ms, ratio (of the medians), and the
// prompt's width and height, which the peer's window takes.
#include "BenchSupport.h"

#include "BenchActiveWindow.h"
#include "BenchXServer.h"
#include "PrivateXServer.h"
#include "QVBuiltPaths.h"

namespace
{
QString gDisplay;

QVariantMap Variable(const char* name, const char* defaultValue, const char* type = nullptr)
{
    QVariantMap variable{{QStringLiteral("Variable"), QString::fromUtf8(name)},
                         {QStringLiteral("Default"), QString::fromUtf8(defaultValue)}};
    if (type)
        variable.insert(QStringLiteral("Type"), QString::fromUtf8(type));
    return variable;
}

QVariant PromptMacroFile()
{
    const QVariantList variables{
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
    const QVariantMap prompt{
        {QStringLiteral("MacroActionType"), QStringLiteral("PromptForUserInput")},
        {QStringLiteral("Title"), QStringLiteral("Your details")},
        {QStringLiteral("Prompt"), QStringLiteral("Please enter the details for these variables.")},
        {QStringLiteral("Variables"), variables}};
    return BenchActiveWindow::HotKeyMacroFile(prompt, QStringLiteral("Prompt"), QStringLiteral("Prompts"),
                                              600);
}

void HotKeyToFocusedPromptBesideBareQtWindow(benchmark::State& state)
{
    BenchActiveWindow::HotKeyWindowBesideSizedPeer(state, gDisplay, PromptMacroFile(),
                                                   QString::fromUtf8(QV_BARE_PROMPT_WINDOW), "prompt");
}
BENCHMARK(HotKeyToFocusedPromptBesideBareQtWindow)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(40);

} // namespace

int main(int argc, char** argv)
{
    QVBenchmarkHome home;
    return QVBenchmarkMainOnPrivateXServer(argc, argv, gDisplay, true);
}
