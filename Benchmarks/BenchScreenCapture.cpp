// Screen Capture of the whole 1920×1080 screen of a private Xvfb, from DoAction until the
// CLIPBOARD is ours (another client owned it before each run), beside a bare MIT-SHM capture of
// the same screen. The TIFF flavour that the clipboard's data set is made of, and its MD5 digest
// (the identity the clipboard history keeps), are made only when something needs them (a paste,
// the history's file, a digest); what they cost then is measured apart.
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QUuid>

#include "Actions/InterfaceControl/AScreenCapture.h"
#include "BenchSupport.h"
#include "BenchXServer.h"
#include "Defines/VariableInstanceInformation.h"
#include "MFramework/XClipboardDataSet.h"
#include "MFramework/XClipboardHistory.h"
#include "Platform/Pasteboard.h"
#include "Platform/X11/X11Capture.h"
#include "Platform/X11/X11Desktop.h"
#include "Platform/X11/X11Pasteboard.h"

namespace
{

QString gDisplay;
xcb_connection_t* gOther = nullptr;
xcb_window_t gOtherWindow = 0;
xcb_atom_t gClipboard = 0;

// The running macro's scope, as the executor gives it (a capture evaluates its area's tokens in it).
void Scope()
{
    static const VariableInstanceInformation scope(QUuid::createUuid(), QUuid::createUuid());
    VariableInstanceInformation::StartFakeInstance(scope);
}

HScreenArea WholeScreen()
{
    HScreenArea area;
    area.LoadFromPropertyList(QVariantMap{{"ScreenAreaType", "ScreenAll"}});
    return area;
}

xcb_window_t ClipboardOwner()
{
    auto* reply = xcb_get_selection_owner_reply(gOther, xcb_get_selection_owner(gOther, gClipboard), nullptr);
    const xcb_window_t owner = reply ? reply->owner : 0;
    std::free(reply);
    return owner;
}

// Another client takes the CLIPBOARD, and our pasteboard has heard of it.
void OtherClientTakesTheClipboard()
{
    const qint64 before = Platform::XPasteboard::Current().ChangeCount();
    xcb_set_selection_owner(gOther, gOtherWindow, gClipboard, XCB_CURRENT_TIME);
    xcb_flush(gOther);
    while (ClipboardOwner() != gOtherWindow || Platform::XPasteboard::Current().ChangeCount() == before)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void BareSharedMemoryCapture(benchmark::State& state)
{
    Platform::X11Capture capture(gDisplay);
    if (!capture.UsesSharedMemory())
        return state.SkipWithError("MIT-SHM is not usable here");
    for (auto _ : state)
    {
        auto bitmap = capture.CaptureScreen(QRect(0, 0, 1920, 1080));
        if (!bitmap || bitmap->width != 1920)
            return state.SkipWithError("capture failed");
        benchmark::DoNotOptimize(bitmap->bgra.constData());
    }
}
BENCHMARK(BareSharedMemoryCapture)->Unit(benchmark::kMillisecond)->UseRealTime();

void ScreenCaptureAction(benchmark::State& state)
{
    AScreenCapture action;
    action.SetScreenArea(WholeScreen());
    for (auto _ : state)
    {
        state.PauseTiming();
        OtherClientTakesTheClipboard();
        Scope();
        state.ResumeTiming();
        action.DoAction();
        while (ClipboardOwner() == gOtherWindow)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}
BENCHMARK(ScreenCaptureAction)->Unit(benchmark::kMillisecond)->UseRealTime();

// The action's capture alone: the bare capture plus making the picture a value.
void ActionCaptureOnly(benchmark::State& state)
{
    const HScreenArea area = WholeScreen();
    for (auto _ : state)
    {
        Scope();
        auto image = area.Capture(false, true, nullptr);
        if (!image)
            return state.SkipWithError("capture failed");
        benchmark::DoNotOptimize(image->PixelSize());
    }
}
BENCHMARK(ActionCaptureOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// The TIFF flavour and the digest of one capture, as a paste or the history's file needs them.
void FlavourEncodingAndDigest(benchmark::State& state)
{
    Scope();
    const auto image = WholeScreen().Capture(false, true, nullptr);
    if (!image)
        return state.SkipWithError("capture failed");
    for (auto _ : state)
    {
        auto set = XClipboardDataSet::MakeShared(*image);
        benchmark::DoNotOptimize(set->MD5Digest());
    }
}
BENCHMARK(FlavourEncodingAndDigest)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    Platform::RecordMainThread();
    QCoreApplication app(argc, argv);
    InstallQuavrelHooks();
    gDisplay = TestSupport::PrivateXServer::Display(false);
    if (gDisplay.isEmpty())
    {
        fprintf(stderr, "no private X server: %s\n", qPrintable(TestSupport::PrivateXServer::Problem()));
        return 1;
    }
    auto desktop = Platform::X11Desktop::Open(gDisplay);
    auto pasteboard = Platform::X11Pasteboard::Open(gDisplay);
    if (!desktop || !pasteboard)
    {
        fprintf(stderr, "no X11 desktop or clipboard\n");
        return 1;
    }
    Platform::XDesktop::Install(*desktop);
    Platform::XPasteboard::Install(*pasteboard);

    gOther = xcb_connect(gDisplay.toLocal8Bit().constData(), nullptr);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(gOther)).data;
    gOtherWindow = xcb_generate_id(gOther);
    xcb_create_window(gOther, XCB_COPY_FROM_PARENT, gOtherWindow, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    auto* atom = xcb_intern_atom_reply(gOther, xcb_intern_atom(gOther, 0, 9, "CLIPBOARD"), nullptr);
    gClipboard = atom ? atom->atom : 0;
    std::free(atom);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    xcb_disconnect(gOther);
    Platform::XPasteboard::Install(nullptr);
    Platform::XDesktop::Install(nullptr);
    TestSupport::PrivateXServer::Stop();
    return 0;
}
