// The manager of typed-string triggers: while any is registered it watches every key typed in
// any application (the global input stream, through the event monitor target), keeps the last
// 100 UTF-16 units typed, and after each added character looks for the registered strings and
// regular expressions that end the buffer. The single longest match fires; several equally long
// ones are offered in the conflict palette. The buffer is cleared whenever the typing context
// changes: a pause, a click, an application switch, a hot key, a simulated keystroke.
//
// The buffer is whatever the user typed anywhere, passwords included, so neither it nor a
// translated key is ever logged in full: the key-level lines go to "PrivateTypedKeys", which
// only a Debug preference naming it turns on (not "all"), and even there show lengths only.
// Main thread, except the two ThreadSafe entry points.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

#include <QString>

#include "Triggers/TBaseTriggerTypeManager.h"
#include "Triggers/TTypedStringTrigger.h"
#include "XCAF/HandleFrontAppChangedReceiver.h"
#include "XCAF/TEventHandler.h"
#include "XCAF/XEventLoopTimer.h"
#include "XCAF/XNotificationCenter.h"

class HActionList;
class HBaseAction;
class MMacro;

class TTypedStringTriggerManager final : public TBaseTriggerTypeManager,
                                         public XEventLoopTimer,
                                         public XNotificationCenter,
                                         public HandleFrontAppChangedReceiver,
                                         public TEventHandler
{
public:
    static constexpr qsizetype kMaximumTypedLength = 100;

    TTypedStringTriggerManager();
    ~TTypedStringTriggerManager() override;

    TriggerType GetTriggerType() const override { return kTriggerTypeTypedString; }
    TTypedStringTrigger* CastTrigger(TBaseTrigger* trigger) override;
    const TTypedStringTrigger* CastTrigger(const TBaseTrigger* trigger) const override;
    void RegisterTrigger(TBaseTrigger* trigger) override;
    void UnregisterTrigger(TBaseTrigger* trigger) override;
    void WillAdjustMacros() override;
    void DidAdjustMacros() override;
    void DisableHotKeys() override;
    void EnableHotKeys() override;
    void Terminate() override;

    void ZapCurrentTypedSequence(const QString& reason);
    // Any thread: clears the buffer on the main thread soon after.
    static void ThreadSafeZapCurrentTypedSequence(const QString& reason);
    // Any thread: the next typed character is dropped together with the buffer, so that a
    // simulated key is not taken as typing.
    static void ThreadSafeSetZapOnNextKey();
    // False between DisableHotKeys and EnableHotKeys.
    bool MatchingEnabled() const { return mMatchingEnabled; }
    static TTypedStringTriggerManager* GetManager();

    // Space, tab, return and enter named, in the long or short form.
    static QString GetTypedStringForDisplay(const QString& text, bool longForm);

    virtual void AddTypedCharacter(const QString& text);

    // The hidden list run when several triggers that delete their text match: the deletes, a
    // short pause and the conflict palette.
    // A repeat of `count` around one Delete keystroke: the typing a fired typed string removes.
    static std::unique_ptr<HBaseAction> NewRepeatDeletes(long count);
    static std::unique_ptr<HActionList> NewConflictActionList(int deletes,
                                                              const std::vector<MMacro*>& macros);

    OSStatus HandleEvent(TCarbonEvent& event) override;
    EventTarget* GetEventTarget() override;
    void HandleTimerEvent() override;
    void NotificationCallback(const QString& name, const std::optional<QVariantMap>& userInfo) override;
    void HandleFrontAppChanged(const QVRRunningApplication& current,
                               const QVRRunningApplication& previous) override;
    QString ReceiverClassName() const override { return QStringLiteral("TTypedStringTriggerManager"); }

    // Whether the trigger is in the match tables (an invalid expression or an over-long string
    // counts as registered but is not there).
    bool IsInMatchTables(const TTypedStringTrigger& trigger) const;

    // For tests and diagnostics.
    const QString& TypedBufferForTesting() const { return mTypedBuffer; }
    bool IsListening() const { return mListenersRegistered; }
    static bool ClearOnNextKeyForTesting();

private:
    void RegisterListeners();
    void UnregisterListeners();
    void RestartClearTimer();
    void HandleRawKeyDown(TCarbonEvent& event);
    void HandleModifiersChanged(TCarbonEvent& event);
    void ZapAndForgetNextKey(const QString& reason);
    void TryMatch();
    void FireCandidates(const std::vector<TTypedStringTrigger*>& candidates, const QString& best);
    TTypedStringTrigger* LookUp(uint32_t serialNumber) const;

    bool mTerminated = false;
    bool mMatchingEnabled = true;
    QString mTypedBuffer;
    uint32_t mDeadKeyState = 0;
    uint32_t mLoneModifier = 0;
    bool mIgnoreModifiers = false;
    bool mListenersRegistered = false;

    // Per length (0 to 100): the folded key of the string (case and diacritics ignored, CR as LF)
    // → serial number.
    std::array<std::multimap<QString, uint32_t>, kMaximumTypedLength + 1> mTypedStringMap;
    // Match triggers: serial number → the pattern anchored at the end of the input.
    std::map<uint32_t, QString> mRegexTypedStrings;
    int mRegisteredTypedStringCount = 0;
    bool mDeferringDeregister = false;
};
