// What the USB device and volume triggers share: a thing with a name appears or goes (a device is
// attached or detached, a volume mounted or unmounted), and the trigger fires when the name
// matches (any name, the same name ignoring case, a name containing the text ignoring case, or a
// regular expression found anywhere in it) and the direction is the trigger's own.
#pragma once

#include "Triggers/TBaseTrigger.h"

class TNamedThingTrigger : public TBaseTrigger
{
public:
    enum TargetType : int32_t
    {
        kTargetAny = 0,
        kTargetNamed = 1,
        kTargetContaining = 2,
        kTargetMatching = 3,
    };
    static const char* const kTargetTypeNames[4];

    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    // Never fails: what is missing or of the wrong kind takes its default.
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    long CompareWithSame(const TBaseTrigger& other) const override;
    QString GetTriggerTypeDescription() const override;
    QString GetDescription() const override;
    QString GetShortDescription() const override;

    // Whether a thing called `name` appearing (`appeared`) or going fires the trigger.
    virtual bool CheckFire(const QString& name, bool appeared) const;

    TargetType mTargetType = kTargetNamed;
    QString mName;
    bool mAppears = true; // "Attach" or "Mounted"

    struct Keys
    {
        const char* flag;        // "Attach", "Mounted"
        const char* title;       // the type title key
        const char* shortDesc;   // the short description key
        const char* description; // the description format key, less the target type name
        const char* appears;     // the flag texts' keys
        const char* goes;
    };

protected:
    TNamedThingTrigger(TriggerType type, const Keys& keys);
    TNamedThingTrigger(const TNamedThingTrigger& other) = default;

private:
    const Keys& mKeys;
};
