// The test media player (Tests/Fixtures/Media/mpris-player.py, a GLib program) on the test
// process's private bus, for the life of the object: it owns "org.mpris.MediaPlayer2.<name>",
// holds the state it was given, and reports every call it receives, in order.
#pragma once

#include <memory>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include "OutsidePrograms.h"
#include "Platform/SessionBus.h"
#include "TestSupport.h"

class TestMediaPlayer
{
public:
    // One call the player received: its method ("Set" for a property set) and its arguments.
    struct Call
    {
        QString method;
        QJsonArray arguments;
    };

    ~TestMediaPlayer() { Stop(); }

    // Starts the player and waits until it owns its name.
    ::testing::AssertionResult Start(const QString& name, const QJsonObject& state = {})
    {
        mBusName = QStringLiteral("org.mpris.MediaPlayer2.") + name;
        mProcess = std::make_unique<QProcess>();
        mProcess->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(mProcess.get(), &QProcess::readyReadStandardOutput, [this] { Read(); });
        mProcess->start(TestSupport::OutsideProgram("/usr/bin/python3"),
                        {TestSupport::Fixture(QStringLiteral("Media/mpris-player.py")), name,
                         QString::fromUtf8(QJsonDocument(state).toJson(QJsonDocument::Compact))});
        if (!TestSupport::RunMainLoopUntil(
                [this] { return mReady || mProcess->state() == QProcess::NotRunning; }, 20) ||
            !mReady)
            return ::testing::AssertionFailure() << "the test player did not start";
        return ::testing::AssertionSuccess();
    }

    // Closes its input, which ends it, and waits until it has gone and the bus no longer lists
    // its name (the bus drops a name a moment after its owner exits).
    void Stop()
    {
        if (!mProcess)
            return;
        mProcess->closeWriteChannel();
        if (!mProcess->waitForFinished(10000))
            mProcess->kill();
        mProcess->waitForFinished(5000);
        mProcess.reset();
        QDBusConnection bus = Platform::SessionBus();
        EXPECT_TRUE(TestSupport::RunMainLoopUntil(
            [&] { return !bus.interface() || !bus.interface()->isServiceRegistered(mBusName).value(); }, 10))
            << mBusName.toStdString() << " is still on the bus";
    }

    const std::vector<Call>& Calls() const { return mCalls; }
    void ClearCalls() { mCalls.clear(); }
    // Waits until the player has reported at least `count` calls.
    ::testing::AssertionResult WaitForCalls(size_t count, double seconds = 10)
    {
        if (TestSupport::RunMainLoopUntil([&] { return mCalls.size() >= count; }, seconds))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "the player received " << mCalls.size() << " calls, not " << count;
    }
    // The calls as text, "Method(argument, ...)", numbers as JSON writes them.
    QStringList CallTexts() const
    {
        QStringList texts;
        for (const Call& call : mCalls)
        {
            QString arguments =
                QString::fromUtf8(QJsonDocument(call.arguments).toJson(QJsonDocument::Compact));
            texts << call.method + u'(' + arguments.mid(1, arguments.size() - 2) + u')';
        }
        return texts;
    }

private:
    void Read()
    {
        while (mProcess->canReadLine())
        {
            const QByteArray line = mProcess->readLine().trimmed();
            if (line == "ready")
            {
                mReady = true;
                continue;
            }
            const QJsonObject call = QJsonDocument::fromJson(line).object();
            mCalls.push_back({call.value(QStringLiteral("method")).toString(),
                              call.value(QStringLiteral("args")).toArray()});
        }
    }

    std::unique_ptr<QProcess> mProcess;
    QString mBusName;
    bool mReady = false;
    std::vector<Call> mCalls;
};
