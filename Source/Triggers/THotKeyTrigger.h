// The hot-key trigger: a key with an exact set of modifiers, anywhere in the system. It fires
// when the keystroke goes down, comes up, while it is held, after quick taps or after a long
// press; the hot-key manager registers the keystroke and keeps the timing.
#pragma once

#include <cstdint>

#include "Triggers/TBaseTrigger.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"

enum HotKeyTriggerFireType : int32_t
{
    kHotKeyTriggerFirePressed = 0,
    kHotKeyTriggerFireWhileDown = 1,
    kHotKeyTriggerFireReleased = 2,
    kHotKeyTriggerFireTapped = 3,
    kHotKeyTriggerFireTappedOnly = 4,
    kHotKeyTriggerFireLongPressed = 5,
};

class THotKeyTrigger : public TBaseTrigger
{
public:
    THotKeyTrigger();

    TriggerType GetTriggerType() const override { return kTriggerTypeHotKey; }
    THotKeyTrigger* GetAsHotKeyTrigger() override { return this; }
    bool MatchesHotKey(uint32_t modifiers, uint32_t keyCode) const override;
    bool TriggerIsUseless() const override { return mKeyCode == kNoKeyCode; }

    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    std::unique_ptr<TBaseTrigger> Clone() const override;
    long CompareWithSame(const TBaseTrigger& other) const override;

    double GetRepeatFireDelay() const override;
    double GetRepeatInterval() const override;
    void TriggerEngaged() override { mReenableKey = 0; }
    void TriggerReleased() override { mReenableKey = 0; }
    void UnRegister() override;

    QString GetDescription() const override;
    QString GetShortDescription() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;

    uint32_t GetKeyCode() const { return mKeyCode; }
    uint32_t GetModifiers() const { return mModifiers; }
    // Modifiers are reduced to Command, Shift, Option and Control.
    void SetKeystroke(uint32_t modifiers, uint32_t keyCode);
    QString GetKeystrokeText(KeyTextFormat format = KeyTextFormatShort) const;

    HotKeyTriggerFireType GetFireType() const { return mFireType; }
    void SetFireType(HotKeyTriggerFireType fireType) { mFireType = fireType; }
    uint32_t GetTapCount() const { return mTapCount; }
    void SetTapCount(uint32_t tapCount) { mTapCount = tapCount; }
    // Non-zero while the trigger is switched off for a moment by the hot-key manager.
    int64_t GetReenableKey() const { return mReenableKey; }
    void SetReenableKey(int64_t key) { mReenableKey = key; }

    // The stored name of a fire type.
    static QString FireTypeName(HotKeyTriggerFireType fireType);

protected:
    THotKeyTrigger(const THotKeyTrigger& other);

private:
    // The description, given the keystroke in its long form.
    QString DescriptionOf(const QString& longKeystroke) const;
    uint32_t mKeyCode = kNoKeyCode;
    uint32_t mModifiers = 0;
    HotKeyTriggerFireType mFireType = kHotKeyTriggerFirePressed;
    uint32_t mTapCount = 0;
    int64_t mReenableKey = 0;
};
