// Mark Macro: marks, unmarks or toggles the mark of a macro UID (the marks that palettes and
// menus show).
#pragma once

#include <memory>

#include <QString>

#include "Actions/Framework/HBaseAction.h"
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

class AMarkMacro : public HBaseAction
{
public:
    AMarkMacro() = default;
    AMarkMacro(const AMarkMacro& other);

    using HBaseAction::SaveToDictionary;
    void SaveToDictionary(QVariantMap& dictionary) const override;
    // Throws XException without a string MacroUID or a known MacroAction.
    void InitializeFromDictionary(const QVariantMap& dictionary) override;
    std::unique_ptr<HBaseAction> Clone() const override;
    HActionType GetActionType() const override { return HActionType::MarkMacro; }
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
    static const PlistFields<AMarkMacro>& Fields();

    QString mMacroUID;
    MarkMacroActionType mMarkAction = kMarkMacroMark;
};
