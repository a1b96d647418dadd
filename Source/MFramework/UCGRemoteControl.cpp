#include "MFramework/UCGRemoteControl.h"

#include <algorithm>
#include <bitset>
#include <deque>
#include <list>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "Platform/Clock.h"
#include "Platform/InputEventSink.h"
#include "Platform/Platform.h"
#include "Platform/SystemInfo.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"
#include "Utility/Scheduling/ThreadFinished.h"
#include "MFramework/ApplicationTarget.h"
#include "XCAF/QVRRunningApplication.h"
#include "XCAF/XErrorHandler.h"

const char* const kRemoteControlPressNames[4] = {"PressAndRelease", "PressAndHold", "PressAndRepeat",
                                                 "Release"};

QString RemoteControlPressName(RemoteControlPress press)
{
    return press >= 0 && press < 4 ? QString::fromLatin1(kRemoteControlPressNames[press])
                                   : QString::number(press);
}

namespace
{

using Platform::InputEvent;

constexpr double kStepInterval = 0.001;
constexpr double kRepeatInterval = 1.0 / 60.0;
constexpr int64_t kHotKeyReenableNanoseconds = 200000000;

double Now()
{
    return Platform::Clock::Get().EventTime();
}

Platform::InputEventSink& Sink()
{
    return Platform::InputEventSink::Current();
}

std::function<double(int32_t, const QUuid&)> gDelayHook;
std::function<int64_t(uint32_t, uint32_t)> gDisableHotKeysHook;
std::function<void(int64_t, int64_t)> gReenableHotKeysHook;
std::function<void(const QString&)> gTypedStringZapHook;

struct PressedKey
{
    PressedKeyKind kind;
    int32_t value;
    QUuid group;
    bool repeat;
    uint64_t flags;
    double nextRepeat;
    ApplicationTarget target;
};

class SimulateAction
{
public:
    SimulateAction(const ApplicationTarget& target, UCGRemoteControl::Token token)
        : mToken(token), mTarget(target)
    {
    }
    virtual ~SimulateAction() { ThreadFinished::Finished(mToken); }
    virtual bool IsActionComplete() = 0;
    // Whether it types a run of keystrokes, which the next run of its caller may continue.
    virtual bool IsKeystrokeRun() const { return false; }
    void FinishAfter(double seconds);
    // Types part of a text, which may be a password: its keys stay out of the log.
    void Conceal() { mConcealed = true; }
    bool IsConcealed() const { return mConcealed; }

protected:
    UCGRemoteControl::Token mToken;
    ApplicationTarget mTarget;
    bool mConcealed = false;
};

struct SimulateActionWait
{
    SimulateActionWait(UCGRemoteControl::Token waitingToken, double until) : token(waitingToken), time(until)
    {
    }
    SimulateActionWait(const SimulateActionWait&) = delete;
    SimulateActionWait& operator=(const SimulateActionWait&) = delete;
    ~SimulateActionWait() { ThreadFinished::Finished(token); }

    UCGRemoteControl::Token token;
    double time;
};

// Process-wide state, main thread only.
std::vector<PressedKey> gPressedKeys;
std::multiset<uint16_t> gRepeatingKeyCodes;
std::deque<std::unique_ptr<SimulateAction>> gSimulateActions;
// While a concealed step posts its events.
bool gConcealing = false;
std::list<std::unique_ptr<SimulateActionWait>> gSimulateActionWaits;
bool gAbandonAll = false;

// The timers are re-armed rather than recreated (a timer may not be destroyed from its own
// callback); a timer of a clock that has since been replaced is recreated.
struct HandlerTimer
{
    std::unique_ptr<Platform::ClockTimer> timer;
    std::shared_ptr<Platform::Clock> clock;

