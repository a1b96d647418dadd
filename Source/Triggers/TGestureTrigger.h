// The mouse gesture trigger: fires its macro when the user draws its gesture (a text of
// direction symbols, as the gesture monitor writes them) while holding the required modifier
// keys, or dragging with the required mouse button, or either, or both. The trigger holds the
// gesture and the requirement; its manager hears the monitor and decides.
#pragma once

#include <cstdint>

#include <QVariantMap>

#include "Triggers/TBaseTrigger.h"

enum class GestureRequirement : int32_t
{
    kNothing = 0,
    kUseModifiers = 1,
    kUseMouse = 2,
    kUseModifiersOrMouse = 3,
    kUseModifiersAndMouse = 4,
};

class TGestureTrigger final : public TBaseTrigger
{
public:
    TGestureTrigger();

    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    // Throws XException for a gesture that is not a string or an unknown requirement.
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    long CompareWithSame(const TBaseTrigger& other) const override;
    std::unique_ptr<TBaseTrigger> Clone() const override;
    TriggerType GetTriggerType() const override { return kTriggerTypeGesture; }
    bool TriggerIsUseless() const override;
    QString GetTriggerTypeDescription() const override;
    QString GetDescription() const override;
    QString GetShortDescription() const override;
    virtual QString GetGestureDescription() const;

    // Whether what is held while drawing a gesture of `gestureLength` symbols satisfies the
    // requirement.
    bool ModifiersMatch(int gestureLength, uint32_t modifiers, int32_t button) const;

    // "Nothing" … "UseModifiersAndMouse", in requirement order.
    static const char* RequirementName(GestureRequirement requirement);
    static bool UsesModifiers(GestureRequirement requirement);
    static bool UsesButton(GestureRequirement requirement);

    const QString& GetGesture() const { return mGesture; }
    GestureRequirement GetGestureRequirement() const { return mGestureRequirement; }
    uint32_t GetModifiers() const { return mModifiers; }
    int32_t GetButton() const { return mButton; }
    bool GetAllowReverse() const { return mAllowReverse; }
    void SetGesture(const QString& gesture) { mGesture = gesture; }
    void SetRequirement(GestureRequirement requirement, uint32_t modifiers, int32_t button)
    {
        mGestureRequirement = requirement, mModifiers = modifiers & 0x1B00, mButton = button;
    }
    void SetAllowReverse(bool allow) { mAllowReverse = allow; }

private:
    TGestureTrigger(const TGestureTrigger& other) = default;

    QString mGesture;
    GestureRequirement mGestureRequirement = GestureRequirement::kUseModifiers;
    uint32_t mModifiers = 0;
    int32_t mButton = 0;
    bool mAllowReverse = false;
};
