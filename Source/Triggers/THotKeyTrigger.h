// Stand-in: the hot-key trigger, with the key code and modifiers of its saved form; it keeps the
// rest of its dictionary and never fires.
#pragma once

#include "Triggers/TStandInTrigger.h"

class THotKeyTrigger final : public TStandInTrigger
{
public:
    THotKeyTrigger() : TStandInTrigger(kTriggerTypeHotKey) {}
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    std::unique_ptr<TBaseTrigger> Clone() const override;

    THotKeyTrigger* GetAsHotKeyTrigger() override { return this; }
    // Key code 32767 means no key.
    bool TriggerIsUseless() const override { return mKeyCode == 32767; }

    uint32_t GetKeyCode() const { return mKeyCode; }
    uint32_t GetModifiers() const { return mModifiers; }
    QString GetKeystrokeText() const;

private:
    uint32_t mKeyCode = 32767;
    uint32_t mModifiers = 0;
};