    bool IsRunning() const { return timer && timer->IsArmed(); }
    void Start(double interval, std::function<void()> fire) { Start(interval, interval, std::move(fire)); }
    void Start(double first, double interval, std::function<void()> fire)
    {
        if (!timer || clock != Platform::Clock::Current())
        {
            clock = Platform::Clock::Current();
            timer = clock->CreateMainTimer(std::move(fire));
        }
        timer->Arm(first, interval);
    }
    void Stop()
    {
        if (timer)
            timer->Disarm();
    }
};
HandlerTimer gExecuteActionHandler;
HandlerTimer gRepeatKeyPressHandler;

void ProcessAction();
void RepeatKeys();

// When the step that ProcessAction is running began, else negative: a step's delay runs from
// there, so keys are paced from key to key rather than from the end of the work between them.
double gStepBegan = -1;

void SimulateAction::FinishAfter(double seconds)
{
    const double from = gStepBegan >= 0 ? gStepBegan : Now();
    gSimulateActionWaits.push_back(std::make_unique<SimulateActionWait>(mToken, from + seconds));
    mToken = 0;
}

// Inside ProcessAction: a step queued from there waits for the next pass.
bool gProcessingAction = false;

// The stepping timer fires a millisecond after a pass while steps wait, and when the first wait
// ends while only waits remain: a keystroke's delay ends at its own time, not at the tick after.
void ScheduleProcessAction()
{
    if (gSimulateActions.empty() && gSimulateActionWaits.empty())
    {
        gExecuteActionHandler.Stop();
        return;
    }
    double delay = kStepInterval;
    if (gSimulateActions.empty())
    {
        double first = gSimulateActionWaits.front()->time;
        for (const auto& wait : gSimulateActionWaits)
            first = std::min(first, wait->time);
        // Never less than half the timer's millisecond, which would round to an immediate wake-up
        // that finds the wait not quite over.
        delay = std::max(first - Now(), kStepInterval / 2);
    }
    gExecuteActionHandler.Start(delay, kStepInterval, [] { ProcessAction(); });
}

void PostAction(std::unique_ptr<SimulateAction> action, bool concealed = false)
{
    if (concealed)
        action->Conceal();
    if (gAbandonAll)
        return; // destroyed here: its token finishes at once
    const bool idle = gSimulateActions.empty();
    gSimulateActions.push_back(std::move(action));
    // A step that finds nothing ahead of it runs now: waiting a tick for an idle queue only
    // delays the first key of every text by a millisecond and every later key by another.
    if (idle && !gProcessingAction)
        ProcessAction();
    else if (!gExecuteActionHandler.IsRunning())
        ScheduleProcessAction();
}

// What the last run of keystrokes found when it began, for the run that continues it; anything
// else posted in between ends it.
struct RunContinuation
{
    bool valid = false;
    QUuid group;
    uint64_t previousFlags = 0;
};
RunContinuation gRunContinuation;

void ProcessAction()
{
    struct Processing
    {
        Processing()
        {
            gProcessingAction = true;
            gStepBegan = Now();
        }
        ~Processing()
        {
            gProcessingAction = false;
            gStepBegan = -1;
        }
    } processing;
    bool completed = false;
    gConcealing = !gSimulateActions.empty() && gSimulateActions.front()->IsConcealed();
    const bool stepDone = !gSimulateActions.empty() && gSimulateActions.front()->IsActionComplete();
    gConcealing = false;
    if (stepDone)
    {
        completed = true;
        if (!gSimulateActions.front()->IsKeystrokeRun())
            gRunContinuation.valid = false;
        gSimulateActions.pop_front();
        if (gAbandonAll)
        {
            gSimulateActions.clear();
            gSimulateActionWaits.clear();
        }
    }
    if (!completed && gAbandonAll)
        gSimulateActionWaits.clear();
    const double now = Now();
    // A wait is over when its time has come: the timer is set for that very time.
    gSimulateActionWaits.remove_if([now](const std::unique_ptr<SimulateActionWait>& wait)
                                   { return wait->time <= now; });
    ScheduleProcessAction();
}

qint64 TargetProcess(const ApplicationTarget& target)
{
    if (target.GetKind() == kApplicationTargetSpecific)
        if (const auto running = target.GetCurrentlyTargetedRunningApplication())
            return running->processIdentifier();
    return 0;
}

// While a run of keystrokes is being made, its events gather here and go to the sink together.
struct EventBatch
{
    qint64 process = 0;
    std::vector<InputEvent> events;
};
EventBatch* gBatch = nullptr;

void MyCGEventPost(const ApplicationTarget& target, const InputEvent& event)
{
    const qint64 process = gBatch ? gBatch->process : TargetProcess(target);
    const bool concealed =
        gConcealing && (event.type == InputEvent::KeyDown || event.type == InputEvent::KeyUp);
    const QString description = concealed ? QStringLiteral("key of a typed text") : event.Describe();
    if (process)
        QVLog("MyCGEventPost", "Post to target app %@", description);
    else
        QVLog("MyCGEventPost", "Post normal %@", description);
    if (gBatch)
        gBatch->events.push_back(event);
    else
        Sink().Post(event, process);
}

InputEvent KeyEvent(bool down, uint16_t keyCode, uint64_t flags)
{
    InputEvent event;
    event.type = down ? InputEvent::KeyDown : InputEvent::KeyUp;
    event.keyCode = keyCode;
    event.flags = flags;
    return event;
}

InputEvent MouseEvent(InputEvent::Type type, int button, QPointF point)
{
    InputEvent event;
    event.type = type;
    event.button = button;
    event.point = point;
    event.clickState = 1;
    const QPointF current = Sink().PointerLocation();
    event.delta = QPoint(int(point.x() - current.x()), int(point.y() - current.y()));
    return event;
}

void RecordPressedKey(const ApplicationTarget& target, PressedKeyKind kind, int32_t value, const QUuid& group,
                      bool repeat, uint64_t flags)
{
    std::erase_if(gPressedKeys,
                  [&](const PressedKey& key) { return key.kind == kind && key.value == value; });
    if (group.isNull())
    {
        if (repeat)
            QVAssertFailed("!repeat");
        return;
    }
    const double nextRepeat = repeat ? Now() + Platform::SystemInfo::Current().KeyRepeatDelay() : 0;
    gPressedKeys.push_back({kind, value, group, repeat, flags, nextRepeat, target});
    if (repeat && !gRepeatKeyPressHandler.IsRunning())
        gRepeatKeyPressHandler.Start(kRepeatInterval, [] { RepeatKeys(); });
}

void RecordReleasedKey(const ApplicationTarget& target, PressedKeyKind kind, int32_t value)
{
    std::erase_if(
        gPressedKeys, [&](const PressedKey& key)
        { return key.kind == kind && key.value == value && key.target.StrictCompareWithSame(target) == 0; });
}

bool HasFrontMouseRecord(int* button = nullptr)
{
    for (const PressedKey& key : gPressedKeys)
        if (key.kind == kPressedKeyMouseButton && key.target.GetKind() == kApplicationTargetFront)
        {
            if (button)
                *button = key.value;
            return true;
        }
    return false;
}

void PostModifierKeysModern(const ApplicationTarget& target, uint64_t from, uint64_t to, const QUuid& group)
{
    static constexpr std::pair<uint64_t, uint16_t> kModifiers[] = {
        {kCocoaShift, 56}, {kCocoaControl, 59}, {kCocoaOption, 58}, {kCocoaCommand, 55}};
    uint64_t state = from;
    for (const auto& [flag, keyCode] : kModifiers)
    {
        if ((state & flag) == (to & flag))
            continue;
        const uint64_t before = state;
        if (to & flag)
        {
            state |= flag;
            MyCGEventPost(target, KeyEvent(true, keyCode, state));
            QVLog("SimulateKeystroke", "Post Modifier down %d %llu -> %llu", int(keyCode), before, state);
            RecordPressedKey(target, kPressedKeyKeyCode, keyCode, group, false, 0);
        }
        else
        {
            state &= ~flag;
            MyCGEventPost(target, KeyEvent(false, keyCode, state));
            QVLog("SimulateKeystroke", "Post Modifier up %d %llu -> %llu", int(keyCode), before, state);
            RecordReleasedKey(target, kPressedKeyKeyCode, keyCode);
        }
    }
}

uint64_t PreviousFlags(const ApplicationTarget& target)
{
    return target.IsCurrentlyFrontApp() ? Sink().ModifierFlags() : 0;
}

uint64_t DesiredFlags(uint32_t modifiers)
{
    return Modifiers::CarbonToCGEvent(modifiers, ModifiersWithoutAlpha, ModifiersWithoutExtras);
}

void PostNXKey(const ApplicationTarget& target, uint32_t modifiers, int32_t nxKeyCode, bool down, bool repeat)
{
    QVLog("PostNXKey", "PostNXKey modifiers %08X code %ld down %d repeat %d", modifiers, long(nxKeyCode),
          int(down), int(repeat));
    InputEvent event;
    event.type = InputEvent::SystemDefined;
    event.flags = Modifiers::CarbonToCocoa(modifiers, ModifiersWithoutAlpha, ModifiersWithoutExtras);
    event.data1 = (uint32_t(nxKeyCode) << 16) | (down ? 0x0A00u | (repeat ? 1u : 0u) : 0x0B00u);
    MyCGEventPost(target, event);
}

void ReleaseKeyCode(const PressedKey& record)
{
    QVLog("SimulateKeystroke", "ReleaseKeyCode %d ", int(record.value));
    MyCGEventPost(record.target, KeyEvent(false, uint16_t(record.value), 0));
    RecordReleasedKey(record.target, kPressedKeyKeyCode, record.value);
}

void ReleaseMouse(const ApplicationTarget& target, int button)
{
    QVLog("PostMouse", "ReleaseMouse button %d ", button);
    MyCGEventPost(target, MouseEvent(InputEvent::MouseUp, button, Sink().PointerLocation()));
    RecordReleasedKey(target, kPressedKeyMouseButton, button);
}

void ReleaseRecord(const PressedKey& record)
{
    switch (record.kind)
    {
    case kPressedKeyHardwareKey:
        PostNXKey(record.target, uint32_t(record.flags), record.value, false, false);
        break;
    case kPressedKeyKeyCode:
        ReleaseKeyCode(record);
        break;
    case kPressedKeyMouseButton:
        ReleaseMouse(record.target, record.value);
        break;
    }
}

void RepeatKeys()
{
    const double now = Now();
    bool anyRepeating = false;
    for (PressedKey& key : gPressedKeys)
    {
        if (!key.repeat || key.kind == kPressedKeyMouseButton)
            continue;
        anyRepeating = true;
        if (key.nextRepeat > now)
            continue;
        if (key.kind == kPressedKeyKeyCode)
        {
            QVLog("SimulateKeystroke", "Post repeating keycode %ld", long(key.value));
            InputEvent event = KeyEvent(true, uint16_t(key.value), key.flags);
            event.autoRepeat = true;
            MyCGEventPost(key.target, event);
        }
        else
            PostNXKey(key.target, 0, key.value, true, true);
        key.nextRepeat += Platform::SystemInfo::Current().KeyRepeatInterval();
        if (key.nextRepeat < now)
            key.nextRepeat = now + kRepeatInterval;
    }
    if (!anyRepeating)
        gRepeatKeyPressHandler.Stop();
}

class SimulateKeystrokeAction final : public SimulateAction
{
public:
    SimulateKeystrokeAction(const ApplicationTarget& target, UCGRemoteControl::Token token, bool deadKeyLead,
                            uint32_t modifiers, uint16_t keyCode, RemoteControlPress press, bool releaseAll,
                            const QUuid& group)
        : SimulateAction(target, token), mDeadKeyLead(deadKeyLead), mModifiers(modifiers), mKeyCode(keyCode),
          mPressRelease(press), mReleaseAll(releaseAll), mExecutionGroup(group)
    {
    }

