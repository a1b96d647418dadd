// Macro Group Toggle: activates, deactivates or shows the palette of a macro group, in any of
// its nine modes. A group's hidden toggle macro holds one in the automatic mode, which applies
// the group's own activation setting; that mode is never stored.
#pragma once

#include <memory>

#include <QString>

#include "Actions/Framework/HBaseAction.h"
#include "Macros/MMacroGroup.h"
#include "XCAF/XPlistFields.h"

inline constexpr PlistEnumName<MacroGroupToggleMode> kMacroGroupToggleModeNames[] = {
    {kMacroGroupToggleInternalAutomatic, "InternalAutomatic"},
    {kMacroGroupToggleOnce, "Once"},
    {kMacroGroupToggleActivate, "Activate"},
    {kMacroGroupToggleDeactivate, "Deactivate"},
    {kMacroGroupToggleToggle, "Toggle"},
    {kMacroGroupToggleOnceWithPalette, "OnceWithPalette"},
    {kMacroGroupToggleShowPalette, "ShowPalette"},
    {kMacroGroupToggleHidePalette, "HidePalette"},
    {kMacroGroupToggleTogglePalette, "TogglePalette"},
};
inline constexpr PlistEnum<MacroGroupToggleMode> kMacroGroupToggleModes{kMacroGroupToggleModeNames,
                                                                        kMacroGroupToggleOnceWithPalette};

class AMacroGroupToggle : public HBaseAction
{
public:
    explicit AMacroGroupToggle(MacroGroupToggleMode mode = kMacroGroupToggleOnceWithPalette);
    AMacroGroupToggle(const AMacroGroupToggle& other);

    using HBaseAction::SaveToDictionary;
    void SaveToDictionary(QVariantMap& dictionary) const override;
    void InitializeFromDictionary(const QVariantMap& dictionary) override;
    std::unique_ptr<HBaseAction> Clone() const override;
    HActionType GetActionType() const override { return HActionType::MacroGroupToggle; }
    QString InternalGetActionDescriptionString() const override;
    QString GetNewActionTitle() const override;

    // Toggles the group with this UID, if there is one; done at once, never fails.
    float DoAction() override;

    const QString& GetMacroGroupUID() const { return mMacroGroupUID; }
    void SetMacroGroupUID(const QString& uid) { mMacroGroupUID = uid; }
    MacroGroupToggleMode GetToggleMode() const { return mToggleMode; }
    bool GetDisplayToggle() const { return mDisplayToggle; }
    void SetDisplayToggle(bool display) { mDisplayToggle = display; }

private:
    static const PlistFields<AMacroGroupToggle>& Fields();

    QString mMacroGroupUID;
    MacroGroupToggleMode mToggleMode;
    bool mDisplayToggle = true;
};
