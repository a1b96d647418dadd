// The device-key trigger: fires its macro when one key, button or switch of an input device, or
// one Stream Deck key, is pressed, released, held, tapped a number of times or pressed long. The
// trigger holds the element and the settings; its manager listens to the devices and decides.
#pragma once

#include <cstdint>

#include <QVariantMap>

#include "Triggers/HIDTriggerElement.h"
#include "Triggers/TBaseTrigger.h"

enum class HIDTriggerFireType : int32_t
{
    kPressed = 0,
    kWhileDown = 1,
    kReleased = 2,
    kTapped = 3,
    kTappedOnly = 4,
    kLongPressed = 5,
};

class THIDTrigger final : public TBaseTrigger
{
public:
    THIDTrigger();

    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    // Throws XException when an element key is missing or malformed.
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    double GetRepeatFireDelay() const override;
    double GetRepeatInterval() const override;
    long CompareWithSame(const TBaseTrigger& other) const override;
    std::unique_ptr<TBaseTrigger> Clone() const override;
    TriggerType GetTriggerType() const override { return kTriggerTypeHID; }
    THIDTrigger* GetAsHIDTrigger() override { return this; }
    bool TriggerIsUseless() const override { return mElement.IsNone(); }
    QString GetTriggerTypeDescription() const override;
    QString GetDescription() const override;
    QString GetShortDescription() const override;
    virtual QString GetLongKeyDescription() const;

    // True when modifiers are ignored, or the command, shift, option and control bits of
    // `modifiers` are exactly the stored ones.
    bool ModifiersMatch(uint32_t modifiers) const;

    // The element keys of a trigger dictionary, shared with the editor's recorded element.
    // Throws XException naming the first missing or malformed key.
    static void LoadHIDTriggerElementFromDictionary(const QVariantMap& dictionary, QString& name,
                                                    QString& shortName, HIDTriggerElement& element);
    static void SaveHIDTriggerElementToDictionary(const QString& name, const QString& shortName,
                                                  const HIDTriggerElement& element, QVariantMap& dictionary);
    // "Pressed" … "LongPressed", in fire-type order.
    static const char* FireTypeName(HIDTriggerFireType type);

    const HIDTriggerElement& GetElement() const { return mElement; }
    const QString& GetElementName() const { return mElementName; }
    const QString& GetElementShortName() const { return mElementShortName; }
    HIDTriggerFireType GetFireType() const { return mFireType; }
    uint32_t GetTapCount() const { return mTapCount; }
    bool GetUseModifiers() const { return mUseModifiers; }
    uint32_t GetModifiers() const { return mModifiers; }
    void SetElement(const HIDTriggerElement& element, const QString& name, const QString& shortName)
    {
        mElement = element, mElementName = name, mElementShortName = shortName;
    }
    void SetFireType(HIDTriggerFireType type, uint32_t tapCount = 0) { mFireType = type, mTapCount = tapCount; }
    void SetModifiers(bool use, uint32_t modifiers) { mUseModifiers = use, mModifiers = modifiers & 0x1B00; }

    // ---- The editor's operations
    // Takes the element a recording reported; a dictionary that is not an element is logged and
    // leaves the trigger as it was. Never throws.
    void SetElementAndNameFromDictionary(const QVariantMap& dictionary);
    // Back to no element: named "None", shown as "-".
    void ClearElement();
    static std::optional<QString> HIDTriggerElementNameFromDictionary(const QVariantMap& dictionary);

private:
    THIDTrigger(const THIDTrigger& other) = default;

    HIDTriggerElement mElement;
    QString mElementName = QStringLiteral("None");
    QString mElementShortName = QStringLiteral("-");
    bool mUseModifiers = true;
    uint32_t mModifiers = 0;
    HIDTriggerFireType mFireType = HIDTriggerFireType::kPressed;
    uint32_t mTapCount = 0;
};
