// Stand-in: the macro group toggle action as the macro model uses it (its keys, and running it
// on its group). Its titles, description and editor come with the control-flow actions.
#pragma once

#include <memory>

#include <QString>

#include "Actions/HBaseAction.h"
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