    bool IsActionComplete() override
    {
        if (!IsConcealed())
            QVLog("SimulateKeystroke", "SimulateKeystroke %d with modifiers %08X %@ release all %d",
                  int(mKeyCode), mModifiers, RemoteControlPressName(mPressRelease), int(mReleaseAll));
        if (gTypedStringZapHook)
            gTypedStringZapHook(QStringLiteral("Simulated Keystroke"));
        const int64_t reenableKey = gDisableHotKeysHook ? gDisableHotKeysHook(mModifiers, mKeyCode) : 0;
        Platform::InputEventSink& sink = Sink();

        if (mPressRelease != Release)
        {
            const std::bitset<256> down = sink.KeysDown();
            for (uint16_t k = 0; k < 255; ++k)
            {
                if (!down[k])
                    continue;
                if (k == mKeyCode)
                {
                    MyCGEventPost(mTarget, KeyEvent(false, k, 0));
                    RecordReleasedKey(mTarget, kPressedKeyKeyCode, k);
                }
                else if (mReleaseAll)
                {
                    if (gRepeatingKeyCodes.count(k))
                        continue;
                    const bool frontRecordOfThisKey =
                        std::any_of(gPressedKeys.begin(), gPressedKeys.end(),
                                    [&](const PressedKey& key)
                                    {
                                        return key.kind == kPressedKeyKeyCode && key.value == mKeyCode &&
                                               key.target.GetKind() == kApplicationTargetFront;
                                    });
                    if (frontRecordOfThisKey)
                        continue;
                    MyCGEventPost(mTarget, KeyEvent(false, k, 0));
                    RecordReleasedKey(mTarget, kPressedKeyKeyCode, k);
                }
            }
        }

        const uint64_t previous = PreviousFlags(mTarget);
        const uint64_t desired = DesiredFlags(mModifiers);
        const uint64_t keyFlags =
            Modifiers::CarbonToCGEvent(mModifiers, ModifiersWithoutAlpha, ModifiersWithExtras);
        if (mPressRelease != Release)
        {
            PostModifierKeysModern(mTarget, previous, desired, mExecutionGroup);
            MyCGEventPost(mTarget, KeyEvent(true, mKeyCode, keyFlags));
            RecordPressedKey(mTarget, kPressedKeyKeyCode, mKeyCode, mExecutionGroup,
                             mPressRelease == PressAndRepeat, keyFlags);
        }
        if (mPressRelease == PressAndRelease || mPressRelease == Release)
        {
            MyCGEventPost(mTarget, KeyEvent(false, mKeyCode, keyFlags));
            RecordReleasedKey(mTarget, kPressedKeyKeyCode, mKeyCode);
        }
        if (mPressRelease == PressAndRelease)
            PostModifierKeysModern(mTarget, desired, previous, mExecutionGroup);
        else if (mPressRelease == Release)
            PostModifierKeysModern(mTarget, desired, previous & ~desired, mExecutionGroup);

        if (gReenableHotKeysHook)
            gReenableHotKeysHook(reenableKey, kHotKeyReenableNanoseconds);
        FinishAfter(UCGRemoteControl::KeystrokeDelay(mExecutionGroup, mDeadKeyLead, mModifiers, mKeyCode));
        return true;
    }

private:
    bool mDeadKeyLead;
    uint32_t mModifiers;
    uint16_t mKeyCode;
    RemoteControlPress mPressRelease;
    bool mReleaseAll;
    QUuid mExecutionGroup;
};

class SimulateModifiersAction final : public SimulateAction
{
public:
    SimulateModifiersAction(const ApplicationTarget& target, UCGRemoteControl::Token token,
                            uint32_t modifiers, RemoteControlPress press, const QUuid& group)
        : SimulateAction(target, token), mModifiers(modifiers), mPress(press), mExecutionGroup(group)
    {
    }

