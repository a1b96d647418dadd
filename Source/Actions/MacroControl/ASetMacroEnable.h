// Set Macro Enable: enables, disables or toggles a macro or macro group by UID, records the
// change in the enable-overrides file and tells the editor, which applies it to its own model.
#pragma once

#include <memory>

#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "XCAF/XPlistFields.h"

enum SetMacroEnableTargetType : int32_t
{
    kSetMacroEnableEnable = 0,
    kSetMacroEnableDisable = 1,
    kSetMacroEnableToggle = 2,
};
inline constexpr const char* kSetMacroEnableTargetTypeNames[] = {"Enable", "Disable", "Toggle"};
inline constexpr PlistEnum<SetMacroEnableTargetType> kSetMacroEnableTargetTypes{
    kSetMacroEnableTargetTypeNames, kSetMacroEnableEnable};

class ASetMacroEnable : public HActionOf<ASetMacroEnable, HActionType::SetMacroEnable>
{
public:
    ASetMacroEnable() { TakeFieldDefaults(); }

    QString InternalGetActionDescriptionString() const override;
    QStringList GetAddActionByNameExtraSearchString() const override;

    // An unknown UID, or an object already in the asked state, does nothing; never fails.
    float DoAction() override;

    SetMacroEnableTargetType GetTargetAction() const { return mAction; }
    void SetTargetAction(SetMacroEnableTargetType action) { mAction = action; }
    const QString& GetMacroUID() const { return mMacroUID; }
    void SetMacroUID(const QString& uid) { mMacroUID = uid; }

private:
    friend HActionOf;
    static const PlistFields<ASetMacroEnable>& Fields();
    // Throws XException without a string MacroUID.
    void LoadOtherKeys(const QVariantMap& dictionary);

    SetMacroEnableTargetType mAction{};
    QString mMacroUID;
};
