#include "MFramework/InsertText.h"

#include <vector>

#include "Defines/QVPreferences.h"
#include "MFramework/UCGRemoteControl.h"
#include "MFramework/XClipboardDataSet.h"
#include "MFramework/XClipboardHistory.h"
#include "Platform/Clock.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"
#include "XCAF/XErrorHandler.h"

namespace
{

enum State
{
    kDone = 0,
    kPasteInFlight = 1,
    kPasteDelay = 2,
    kKeystrokeInFlight = 3,
    kDeadKeyLeadInFlight = 4,
};

// What token expansion leaves for a line break that must be typed as Option-Return.
constexpr char16_t kOptionReturnPlaceholder = 0x4DD7;
constexpr uint16_t kReturnKeyCode = 36;
constexpr uint16_t kLeftArrowKeyCode = 123;
// Keystrokes sent in one step at most. Longer runs are slower, not faster: once the server's
// socket is full the main thread waits in the write, and neither it nor the server works on the
// next run meanwhile; 500 kept pace with bare XTest for 10,000 characters, 2,000 and 5,000 did
// not. A long text also leaves the main thread to others between its runs.
constexpr size_t kMaxRun = 500;

std::optional<bool> gForceUnicode;

bool ForceUnicode()
{
    if (!gForceUnicode)
        gForceUnicode = QVPreferences::Get(QVPreferences::kForceInsertTextByTypingToUseUnicodeID);
    return *gForceUnicode;
}

struct Keystrokes
{
    SimulatedKeystroke first;
    // The key after a dead-key lead.
    std::optional<SimulatedKeystroke> second;
};

// How `unit` is typed on the current layout, logged as each character is typed.
Keystrokes KeystrokesFor(char16_t unit, bool forceUnicode)
{
    uint32_t modifiers = 0;
    uint32_t keyCode = kNoKeyCode;
    uint32_t secondModifiers = 0;
    uint32_t secondKeyCode = kNoKeyCode;
    bool found = false;
    if (unit == kOptionReturnPlaceholder)
    {
        modifiers = kCarbonOption;
        keyCode = kReturnKeyCode;
        found = true;
    }
    else
        found = SystemDefinedKeys::GetModifiersAndKeyCodeFromUniChar(unit, modifiers, keyCode, secondModifiers,
                                                                     secondKeyCode);
    if (!forceUnicode && found && keyCode != kNoKeyCode)
    {
        Keystrokes keys{{modifiers, uint16_t(keyCode), 0}, std::nullopt};
        if (secondKeyCode != kNoKeyCode)
            keys.second = SimulatedKeystroke{secondModifiers, uint16_t(secondKeyCode), 0};
        return keys;
    }
    return {{0, 0, unit}, std::nullopt};
}

} // namespace

InsertText::InsertText(const ApplicationTarget& target, const QUuid& group, uint8_t mode, const QString& text)
    : mTarget(target), mExecutionGroup(group), mMode(mode), mText(text)
{
}

InsertText::InsertText(const ApplicationTarget& target, const QUuid& group, uint8_t mode,
                       const QVStyledText& styledText)
    : mTarget(target), mExecutionGroup(group), mMode(mode), mText(styledText.String()),
      mStyledText(styledText)
{
}

InsertText::InsertText(const ApplicationTarget& target, const QUuid& group, uint64_t leftArrowCount)
    : mTarget(target), mExecutionGroup(group), mMode(0), mLeftArrows(leftArrowCount)
{
}

void InsertText::ResetForTesting()
{
    gForceUnicode.reset();
}

void InsertText::DoAction()
{
    QVAssertMainThread();
    mState = kDone;
    mPasteDelay = UCGRemoteControl::Delay(UCGRemoteControl::kDelayClipboard, mExecutionGroup);
    // The text may be a password: only its length is logged, never its characters or keys.
    if (mMode != 0)
        QVLog("InsertText", "InsertText pastes %d characters", int(mStyledText ? mStyledText->Length() : mText.size()));
    else if (mLeftArrows == 0)
        QVLog("InsertText", "InsertText types %d characters", int(mText.size()));
    if (mMode == 0)
    {
        mIndex = 0;
        mRunsSent = 0;
        // Runs only where no keystroke would wait: a dead-key pair waits the dead-key delay
        // between its keys, every other typed keystroke the normal one (typing never holds
        // Command).
        mTypeInRuns = UCGRemoteControl::Delay(UCGRemoteControl::kDelayNormalKey, mExecutionGroup) == 0 &&
                      UCGRemoteControl::Delay(UCGRemoteControl::kDelayDeadKey, mExecutionGroup) == 0;
        TypeNextCharacter();
        return;
    }
    const auto set =
        XClipboardDataSet::MakeShared(mStyledText ? *mStyledText : QVStyledText::FromPlain(mText));
    XClipboardHistory::PlaceInClipboard(set, true);
    mToken.Start();
    UCGRemoteControl::SimulateCommandKey(ApplicationTarget(), mExecutionGroup, u'v', mToken.Token());
    mState = kPasteInFlight;
}