    bool IsActionComplete() override
    {
        if (mStep == 0)
        {
            if (gAbandonAll)
                return true;
            QVLog("SimulateKeystroke", "SimulateModifiers %08X %@", mModifiers,
                  RemoteControlPressName(mPress));
            if (mPress == PressAndRepeat)
                QVAssertFailed("inPressRelease != PressAndRepeat");
            mPrevious = PreviousFlags(mTarget);
            mDesired = DesiredFlags(mModifiers);
            if (mPress == Release)
                mStep = 2;
            else
            {
                PostModifierKeysModern(mTarget, mPrevious, mDesired, mExecutionGroup);
                mWaitUntil =
                    Now() + UCGRemoteControl::Delay(UCGRemoteControl::kDelayModifiersKey, mExecutionGroup);
                mStep = 1;
            }
            if (!gAbandonAll)
                return false;
        }
        if (mStep == 1)
        {
            if (!gAbandonAll && Now() <= mWaitUntil)
                return false;
            mStep = 2;
            if (!gAbandonAll)
                return false;
        }
        if (mStep == 2)
        {
            const double delay =
                UCGRemoteControl::Delay(UCGRemoteControl::kDelayModifiersKey, mExecutionGroup);
            if (mPress == Release)
            {
                PostModifierKeysModern(mTarget, mDesired, mPrevious & ~mDesired, mExecutionGroup);
                FinishAfter(delay);
            }
            else if (mPress == PressAndRelease)
            {
                PostModifierKeysModern(mTarget, mDesired, mPrevious, mExecutionGroup);
                FinishAfter(delay);
            }
            mStep = 3;
        }
        return mStep == 3;
    }

private:
    uint32_t mModifiers;
    RemoteControlPress mPress;
    QUuid mExecutionGroup;
    double mWaitUntil = 0;
    int mStep = 0;
    uint64_t mPrevious = 0;
    uint64_t mDesired = 0;
};

class SimulateUnicodeCharacterAction final : public SimulateAction
{
public:
    SimulateUnicodeCharacterAction(const ApplicationTarget& target, UCGRemoteControl::Token token,
                                   char16_t character, const QUuid& group)
        : SimulateAction(target, token), mCharacter(character), mExecutionGroup(group)
    {
    }

