// The running engine program watched while a test attacks it from outside: each probe asks it a
// question over the bus and reads its resident size, keeping the worst of both, so that a test
// can say the main thread kept answering and memory stayed small all along.
#pragma once

#include <algorithm>
#include <functional>

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "Engine/QVEngineBusService.h"
#include "Platform/SessionBus.h"
#include "TestSupport.h"

namespace TestSupport
{
// A method call to the engine's scripting interface.
inline QDBusMessage EngineBusCall(const QString& method, const QVariantMap& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kEngineBusName, kEngineBusPath, kEngineBusInterface, method);
    call << arguments;
    return call;
}

// What the running engine expands `text` to, on its main thread; a text in parentheses when it
// does not answer.
inline QString EngineProcessTokens(const QString& text)
{
    QDBusPendingCall pending = Platform::SessionBus().asyncCall(
        EngineBusCall(QStringLiteral("ProcessTokens"), {{kBusDirectKey, text}}), 20000);
    if (!RunMainLoopUntil([&] { return pending.isFinished(); }, 25))
        return QStringLiteral("(no answer)");
    const QDBusMessage reply = pending.reply();
    if (reply.type() == QDBusMessage::ErrorMessage || reply.arguments().isEmpty())
        return QStringLiteral("(failed: %1)").arg(reply.errorMessage());
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toString();
}

class EngineHealth
{
public:
    // The bounds: a bus call answered within half a second, resident memory under 200 MB.
    static constexpr qint64 kMaximumAnswerMilliseconds = 500;
    static constexpr qint64 kMaximumResidentBytes = 200LL * 1024 * 1024;

    explicit EngineHealth(qint64 pid) : mPid(pid) {}
    explicit EngineHealth(const QProcess& engine) : mPid(engine.processId()) {}

    void Probe()
    {
        Measure([this] {
            const QDBusMessage answer = Platform::SessionBus().call(
                EngineBusCall(QStringLiteral("GetVariable"), {{kBusDirectKey, QStringLiteral("Health Probe")}}),
                QDBus::Block, 20000);
            if (answer.type() == QDBusMessage::ErrorMessage)
                mUnanswered = answer.errorMessage();
        });
    }
    // A question of the test's own that the engine answers on its main thread counts as a probe.
    void Measure(const std::function<void()>& ask)
    {
        QElapsedTimer timer;
        timer.start();
        ask();
        mWorstAnswer = std::max(mWorstAnswer, timer.elapsed());
        mWorstResident = std::max(mWorstResident, ResidentBytes());
        ++mProbes;
    }
    // Runs the loop until `done`, probing all the while.
    bool ProbeUntil(const std::function<bool()>& done, double seconds)
    {
        return RunMainLoopUntil([&] { Probe(); return done(); }, seconds);
    }
    ::testing::AssertionResult Healthy() const
    {
        if (mProbes == 0)
            return ::testing::AssertionFailure() << "never probed";
        if (!mUnanswered.isEmpty())
            return ::testing::AssertionFailure() << "a bus call failed: " << mUnanswered.toStdString();
        if (mWorstAnswer > kMaximumAnswerMilliseconds)
            return ::testing::AssertionFailure() << "a bus call took " << mWorstAnswer << " ms";
        if (mWorstResident > kMaximumResidentBytes)
            return ::testing::AssertionFailure()
                   << "resident memory reached " << mWorstResident / (1024 * 1024) << " MB";
        return ::testing::AssertionSuccess() << mProbes << " probes";
    }

    // Memory alone, where the answers' times are not what a test is about.
    ::testing::AssertionResult StayedSmall() const
    {
        if (mProbes == 0)
            return ::testing::AssertionFailure() << "never probed";
        if (mWorstResident > kMaximumResidentBytes)
            return ::testing::AssertionFailure()
                   << "resident memory reached " << mWorstResident / (1024 * 1024) << " MB";
        return ::testing::AssertionSuccess();
    }

private:
    qint64 ResidentBytes() const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(mPid));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        static const QRegularExpression resident(QStringLiteral("VmRSS:\\s+(\\d+) kB"));
        const QRegularExpressionMatch match = resident.match(QString::fromLatin1(status.read(16 * 1024)));
        return match.hasMatch() ? match.captured(1).toLongLong() * 1024 : -1;
    }

    qint64 mPid;
    int mProbes = 0;
    qint64 mWorstAnswer = 0;
    qint64 mWorstResident = 0;
    QString mUnanswered;
};
} // namespace TestSupport