bool InsertText::IsActionCompleted()
{
    switch (mState)
    {
    case kPasteInFlight:
        if (mToken.IsFinished())
        {
            mWaitUntil = Platform::Clock::Get().EventTime() + mPasteDelay;
            mState = kPasteDelay;
        }
        break;
    case kPasteDelay:
        if (Platform::Clock::Get().EventTime() > mWaitUntil)
            mState = kDone;
        break;
    case kKeystrokeInFlight:
        if (mToken.IsFinished())
            TypeNextCharacter();
        break;
    case kDeadKeyLeadInFlight:
        if (mToken.IsFinished())
        {
            mToken.Start();
            UCGRemoteControl::SimulateKeystroke(mTarget, mExecutionGroup, false, mPendingModifiers,
                                                mPendingKeyCode, PressAndRelease, false, mToken.Token(), true);
            mState = kKeystrokeInFlight;
        }
        break;
    default:
        break;
    }
    return mState == kDone;
}

bool InsertText::TypeRun()
{
    if (!mTypeInRuns)
        return false;
    std::vector<SimulatedKeystroke> run;
    const bool forceUnicode = ForceUnicode();
    const bool continuing = mRunsSent > 0;
    while (run.size() < kMaxRun)
    {
        if (mLeftArrows > 0)
        {
            --mLeftArrows;
            run.push_back({SystemDefinedKeys::ExtraModifiersForKeyCode(kLeftArrowKeyCode), kLeftArrowKeyCode, 0});
            continue;
        }
        if (mIndex >= mText.size())
            break;
        const char16_t unit = mText.at(mIndex++).unicode();
        const Keystrokes keys = KeystrokesFor(unit, forceUnicode);
        run.push_back(keys.first);
        if (keys.second)
            run.push_back(*keys.second);
    }
    if (run.empty())
    {
        mState = kDone;
        return true;
    }
    mToken.Start();
    UCGRemoteControl::SimulateKeystrokes(mTarget, mExecutionGroup, std::move(run), mToken.Token(), continuing, true);
    ++mRunsSent;
    mState = kKeystrokeInFlight;
    return true;
}

void InsertText::TypeNextCharacter()
{
    // A simulated key types whatever the live keymap gives its key code when it arrives. A layout
    // switched just before this step (by the user, or by the macro's previous action) may have its
    // notice still unread, so the layout is asked before the keys are chosen; that costs little
    // while nothing changed, and the tables are rebuilt only when something did.
    SystemDefinedKeys::NoticeLayoutChange();
    if (TypeRun())
        return;
    if (mLeftArrows > 0)
    {
        --mLeftArrows;
        mToken.Start();
        UCGRemoteControl::SimulateKeystroke(mTarget, mExecutionGroup, false,
                                            SystemDefinedKeys::ExtraModifiersForKeyCode(kLeftArrowKeyCode),
                                            kLeftArrowKeyCode, PressAndRelease, false, mToken.Token());
        mState = kKeystrokeInFlight;
        return;
    }
    if (mIndex >= mText.size())
    {
        mState = kDone;
        return;
    }
    const char16_t unit = mText.at(mIndex++).unicode();
    const Keystrokes keys = KeystrokesFor(unit, ForceUnicode());
    mToken.Start();
    if (keys.first.character)
    {
        UCGRemoteControl::SimulateUnicodeCharacter(mTarget, mExecutionGroup, unit, mToken.Token(), true);
        mState = kKeystrokeInFlight;
        return;
    }
    UCGRemoteControl::SimulateKeystroke(mTarget, mExecutionGroup, keys.second.has_value(), keys.first.modifiers,
                                        keys.first.keyCode, PressAndRelease, false, mToken.Token(), true);
    if (keys.second)
    {
        mPendingModifiers = keys.second->modifiers;
        mPendingKeyCode = keys.second->keyCode;
        mState = kDeadKeyLeadInFlight;
    }
    else
        mState = kKeystrokeInFlight;
}