    bool IsActionComplete() override
    {
        InputEvent event = KeyEvent(true, 0, 0);
        event.character = mCharacter;
        MyCGEventPost(mTarget, event);
        event.type = InputEvent::KeyUp;
        MyCGEventPost(mTarget, event);
        FinishAfter(UCGRemoteControl::Delay(UCGRemoteControl::kDelayNormalKey, mExecutionGroup));
        return true;
    }

private:
    char16_t mCharacter;
    QUuid mExecutionGroup;
};

class SimulateKeystrokesAction final : public SimulateAction
{
public:
    SimulateKeystrokesAction(const ApplicationTarget& target, UCGRemoteControl::Token token,
                             std::vector<SimulatedKeystroke> keystrokes, const QUuid& group, bool continuing)
        : SimulateAction(target, token), mKeystrokes(std::move(keystrokes)), mExecutionGroup(group),
          mContinuing(continuing)
    {
    }

    bool IsKeystrokeRun() const override { return true; }

    bool IsActionComplete() override
    {
        if (gTypedStringZapHook)
            gTypedStringZapHook(QStringLiteral("Simulated Keystroke"));
        std::bitset<256> keyCodes;
        std::vector<std::pair<uint32_t, uint16_t>> disabled;
        for (const SimulatedKeystroke& keystroke : mKeystrokes)
        {
            if (keystroke.character || keystroke.keyCode > 255 || keyCodes[keystroke.keyCode])
                continue;
            keyCodes[keystroke.keyCode] = true;
            disabled.emplace_back(keystroke.modifiers, keystroke.keyCode);
        }
        // Hot keys are disabled per key code and modifiers; a run repeats few of them.
        std::sort(disabled.begin(), disabled.end());
        disabled.erase(std::unique(disabled.begin(), disabled.end()), disabled.end());
        std::vector<int64_t> reenableKeys;
        if (gDisableHotKeysHook)
            for (const auto& [modifiers, keyCode] : disabled)
                reenableKeys.push_back(gDisableHotKeysHook(modifiers, keyCode));

        EventBatch batch;
        batch.process = TargetProcess(mTarget);
        batch.events.reserve(mKeystrokes.size() * 2 + 8);
        gBatch = &batch;
        // A run that continues the one before it takes what that one found: asking the desktop
        // again would wait for the server to work through all of that run's events first, and
        // leave it idle while this run is made.
        const bool continuing = mContinuing && gRunContinuation.valid && gRunContinuation.group == mExecutionGroup;
        // A key of the run that is held down is let go of first, as each keystroke would.
        if (keyCodes.any() && !continuing)
        {
            const std::bitset<256> down = Sink().KeysDown() & keyCodes;
            for (uint16_t k = 0; k < 255; ++k)
                if (down[k])
                {
                    MyCGEventPost(mTarget, KeyEvent(false, k, 0));
                    RecordReleasedKey(mTarget, kPressedKeyKeyCode, k);
                }
        }
        const uint64_t previous = continuing ? gRunContinuation.previousFlags : PreviousFlags(mTarget);
        gRunContinuation = {true, mExecutionGroup, previous};
        double delay = 0;
        // Modifiers stay down from one keystroke to the next that wants them too, as a typist
        // holds Shift through a capitalised word: every modifier press is events for the server
        // to make and to send to the window and to us, and nothing waits between these keys.
        uint64_t held = previous;
        for (const SimulatedKeystroke& keystroke : mKeystrokes)
        {
            if (keystroke.character)
            {
                PostModifierKeysModern(mTarget, held, previous, mExecutionGroup);
                held = previous;
                InputEvent event = KeyEvent(true, 0, 0);
                event.character = keystroke.character;
                MyCGEventPost(mTarget, event);
                event.type = InputEvent::KeyUp;
                MyCGEventPost(mTarget, event);
                delay += UCGRemoteControl::Delay(UCGRemoteControl::kDelayNormalKey, mExecutionGroup);
                continue;
            }
            if (!IsConcealed())
                QVLog("SimulateKeystroke", "SimulateKeystroke %d with modifiers %08X %@ release all %d",
                      int(keystroke.keyCode), keystroke.modifiers, RemoteControlPressName(PressAndRelease), 0);
            const uint64_t desired = DesiredFlags(keystroke.modifiers);
            const uint64_t keyFlags =
                Modifiers::CarbonToCGEvent(keystroke.modifiers, ModifiersWithoutAlpha, ModifiersWithExtras);
            PostModifierKeysModern(mTarget, held, desired, mExecutionGroup);
            held = desired;
            MyCGEventPost(mTarget, KeyEvent(true, keystroke.keyCode, keyFlags));
            MyCGEventPost(mTarget, KeyEvent(false, keystroke.keyCode, keyFlags));
            // Recording the press and then its release leaves no record of the key, whoever held it.
            if (!gPressedKeys.empty())
                std::erase_if(gPressedKeys, [&](const PressedKey& key)
                              { return key.kind == kPressedKeyKeyCode && key.value == keystroke.keyCode; });
            delay += UCGRemoteControl::KeystrokeDelay(mExecutionGroup, false, keystroke.modifiers, keystroke.keyCode);
        }
        PostModifierKeysModern(mTarget, held, previous, mExecutionGroup);
        gBatch = nullptr;
        Sink().PostAll(batch.events, batch.process);

        if (gReenableHotKeysHook)
            for (int64_t key : reenableKeys)
                gReenableHotKeysHook(key, kHotKeyReenableNanoseconds);
        // Without a delay the token finishes as the step goes, a tick sooner than a wait would.
        if (delay > 0)
            FinishAfter(delay);
        return true;
    }

private:
    std::vector<SimulatedKeystroke> mKeystrokes;
    QUuid mExecutionGroup;
    bool mContinuing;
};

class PostMouseAction final : public SimulateAction
{
public:
    PostMouseAction(const ApplicationTarget& target, UCGRemoteControl::Token token, uint32_t modifiers,
                    QPointF point, QPointF dragTo, bool move, int clickCount, int button, bool hold,
                    const QUuid& group)
        : SimulateAction(target, token), mModifiers(modifiers), mPoint(point), mDragTo(dragTo), mMove(move),
          mClickCount(clickCount), mButton(button), mHold(hold && clickCount > 0), mExecutionGroup(group)
    {
    }

