// The focused-window trigger fires its macro when the front application's focused window changes
// in the way its change kind names; the window's title is the trigger value.
#pragma once

#include <optional>

#include "Triggers/TBaseTrigger.h"

enum FocusedWindowChangeType : int32_t
{
    kFocusedWindowChanges = 0,
    kFocusedWindowTitleChanges = 1,
    kFocusedWindowsTitleChanged = 2,
    kFocusedWindowsFrameChanged = 3,
};

// Stored names, by kind.
extern const char* const kFocusedWindowTypeNames[4];

class TFocusedWindowTrigger final : public TBaseTrigger
{
public:
    TFocusedWindowTrigger();

    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    long CompareWithSame(const TBaseTrigger& other) const override;
    std::unique_ptr<TBaseTrigger> Clone() const override;
    TriggerType GetTriggerType() const override { return kTriggerTypeFocusedWindow; }
    QString GetTriggerTypeDescription() const override;
    QString GetDescription() const override;
    QString GetShortDescription() const override;

    FocusedWindowChangeType GetChangeType() const { return mChangeType; }
    void SetChangeType(FocusedWindowChangeType type) { mChangeType = type; }

    // The kind a stored name stands for; nullopt for a name of no kind.
    static std::optional<FocusedWindowChangeType> ChangeTypeFromName(const QString& name);

private:
    TFocusedWindowTrigger(const TFocusedWindowTrigger& other) = default;

    FocusedWindowChangeType mChangeType = kFocusedWindowTitleChanges;
};
