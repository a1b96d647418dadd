#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "XCAF/HandleAppLaunchQuitReceiver.h"
#include "XCAF/HandleFrontAppChangedReceiver.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

namespace
{

QVRRunningApplication App(qint64 pid)
{
    Platform::DesktopApplication application;
    application.processIdentifier = pid;
    return QVRRunningApplication(application);
}

struct Recorder : HandleFrontAppChangedReceiver, HandleAppLaunchQuitReceiver
{
    std::vector<QString>* log = nullptr;
    QString name;
    std::unique_ptr<Recorder>* destroyOnChange = nullptr;

    void HandleFrontAppChanged(const QVRRunningApplication& current, const QVRRunningApplication& previous) override
    {
        log->push_back(QStringLiteral("%1 front %2 from %3").arg(name).arg(current.processIdentifier()).arg(previous.processIdentifier()));
        if (destroyOnChange)
            destroyOnChange->reset();
    }
    QString ReceiverClassName() const override { return QStringLiteral("Recorder"); }
    void HandleAppLaunched(const QVRRunningApplication& app) override
    {
        log->push_back(QStringLiteral("%1 launched %2").arg(name).arg(app.processIdentifier()));
    }
    void HandleAppQuit(const QVRRunningApplication& app) override
    {
        log->push_back(QStringLiteral("%1 quit %2").arg(name).arg(app.processIdentifier()));
    }
};

TEST(AppReceivers, ReachEveryLiveReceiverInOrderAndSkipOnesDestroyedMeanwhile)
{
    std::vector<QString> log;
    auto first = std::make_unique<Recorder>();
    auto second = std::make_unique<Recorder>();
    first->log = second->log = &log;
    first->name = QStringLiteral("A");
    second->name = QStringLiteral("B");
    first->destroyOnChange = &second; // A's handler destroys B before B's turn

    HandleFrontAppChangedReceiver::NotifyFrontAppChanged(App(2), App(1));
    HandleAppLaunchQuitReceiver::NotifyAppLaunched(App(3));
    first.reset();
    HandleAppLaunchQuitReceiver::NotifyAppQuit(App(3));

    EXPECT_EQ(log, (std::vector<QString>{QStringLiteral("A front 2 from 1"), QStringLiteral("A launched 3")}));
}

} // namespace