    bool IsActionComplete() override
    {
        if (!mMove && mClickCount == 0)
            return true;
        switch (mStep)
        {
        case 0:
        {
            mCurrentPoint = mPoint;
            mPrevious = PreviousFlags(mTarget);
            mDesired = DesiredFlags(mModifiers);
            QVLog("PostMouse", "previousModifiers %08X, desiredModifiers %08X", uint32_t(mPrevious),
                  uint32_t(mDesired));
            if (mClickCount == -1)
            {
                mStep = 10;
                return false;
            }
            if (!mMove)
                mSavedLocation = Sink().PointerLocation();
            else
            {
                PostMoveOrDrag(mCurrentPoint);
                QVLog("PostMouse", "Performing mouse move to %d,%d", int(mCurrentPoint.x()),
                      int(mCurrentPoint.y()));
            }
            if (mClickCount == 0)
            {
                mStep = 11;
                return false;
            }
            for (const PressedKey& key : gPressedKeys)
                if (key.kind == kPressedKeyMouseButton && key.value == mButton &&
                    key.target.GetKind() == kApplicationTargetFront)
                {
                    ReleaseMouse(key.target, mButton);
                    break;
                }
            mStep = 1;
            return false;
        }
        case 1:
            PostModifierKeysModern(mTarget, mPrevious, mDesired, mExecutionGroup);
            QVLog("PostMouse", "Performing mouse %d click at %.0f,%.0f", mClickCount, mCurrentPoint.x(),
                  mCurrentPoint.y());
            Button(true, 1);
            mStep = 2;
            return false;
        // A step that posts nothing takes no tick of its own: a single click's button goes up
        // one tick after it went down, not five.
        case 2:
            mStep = 3;
            if (mClickCount > 1)
            {
                Button(false, 1);
                return false;
            }
            [[fallthrough]];
        case 3:
            if (mClickCount > 1 && !ReleaseTakenIn())
                return false;
            mStep = 4;
            if (mClickCount > 1)
            {
                Button(true, 2);
                return false;
            }
            [[fallthrough]];
        case 4:
            mStep = 5;
            if (mClickCount > 2)
            {
                Button(false, 2);
                return false;
            }
            [[fallthrough]];
        case 5:
            if (mClickCount > 2 && !ReleaseTakenIn())
                return false;
            mStep = 6;
            if (mClickCount > 2)
            {
                Button(true, 3);
                return false;
            }
            [[fallthrough]];
        case 6:
            if (mClickCount < 1 || mDragTo == mPoint)
            {
                mStep = 9;
                return IsActionComplete();
            }
            if (mDragDelay < 0)
                mDragDelay = float(UCGRemoteControl::Delay(UCGRemoteControl::kDelayDrag, mExecutionGroup));
            QVLog("PostMouse", "dragDelayTime is %f", double(mDragDelay));
            mWaitUntil = Now() + mDragDelay;
            mStep = 7;
            return false;
        case 7:
        {
            if (!gAbandonAll && Now() <= mWaitUntil)
                return false;
            mCurrentPoint = mDragTo;
            InputEvent event = MouseEvent(InputEvent::MouseDragged, mButton, mCurrentPoint);
            event.flags = mDesired;
            MyCGEventPost(mTarget, event);
            mWaitUntil = Now() + mDragDelay;
            mStep = 8;
            return false;
        }
        case 8:
            if (gAbandonAll || Now() > mWaitUntil)
                mStep = 9;
            return false;
        case 9:
            if (mHold)
                return true;
            if (mClickCount > 0)
            {
                Button(false, mClickCount);
                PostModifierKeysModern(mTarget, mDesired, mPrevious, mExecutionGroup);
            }
            mStep = 11;
            // Nothing is left to post when the pointer stays where it went.
            return mMove && (mClickCount < 1 || ReleaseTakenIn());
        case 10:
        {
            InputEvent event = MouseEvent(InputEvent::MouseUp, mButton, Sink().PointerLocation());
            event.flags = mDesired;
            MyCGEventPost(mTarget, event);
            RecordReleasedKey(mTarget, kPressedKeyMouseButton, mButton);
            PostModifierKeysModern(mTarget, mDesired, mPrevious & ~mDesired, mExecutionGroup);
            return true;
        }
        case 11:
        default:
            if (mClickCount > 0 && !mHold && !ReleaseTakenIn())
                return false;
            if (mMove)
                return true;
            PostMoveOrDrag(mSavedLocation);
            QVLog("PostMouse", "Move mouse back to %d,%d", int(mSavedLocation.x()), int(mSavedLocation.y()));
            return true;
        }
    }

private:
    void PostMoveOrDrag(QPointF point)
    {
        int heldButton = 0;
        if (HasFrontMouseRecord(&heldButton))
        {
            QVLog("PostMouse", "Performing mouse drag/move while button %d is held down", heldButton);
            MyCGEventPost(mTarget, MouseEvent(InputEvent::MouseDragged, heldButton, point));
        }
        else
            MyCGEventPost(mTarget, MouseEvent(InputEvent::MouseMoved, 0, point));
    }

