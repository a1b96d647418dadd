#include <gtest/gtest.h>

#include <functional>

#include "LogTestSupport.h"
#include "TestSupport.h"
#include "XCAF/TEventHandler.h"
#include "XCAF/XEventLoopTimer.h"

using TestSupport::ScopedTestClock;

namespace
{
// An event class, kind or parameter code from its four letters, first letter highest.
constexpr uint32_t Code(const char (&letters)[5])
{
    return uint32_t(uint8_t(letters[0])) << 24 | uint32_t(uint8_t(letters[1])) << 16 |
           uint32_t(uint8_t(letters[2])) << 8 | uint32_t(uint8_t(letters[3]));
}

class CountingTimer : public XEventLoopTimer
{
public:
    CountingTimer(double delay, double interval, std::function<void()> extra = {})
        : XEventLoopTimer(delay, interval), mExtra(std::move(extra))
    {
    }
    void HandleTimerEvent() override
    {
        ++count;
        if (mExtra)
            mExtra();
    }
    int count = 0;

private:
    std::function<void()> mExtra;
};
} // namespace

TEST(XEventLoopTimer, ExecutorCadence)
{
    ScopedTestClock clock;
    CountingTimer timer(0.01, 0.001);
    EXPECT_EQ(timer.LeewayNanoseconds(), 20000u);
    clock.Advance(0.0095);
    EXPECT_EQ(timer.count, 0);
    clock.Advance(0.0005);
    EXPECT_EQ(timer.count, 1);
    clock.Advance(0.005);
    EXPECT_EQ(timer.count, 6);
}

TEST(XEventLoopTimer, ForeverDelayWaitsForSetDelayUntilNextFire)
{
    ScopedTestClock clock;
    CountingTimer timer(kForeverTimeInterval, kForeverTimeInterval);
    EXPECT_EQ(timer.LeewayNanoseconds(), 0u);
    clock.Advance(1000);
    EXPECT_EQ(timer.count, 0);
    timer.SetDelayUntilNextFire(0.5);
    clock.Advance(0.5);
    EXPECT_EQ(timer.count, 1);
    clock.Advance(1000);
    EXPECT_EQ(timer.count, 1);
}

TEST(XEventLoopTimer, OneShotAndLeeways)
{
    ScopedTestClock clock;
    CountingTimer once(5, kForeverTimeInterval);
    clock.Advance(4.9);
    EXPECT_EQ(once.count, 0);
    clock.Advance(100);
    EXPECT_EQ(once.count, 1);

    EXPECT_EQ(CountingTimer(1, 100).LeewayNanoseconds(), 1000000000u);
    EXPECT_EQ(CountingTimer(1, 10).LeewayNanoseconds(), 200000000u);
    EXPECT_TRUE(IsForeverTime(-1.0000003));
    EXPECT_FALSE(IsForeverTime(-1.000001));
}

TEST(XEventLoopTimer, ExceptionIsLoggedAndTheTimerGoesOn)
{
    ScopedLogPreferences scope({});
    ScopedTestClock clock;
    CountingTimer timer(0.1, 0.1, [] { QVThrow(QStringLiteral("bad tick")); });
    clock.Advance(0.25);
    EXPECT_EQ(timer.count, 2);
    const QStringList lines = ScopedLogPreferences::Lines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("WARNING: Uncaught Exception in XEventLoopTimerCallback: bad tick, …/")));
}

TEST(XEventLoopTimer, OtherExceptionsAreSwallowed)
{
    ScopedTestClock clock;
    CountingTimer timer(0.1, 0.1, [] { throw 42; });
    clock.Advance(0.35);
    EXPECT_EQ(timer.count, 3);
}

namespace
{
class NoTargetHandler : public TEventHandler
{
};

class HotKeyHandler : public TEventHandler
{
public:
    EventTarget* GetEventTarget() override { return EventTarget::EventDispatcherTarget(); }
    OSStatus HandleEvent(TCarbonEvent& event) override
    {
        uint32_t id = 0;
        event.GetParameter(Code("hkid"), Code("magn"), sizeof id, &id);
        seen.push_back(id);
        return Platform::noErr;
    }
    std::vector<uint32_t> seen;
};
} // namespace

TEST(TEventHandler, MissingTargetAsserts)
{
    ScopedLogPreferences scope({});
    NoTargetHandler handler;
    const EventTypeSpec spec{Code("keyb"), 5};
    EXPECT_NE(handler.RegisterForEvents(1, &spec), Platform::noErr);
    EXPECT_TRUE(ScopedLogPreferences::Lines().value(0).startsWith(QStringLiteral("Assertion Failed: target != nullptr, ")));
}

TEST(TEventHandler, ReceivesRegisteredEventsUntilDestroyed)
{
    const EventTypeSpec spec{Code("keyb"), 5};
    auto event = std::make_shared<Platform::Event>(Code("keyb"), 5);
    uint32_t id = 7;
    event->SetParameter(Code("hkid"), Code("magn"), QByteArray(reinterpret_cast<const char*>(&id), sizeof id));
    {
        HotKeyHandler handler;
        ASSERT_EQ(handler.RegisterForEvents(1, &spec), Platform::noErr);
        EXPECT_EQ(EventTarget::EventDispatcherTarget()->Post(event), Platform::noErr);
        EXPECT_EQ(EventTarget::EventDispatcherTarget()->Post(std::make_shared<Platform::Event>(Code("keyb"), 6)),
                  Platform::eventNotHandledErr);
        EXPECT_EQ(handler.seen, std::vector<uint32_t>{7});
        handler.UnregisterForEvents(1, &spec);
        EXPECT_EQ(EventTarget::EventDispatcherTarget()->Post(event), Platform::eventNotHandledErr);
        handler.RegisterForEvents(1, &spec);
    }
    EXPECT_EQ(EventTarget::EventDispatcherTarget()->Post(event), Platform::eventNotHandledErr);
}
