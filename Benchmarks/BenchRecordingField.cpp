// The hot-key field as a user meets it, in the fields sampler (started as the editor is) on a
// private X server with openbox:
//  - focus to grab: an XTest click on the field, until another client's xcb_grab_keyboard
//    answers AlreadyGrabbed (the field then holds the keyboard). The probe grabs and lets go at
//    once while the field's grab is not there yet, so it is asked at most every millisecond.
//  - key to text: an XTest key press and release while the field records, until the sampler
//    says the field's new text. The peer is a bare Qt Widgets program (Peers/BareGrabLabel.cpp)
//    that takes a keyboard grab when told, sets a QLabel on the next key press, says so the same
//    way and lets the grab go; its time runs from the same XTest key to its line.
// The two alternate, one key each per iteration, so that both meet the same load; both programs
// are started beforehand (starting is not measured), and the first key of each is not counted.
// Run under a session bus of its own: dbus-run-session -- Benchmarks/BenchRecordingField
// Time: ours, key to text (mean). Counters: ours_median_ms, peer_median_ms, ratio (of the
// medians), focus_to_grab_median_ms, focus_to_grab_max_ms.
#include <chrono>
#include <thread>

#include <QProcess>
#include <QRegularExpression>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include "BenchSupport.h"
#include "BenchXServer.h"
#include "QVBuiltPaths.h"

namespace
{
QString gDisplay;
using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Another X client: posts keys and clicks through XTest and probes the keyboard grab.
class OtherClient
{
public:
    explicit OtherClient(const QString& display)
    {
        mConnection = xcb_connect(display.toUtf8().constData(), nullptr);
        if (xcb_connection_has_error(mConnection))
            return;
        mRoot = xcb_setup_roots_iterator(xcb_get_setup(mConnection)).data->root;
    }
    ~OtherClient() { xcb_disconnect(mConnection); }
    bool Ok() const { return mRoot != 0; }