    // Whether the session has taken in the release just posted. A window manager that focuses
    // windows on click freezes the pointer while it looks at a press and lets the press through
    // afterwards; what is posted meanwhile is held back behind it, and the server does not keep
    // a held-back release where it was posted: a press posted behind it can be lost, a move
    // overtakes it. So the next press, the move back and the end of the click wait for it, for
    // a while: a button the user holds stays down.
    bool ReleaseTakenIn()
    {
        if (mButton < 0 || mButton > 2 || !(Sink().MouseButtonsDown() & (1u << mButton)))
        {
            mReleaseWaitUntil = 0;
            return true;
        }
        if (mReleaseWaitUntil == 0)
            mReleaseWaitUntil = Now() + kReleaseWait;
        if (gAbandonAll || Now() > mReleaseWaitUntil)
        {
            mReleaseWaitUntil = 0;
            return true;
        }
        return false;
    }

    void Button(bool down, int clickState)
    {
        InputEvent event =
            MouseEvent(down ? InputEvent::MouseDown : InputEvent::MouseUp, mButton, mCurrentPoint);
        event.clickState = clickState;
        event.flags = mDesired;
        MyCGEventPost(mTarget, event);
        if (down)
            RecordPressedKey(mTarget, kPressedKeyMouseButton, mButton, mExecutionGroup, false, 0);
        else
            RecordReleasedKey(mTarget, kPressedKeyMouseButton, mButton);
    }

    uint32_t mModifiers;
    QPointF mPoint;
    QPointF mDragTo;
    bool mMove;
    int mClickCount;
    int mButton;
    bool mHold;
    QUuid mExecutionGroup;
    float mDragDelay = -1;
    int mStep = 0;
    uint64_t mPrevious = 0;
    uint64_t mDesired = 0;
    QPointF mSavedLocation;
    double mWaitUntil = 0;
    double mReleaseWaitUntil = 0;
    QPointF mCurrentPoint;

    static constexpr double kReleaseWait = 2.0;
};

class PostScrollWheelAction final : public SimulateAction
{
public:
    PostScrollWheelAction(const ApplicationTarget& target, UCGRemoteControl::Token token, bool vertical,
                          int amount)
        : SimulateAction(target, token), mVertical(vertical), mRemaining(std::min(std::abs(amount), 1000)),
          mDirection(amount > 0   ? 1
                     : amount < 0 ? -1
                                  : 0)
    {
    }

    bool IsActionComplete() override
    {
        if (mRemaining > 0)
        {
            const int step = mRemaining > 20 ? 10 : mRemaining > 10 ? (mRemaining + 1) / 2 : mRemaining;
            InputEvent event;
            event.type = InputEvent::ScrollWheel;
            if (mVertical)
            {
                event.wheelCount = 1;
                event.wheel1 = step * mDirection;
            }
            else
            {
                event.wheelCount = 2;
                event.wheel1 = 0;
                event.wheel2 = step * mDirection;
            }
            MyCGEventPost(mTarget, event);
            mRemaining -= step;
        }
        return mRemaining == 0;
    }

private:
    bool mVertical;
    int mRemaining;
    int mDirection;
};

} // namespace

void UCGRemoteControl::SimulateKeystroke(const ApplicationTarget& target, const QUuid& group,
                                         bool deadKeyLead, uint32_t modifiers, uint16_t keyCode,
                                         RemoteControlPress press, bool releaseAll, Token token, bool concealed)
{
    if (group.isNull() && press != PressAndRelease)
        QVAssertFailed("inExecutionGroup || inPressRelease == PressAndRelease");
    PostAction(std::make_unique<SimulateKeystrokeAction>(target, token, deadKeyLead, modifiers, keyCode,
                                                         press, releaseAll, group),
               concealed);
}

void UCGRemoteControl::SimulateModifiers(const ApplicationTarget& target, const QUuid& group,
                                         uint32_t modifiers, RemoteControlPress press, Token token)
{
    if (press == PressAndRepeat)
        QVAssertFailed("inPressRelease != PressAndRepeat");
    PostAction(std::make_unique<SimulateModifiersAction>(target, token, modifiers, press, group));
}

void UCGRemoteControl::SimulateUnicodeCharacter(const ApplicationTarget& target, const QUuid& group,
                                                char16_t character, Token token, bool concealed)
{
    PostAction(std::make_unique<SimulateUnicodeCharacterAction>(target, token, character, group), concealed);
}

void UCGRemoteControl::SimulateKeystrokes(const ApplicationTarget& target, const QUuid& group,
                                          std::vector<SimulatedKeystroke> keystrokes, Token token,
                                          bool continuing, bool concealed)
{
    PostAction(std::make_unique<SimulateKeystrokesAction>(target, token, std::move(keystrokes), group, continuing),
               concealed);
}

void UCGRemoteControl::SimulateCommandKey(const ApplicationTarget& target, const QUuid& group,
                                          char16_t character, Token token)
{
    const uint16_t keyCode = uint16_t(SystemDefinedKeys::GetKeyCodeFromDisplayUniChar(character));
    PostAction(std::make_unique<SimulateKeystrokeAction>(target, token, false, kCarbonCommand, keyCode,
                                                         PressAndRelease, false, group));
}

