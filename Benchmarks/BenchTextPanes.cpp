// One keystroke in the search field of a Search and Replace pane whose source is a variable of
// 100 KiB, until the preview below shows the new result painted: the pane built from its layout
// over the action, the key sent to the field, the pattern replaced through the whole text and
// the preview drawn. Beside a bare Qt program (Peers/BareSearchReplace.cpp, a process of its own
// in the same run) that replaces with QRegularExpression on its line edit's textChanged into a
// label and paints it.
//   Benchmarks/BenchTextPanes   (offscreen platform)
// Counters: ours_median_ms, peer_median_ms, ratio (ours / peer's).
#include "BenchEditorMain.h"
#include "BenchSupport.h"
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QWindow>

#include "ActionEditors/ActionEditorRegistry.h"
#include "ActionEditors/Text/ASearchReplaceEditor.h"
#include "Actions/Text/ASearchReplace.h"
#include "Defines/QVVariables.h"
#include "EditorFields/EditorFieldClasses.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVWindow.h"

namespace
{
class BenchTextPaneOwner : public ActionEditorPaneOwner
{
public:
    HBaseAction* safeMacroAction() const override { return action.get(); }
    bool isTemporaryMacroActionForImage() const override { return false; }
    void madeChange(const QString&) override {}
    void setWarning(const std::optional<QString>&) override {}
    void updatePressHoldWarning(int) override {}
    void updatePressHoldBooleanWarning(bool) override {}
    std::unique_ptr<HBaseAction> action;
};

// 100 KiB of words, with a cat now and then.
QString BenchTextPanesDocument()
{
    QString text;
    for (int i = 0; text.size() < 100 * 1024; ++i)
        text += i % 7 == 0 ? QStringLiteral("the cat sat on the mat ") : QStringLiteral("a dog ran in the park ");
    return text.left(100 * 1024);
}

void SendKey(QWidget* to, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(to, &release);
}

void KeystrokeInTheSearchFieldUntilThePreviewIsPainted(benchmark::State& state)
{
    QVLayoutLoader::InstallToolkitClasses();
    EditorFields::InstallClasses();
    ActionEditorRegistry::InstallActionEditors();
    QVVariables::Start();
    const QString document = BenchTextPanesDocument();
    bool stored = false;
    QVVariables::Set(VariableInstanceInformation(), QStringLiteral("Doc"), document, QVVariables::kFromEngineUnitTest,
                     [&](bool done) { stored = done; });
    for (int i = 0; i < 5000 && !stored; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

    BenchTextPaneOwner owner;
    owner.action = HBaseAction::CreateActionOfType(HActionType::SearchReplace);
    auto& action = static_cast<ASearchReplace&>(*owner.action);
    ActionTextSource source(ActionTextSourceType::kVariable);
    source.SetVariable(QStringLiteral("Doc"));
    action.Source() = source;
    action.Destination() = ActionTextDestination(ActionTextSourceType::kSource);
    action.SetSearchType(kSearchReplaceCaseSensitiveRegEx);
    action.SetSearch(QStringLiteral("ca"));
    action.SetReplace(QStringLiteral("dog"));
    auto pane = ActionEditorRegistry::Create(QStringLiteral("ASearchReplaceEditor"));
    pane->setOwner(&owner);
    if (!qvr::qvr_cachedNibNamed(*pane->detailNibName(), pane.get()) || !pane->actionDetailView())
    {
        state.SkipWithError("the pane did not build");
        return;
    }
    QVView* detail = pane->actionDetailView();
    QVWindow window(QRectF(0, 0, detail->frame().width(), detail->frame().height()));
    window.contentView()->addSubview(detail);
    window.show();
    pane->initializeDetailView();
    for (int i = 0; i < 1000 && !(window.windowHandle() && window.windowHandle()->isExposed()); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    auto* search = pane->property("search").value<QVTextField*>();
    auto& editor = static_cast<ASearchReplaceEditor&>(*pane);
    if (!search || !editor.display())
    {
        state.SkipWithError("the pane has no search field or preview");
        return;
    }
    QLineEdit* edit = search->lineEdit();
    edit->setFocus();
    edit->end(false);
    QImage canvas(int(detail->width()), int(detail->height()), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    bool typeT = true;
    for (auto _ : state)
    {
        QElapsedTimer timer;
        timer.start();
        // "ca" and "cat" in turn: a letter typed, then taken back.
        if (typeT)
            SendKey(edit, Qt::Key_T, QStringLiteral("t"));
        else
            SendKey(edit, Qt::Key_Backspace, QString());
        typeT = !typeT;
        editor.display()->view()->render(&canvas);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000);
        times.push_back(ms);
    }
    // An even count of keys ends on "ca": "the cat" became "the dogt".
    if (!editor.display()->displayText().String().contains(QStringLiteral("the dogt sat")))
        state.SkipWithError("the preview shows no replacement");
    pane.reset();
    const double ours = Median(times);
    const double peer = PeerMedianMsWithFile(QStringLiteral(QV_BARE_SEARCH_REPLACE), QStringLiteral("document.txt"),
                                             document, int(times.size()));
    state.counters["ours_median_ms"] = ours;
    state.counters["peer_median_ms"] = peer;
    state.counters["ratio"] = peer > 0 ? ours / peer : 0;
}
BENCHMARK(KeystrokeInTheSearchFieldUntilThePreviewIsPainted)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(60);
} // namespace

int main(int argc, char** argv)
{
    // The variable store of a folder of the run's own, never the user's.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_STATE_HOME", (home.path() + QStringLiteral("/state")).toUtf8());
    return QVOffscreenEditorBenchmarkMain(argc, argv);
}