    void Key(uint8_t keycode)
    {
        xcb_test_fake_input(mConnection, XCB_KEY_PRESS, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(mConnection, XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(mConnection);
    }
    void Click(int x, int y)
    {
        xcb_test_fake_input(mConnection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, mRoot, int16_t(x), int16_t(y), 0);
        xcb_test_fake_input(mConnection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(mConnection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(mConnection);
    }
    // Whether another client holds the keyboard now.
    bool KeyboardHeldByAnother()
    {
        xcb_grab_keyboard_reply_t* reply = xcb_grab_keyboard_reply(
            mConnection,
            xcb_grab_keyboard(mConnection, 0, mRoot, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
            nullptr);
        const bool held = reply && reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
        if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS)
        {
            xcb_ungrab_keyboard(mConnection, XCB_CURRENT_TIME);
            xcb_flush(mConnection);
        }
        free(reply);
        return held;
    }

private:
    xcb_connection_t* mConnection = nullptr;
    xcb_window_t mRoot = 0;
};

// A program on the private server whose standard output is read line by line.
class Program
{
public:
    ~Program()
    {
        mProcess.kill();
        mProcess.waitForFinished(5000);
    }
    void Write(const QByteArray& line) { mProcess.write(line); }
    bool Start(const QString& path, const QStringList& arguments, const QString& ready)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.insert(QStringLiteral("DISPLAY"), gDisplay);
        mProcess.setProcessEnvironment(environment);
        mProcess.setProcessChannelMode(QProcess::SeparateChannels);
        mProcess.start(path, arguments);
        return mProcess.waitForStarted(10000) && WaitForLine(ready, 40000);
    }
    // Reads until a line equal to `line` has come (lines before it are dropped).
    bool WaitForLine(const QString& line, int milliseconds = 5000)
    {
        const Clock::time_point start = Clock::now();
        while (MillisecondsSince(start) < milliseconds)
        {
            while (mProcess.canReadLine())
                if (QString::fromUtf8(mProcess.readLine()).trimmed() == line)
                    return true;
            mProcess.waitForReadyRead(10);
        }
        return false;
    }

private:
    QProcess mProcess;
};

// The middle of the sampler's hot-key field on the screen: its window's client area as xwininfo
// reports it, and the field's place in the layout (x 20, width 300; 50 up from the bottom of a
// 400-point window, 26 high).
std::optional<QPoint> HotKeyFieldCentre()
{
    QProcess info;
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-display"), gDisplay, QStringLiteral("-name"),
                                            QStringLiteral("Fields Sampler")});
    if (!info.waitForFinished(10000))
        return std::nullopt;
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    const auto x = QRegularExpression(QStringLiteral("Absolute upper-left X:\\s+(-?\\d+)")).match(text);
    const auto y = QRegularExpression(QStringLiteral("Absolute upper-left Y:\\s+(-?\\d+)")).match(text);
    if (!x.hasMatch() || !y.hasMatch())
        return std::nullopt;
    return QPoint(x.captured(1).toInt() + 20 + 150, y.captured(1).toInt() + 400 - 50 - 13);
}

// X key codes of A, S, D, F and their names as both programs show them.
constexpr uint8_t kKeys[] = {38, 39, 40, 41};
const char* const kNames[] = {"A", "S", "D", "F"};

void KeyToFieldTextBesideBareGrabbedLabel(benchmark::State& state)
{
    OtherClient client(gDisplay);
    if (!client.Ok())
    {
        state.SkipWithError("no X connection");
        return;
    }
    Program bare;
    if (!bare.Start(QString::fromUtf8(QV_BARE_GRAB_LABEL), {}, QStringLiteral("started")))
    {
        state.SkipWithError("the bare peer did not start");
        return;
    }
    std::vector<double> peer;
    Program sampler;
    if (!sampler.Start(QString::fromUtf8(QV_FIELDS_SAMPLER), {QStringLiteral("--desktop=x11")},
                       QStringLiteral("sampler ready")))
    {
        state.SkipWithError("the sampler did not start");
        return;
    }
    const std::optional<QPoint> field = HotKeyFieldCentre();
    if (!field)
    {
        state.SkipWithError("the sampler's window was not found");
        return;
    }
    std::vector<double> ours;
    std::vector<double> grabs;
    int i = 0;
    for (auto _ : state)
    {
        // The peer's key: its grab first, then the key until its line.
        bare.Write("grab\n");
        if (!bare.WaitForLine(QStringLiteral("ready")))
        {
            state.SkipWithError("the bare peer did not take the keyboard");
            return;
        }
        const Clock::time_point peerStart = Clock::now();
        client.Key(kKeys[i % 4]);
        if (!bare.WaitForLine(QStringLiteral("label ") + QLatin1String(kNames[i % 4])))
        {
            state.SkipWithError("the bare peer did not show the key");
            return;
        }
        const double peerKey = MillisecondsSince(peerStart);
        while (client.KeyboardHeldByAnother())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));

        // Focus: until the field holds the keyboard.
        const Clock::time_point clicked = Clock::now();
        client.Click(field->x(), field->y());
        while (!client.KeyboardHeldByAnother())
        {
            if (MillisecondsSince(clicked) > 5000)
            {
                state.SkipWithError("the field did not take the keyboard");
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const double grab = MillisecondsSince(clicked);
        // The key, until the sampler says the field shows it.
        const Clock::time_point start = Clock::now();
        client.Key(kKeys[i % 4]);
        if (!sampler.WaitForLine(QStringLiteral("change hotKeyField ") + QLatin1String(kNames[i % 4])))
        {
            state.SkipWithError("the field did not show the key");
            return;
        }
        const double key = MillisecondsSince(start);
        state.SetIterationTime(key / 1000);
        if (i > 0)
        {
            ours.push_back(key);
            peer.push_back(peerKey);
            grabs.push_back(grab);
        }
        ++i;
        // One key ends the recording; the keyboard is free again before the next click.
        while (client.KeyboardHeldByAnother())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ReportMedians(state, ours, peer);
    state.counters["focus_to_grab_median_ms"] = Median(grabs);
    state.counters["focus_to_grab_max_ms"] = grabs.empty() ? 0 : *std::max_element(grabs.begin(), grabs.end());
}
BENCHMARK(KeyToFieldTextBesideBareGrabbedLabel)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);
} // namespace

int main(int argc, char** argv)
{
    QVBenchmarkHome home;
    return QVBenchmarkMainOnPrivateXServer(argc, argv, gDisplay, true);
}
