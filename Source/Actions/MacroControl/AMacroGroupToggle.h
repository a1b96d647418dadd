// Macro Group Toggle: activates, deactivates or shows the palette of a macro group, in any of
// its nine modes. A group's hidden toggle macro holds one in the automatic mode, which applies
// the group's own activation setting; that mode is never stored.
#pragma once

#include <memory>

#include <QString>

#include "Actions/Framework/HActionOf.h"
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

class AMacroGroupToggle : public HActionOf<AMacroGroupToggle, HActionType::MacroGroupToggle>
{
public:
    explicit AMacroGroupToggle(MacroGroupToggleMode mode = kMacroGroupToggleOnceWithPalette);

    QString InternalGetActionDescriptionString() const override;
    QString GetNewActionTitle() const override;

    // Toggles the group with this UID, if there is one; done at once, never fails.
    float DoAction() override;

    const QString& GetMacroGroupUID() const { return mMacroGroupUID; }
    void SetMacroGroupUID(const QString& uid) { mMacroGroupUID = uid; }
    MacroGroupToggleMode GetToggleMode() const { return mToggleMode; }
    void SetToggleMode(MacroGroupToggleMode mode) { mToggleMode = mode; }
    bool GetDisplayToggle() const { return mDisplayToggle; }
    void SetDisplayToggle(bool display) { mDisplayToggle = display; }

private:
    friend HActionOf;
    static const PlistFields<AMacroGroupToggle>& Fields();
    // The automatic mode is never saved, and a file that holds it loads the default mode.
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);

    QString mMacroGroupUID;
    MacroGroupToggleMode mToggleMode;
    bool mDisplayToggle{};
};
