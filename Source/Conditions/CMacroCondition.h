// The state of a macro or macro group named by UID: enabled, active, executing. A UID that
// names neither (deleted, or a smart group) makes every kind false.
#pragma once

#include "Conditions/CBaseCondition.h"
#include "XCAF/XPlistFields.h"

class CMacroCondition : public CBaseCondition
{
public:
    enum Kind : int32_t
    {
        kIsEnabled = 0,
        kIsDisabled,
        kIsActive,
        kIsInactive,
        kIsExecuting,
        kIsNotExecuting,
    };

    CMacroCondition() = default;

    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    // Throws XException without a "MacroUID" text.
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    int CompareWithSame(const CBaseCondition& other) const override;
    std::unique_ptr<CBaseCondition> Clone() const override
    {
        return std::make_unique<CMacroCondition>(*this);
    }
    ConditionType GetConditionType() const override { return ConditionType::Macro; }
    bool ConditionTrue() override;
    QString GetDescription() const override;
    QString WikiName() const override { return QStringLiteral("Macro"); }
    // Whether the kind can be asked of what the UID names: a group or smart group never
    // executes, so the executing kinds are for macros (and for a UID that names nothing, which
    // may be a macro not loaded yet).
    bool MacroConditionTypeAllowed(Kind kind) const;

    Kind mKind = kIsEnabled;
    QString mUID;

private:
    static const PlistFields<CMacroCondition>& Fields();
};