void UCGRemoteControl::PostMouse(const ApplicationTarget& target, const QUuid& group, uint32_t modifiers,
                                 QPointF point, QPointF dragTo, bool move, int clickCount, int button,
                                 bool hold, Token token)
{
    if (clickCount < -1)
        QVAssertFailed("-1 <= inClickCount");
    if (clickCount > 3)
        QVAssertFailed("inClickCount <= 3");
    if (clickCount == -1 && move)
        QVAssertFailed("!inMove");
    if (clickCount == 0 && !move)
        QVAssertFailed("inMove");
    PostAction(std::make_unique<PostMouseAction>(target, token, modifiers, point, dragTo, move, clickCount,
                                                 button, hold, group));
}

void UCGRemoteControl::PostScrollWheel(const ApplicationTarget& target, bool vertical, int amount,
                                       Token token)
{
    PostAction(std::make_unique<PostScrollWheelAction>(target, token, vertical, amount));
}

void UCGRemoteControl::PostHardwareKeystroke(const ApplicationTarget& target, const QUuid& group,
                                             uint32_t modifiers, int32_t type)
{
    static constexpr int32_t kCodes[] = {7, 0, 1, 2, 3};
    if (type >= 0 && type < 5)
        PostHardwareNXKeystroke(target, group, modifiers, kCodes[type], PressAndRelease);
}

void UCGRemoteControl::PostHardwareNXKeystroke(const ApplicationTarget& target, const QUuid& group,
                                               uint32_t modifiers, int32_t nxKeyCode,
                                               RemoteControlPress press)
{
    // These two always go into the session's stream; the target is kept for the repeats and
    // the release at the end of the group.
    const ApplicationTarget systemStream;
    if (press == PressAndRelease || press == PressAndHold || press == PressAndRepeat)
    {
        PostNXKey(systemStream, modifiers, nxKeyCode, true, false);
        RecordPressedKey(target, kPressedKeyHardwareKey, nxKeyCode, group, press == PressAndRepeat, 0);
    }
    if (press == PressAndRelease || press == Release)
    {
        PostNXKey(systemStream, modifiers, nxKeyCode, false, false);
        RecordReleasedKey(target, kPressedKeyHardwareKey, nxKeyCode);
    }
}

void UCGRemoteControl::ExecutionGroupFinished(const QUuid& group)
{
    if (group.isNull())
    {
        QVAssertFailed("inExecutionGroup");
        return;
    }
    std::vector<PressedKey> records;
    for (const PressedKey& key : gPressedKeys)
        if (key.group == group)
            records.push_back(key);
    for (const PressedKey& record : records)
        ReleaseRecord(record);
    std::erase_if(gPressedKeys, [&](const PressedKey& key) { return key.group == group; });
}

void UCGRemoteControl::ExecutionGroupAllFinished()
{
    const std::vector<PressedKey> records = gPressedKeys;
    for (const PressedKey& record : records)
        ReleaseRecord(record);
    gPressedKeys.clear();
}

void UCGRemoteControl::AddKeyCodeIsRepeating(uint16_t keyCode)
{
    gRepeatingKeyCodes.insert(keyCode);
}

void UCGRemoteControl::RemoveKeyCodeIsRepeating(uint16_t keyCode)
{
    if (const auto found = gRepeatingKeyCodes.find(keyCode); found != gRepeatingKeyCodes.end())
        gRepeatingKeyCodes.erase(found);
}

bool UCGRemoteControl::IsKeyPressed(uint16_t keyCode)
{
    return Sink().IsKeyDown(keyCode);
}

void UCGRemoteControl::AbandonAll()
{
    gAbandonAll = true;
    while (gExecuteActionHandler.IsRunning())
        ProcessAction();
}

double UCGRemoteControl::Delay(int32_t kind, const QUuid& group)
{
    return gDelayHook ? gDelayHook(kind, group) : 0;
}

double UCGRemoteControl::KeystrokeDelay(const QUuid& group, bool deadKeyLead, uint32_t modifiers,
                                        uint16_t keyCode)
{
    if (deadKeyLead)
        return Delay(kDelayDeadKey, group);
    if ((modifiers & kCarbonCommand) && (keyCode < 123 || keyCode > 126))
        return Delay(kDelayCommandKey, group);
    return Delay(kDelayNormalKey, group);
}

void UCGRemoteControl::SetDelayHook(std::function<double(int32_t, const QUuid&)> hook)
{
    gDelayHook = std::move(hook);
}

void UCGRemoteControl::SetHotKeyHooks(std::function<int64_t(uint32_t, uint32_t)> disable,
                                      std::function<void(int64_t, int64_t)> reenableAfter)
{
    gDisableHotKeysHook = std::move(disable);
    gReenableHotKeysHook = std::move(reenableAfter);
}

void UCGRemoteControl::SetTypedStringZapHook(std::function<void(const QString&)> hook)
{
    gTypedStringZapHook = std::move(hook);
}

size_t UCGRemoteControl::PressedKeyCount(const QUuid& group)
{
    if (group.isNull())
        return gPressedKeys.size();
    return size_t(std::count_if(gPressedKeys.begin(), gPressedKeys.end(),
                                [&](const PressedKey& key) { return key.group == group; }));
}

bool UCGRemoteControl::IsBusy()
{
    return !gSimulateActions.empty() || !gSimulateActionWaits.empty();
}

void UCGRemoteControl::ResetForTesting()
{
    gSimulateActions.clear();
    gSimulateActionWaits.clear();
    gPressedKeys.clear();
    gRepeatingKeyCodes.clear();
    gAbandonAll = false;
    gRunContinuation = {};
    gExecuteActionHandler = {};
    gRepeatKeyPressHandler = {};
}
