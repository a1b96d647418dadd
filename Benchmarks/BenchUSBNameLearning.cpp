// A USB device name learned by the trigger pane: QV_USBDeviceChange sent on the session bus from a
// connection of its own, as the engine sends it, until the pane's focused name field is painted
// with the name. Beside a bare peer in the same run and process: a QtDBus receiver of the same
// signal (under a member of its own) that reads the same payload (the suite's binary property
// list) and sets a QLineEdit, painted likewise. Rounds alternate the two.
//   Benchmarks/BenchUSBNameLearning   (offscreen platform, under dbus-run-session)
// Counters: ours_median_ms, peer_median_ms, ratio (ours / peer's); ours_until_set_ms and
// peer_until_set_ms stop before painting.
#include "BenchEditorMain.h"
#include "BenchMacrosWindowWorld.h"
#include "BenchSupport.h"
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include "HIFramework/QVViewExtensions.h"
#include "HIFramework/QVWindow.h"
#include "Triggers/TUSBDeviceTrigger.h"
#include "TriggerEditors/TNamedThingTriggerEditor.h"
#include "TriggerEditors/TriggerEditorRegistry.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kBusPath = QStringLiteral("/com/tollmere/quavrel/notification");
const QString kBusInterface = QStringLiteral("com.tollmere.quavrel.notification");
const QString kDeviceChange = QStringLiteral("QV_USBDeviceChange");
// The peer's signal: the same payload under a member the pane does not observe.
const QString kBareDeviceChange = QStringLiteral("QV_USBDeviceChangeBare");

class BenchRow : public TriggerEditorRow
{
public:
    void triggerEditorSave(TriggerEditorProtocol*) override {}
    MMacro* triggerEditorMacro(TriggerEditorProtocol*) override { return nullptr; }
    MMacroGroup* triggerEditorMacroGroup(TriggerEditorProtocol*) override { return nullptr; }
};

// The bare peer's receiver: the signal's payload read and its name put into the line edit.
class BarePeer : public QObject
{
    Q_OBJECT
public:
    explicit BarePeer(QLineEdit* edit) : mEdit(edit)
    {
        QDBusConnection::sessionBus().connect(QString(), kBusPath, kBusInterface, kBareDeviceChange, this,
                                              SLOT(received(QByteArray)));
    }
public slots:
    void received(const QByteArray& payload)
    {
        const QVResult<QVariant> read = PlistFromData(payload);
        if (read)
            mEdit->setText(read->toMap().value(QStringLiteral("Name")).toString());
    }

private:
    QLineEdit* mEdit;
};

// The device monitor's notice, sent as another program sends it: from a connection of its own,
// so that it comes through the bus.
void SendFromOutside(QDBusConnection& sender, const QString& member, const QString& name)
{
    const QVResult<QByteArray> payload =
        PlistToData(QVariant(QVariantMap{{QStringLiteral("Name"), name}, {QStringLiteral("Attached"), true}}),
                    PlistFormat::Binary);
    QDBusMessage signal = QDBusMessage::createSignal(kBusPath, kBusInterface, member);
    signal << (payload ? *payload : QByteArray());
    sender.send(signal);
}

template <typename Shown>
bool WaitFor(Shown shown)
{
    for (int i = 0; i < 100000 && !shown(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return shown();
}

void LearnAUSBNameUntilPainted(benchmark::State& state)
{
    InstallMacrosWindowWorld();
    TriggerEditorRegistry::InstallTriggerEditors();
    if (!QDBusConnection::sessionBus().isConnected())
    {
        state.SkipWithError("no session bus");
        return;
    }
    std::unique_ptr<TUSBDeviceTriggerEditor> pane = TUSBDeviceTriggerEditor::New();
    if (!pane)
    {
        state.SkipWithError("the pane did not build");
        return;
    }
    BenchRow row;
    TUSBDeviceTrigger trigger;
    QVWindow window(QRectF(0, 0, 600, 60));
    window.contentView()->addSubview(pane->view());
    pane->SetupWithController(&row);
    pane->setTrigger(trigger);
    window.makeKeyAndOrderFront(nullptr);
    qvr::qvr_makeFirstResponder(pane->nameTextField());
    if (!WaitFor([&] { return QGuiApplication::applicationState() == Qt::ApplicationActive &&
                              qvr::isOrOwnsFirstResponder(pane->nameTextField()); }))
    {
        state.SkipWithError("the pane's window never became key");
        return;
    }

    QWidget peerWindow;
    auto* edit = new QLineEdit(&peerWindow);
    (new QVBoxLayout(&peerWindow))->addWidget(edit);
    peerWindow.resize(600, 60);
    BarePeer peer(edit);
    QDBusConnection sender = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("BenchUSBSender"));
    QImage canvas(600, 60, QImage::Format_ARGB32_Premultiplied);

    std::vector<double> ours;
    std::vector<double> bare;
    // Until the field holds the name, before painting: the bus and the pane's own work.
    std::vector<double> learns;
    std::vector<double> peerSets;
    int round = 0;
    for (auto _ : state)
    {
        const QString name = QStringLiteral("Device %1").arg(++round);
        QElapsedTimer timer;
        timer.start();
        SendFromOutside(sender, kDeviceChange, name);
        const bool learned = WaitFor([&] { return pane->nameTextField()->stringValue() == name; });
        learns.push_back(double(timer.nsecsElapsed()) / 1e6);
        window.render(&canvas);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000);
        ours.push_back(ms);
        if (!learned)
        {
            state.SkipWithError("the pane never learned the name");
            return;
        }

        // The peer, through the same bus with the same payload.
        timer.restart();
        SendFromOutside(sender, kBareDeviceChange, name);
        const bool set = WaitFor([&] { return edit->text() == name; });
        peerSets.push_back(double(timer.nsecsElapsed()) / 1e6);
        peerWindow.render(&canvas);
        bare.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (!set)
        {
            state.SkipWithError("the peer never received the signal");
            return;
        }
    }
    pane->entryWasRemoved();
    const double oursMedian = Median(ours);
    const double peerMedian = Median(bare);
    state.counters["ours_median_ms"] = oursMedian;
    state.counters["peer_median_ms"] = peerMedian;
    state.counters["ours_until_set_ms"] = Median(learns);
    state.counters["peer_until_set_ms"] = Median(peerSets);
    state.counters["ratio"] = peerMedian > 0 ? oursMedian / peerMedian : 0;
}
BENCHMARK(LearnAUSBNameUntilPainted)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(200);
} // namespace

int main(int argc, char** argv)
{
    return QVOffscreenEditorBenchmarkMain(argc, argv);
}

#include "BenchUSBNameLearning.moc"
