// Mark Macro: marks, unmarks or toggles the mark of a macro UID (the marks that palettes and
// menus show).
#pragma once

#include <memory>

#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "XCAF/XPlistFields.h"

enum MarkMacroActionType : int32_t
{
    kMarkMacroMark = 0,
    kMarkMacroUnmark = 1,
    kMarkMacroToggle = 2,
};
inline constexpr const char* kMarkMacroActionTypeNames[] = {"Mark", "Unmark", "Toggle"};
inline constexpr PlistEnum<MarkMacroActionType> kMarkMacroActionTypes{kMarkMacroActionTypeNames,
                                                                      kMarkMacroMark};

class AMarkMacro : public HActionOf<AMarkMacro, HActionType::MarkMacro>
{
public:
    AMarkMacro() { TakeFieldDefaults(); }

    QString InternalGetActionDescriptionString() const override;
    XIcon GetActionDescriptionXIconSeenMacros(HMacroSeenSet& seen) const override;
    XIcon GetActionDescriptionXIcon() const override;

    // Fails for an empty UID; the UID need not name a macro.
    float DoAction() override;

    const QString& GetMacroUID() const { return mMacroUID; }
    void SetMacroUID(const QString& uid) { mMacroUID = uid; }
    MarkMacroActionType GetMarkAction() const { return mMarkAction; }
    void SetMarkAction(MarkMacroActionType action) { mMarkAction = action; }

private:
    friend HActionOf;
    static const PlistFields<AMarkMacro>& Fields();
    // Throws XException without a string MacroUID or a known MacroAction.
    void LoadOtherKeys(const QVariantMap& dictionary);

    QString mMacroUID;
    MarkMacroActionType mMarkAction{};
};
