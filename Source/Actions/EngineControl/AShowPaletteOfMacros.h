// Show Palette of Macros: shows the chosen macros in the duplicate-macro palette and waits
// until that palette closes or another replaces it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QVariantMap>

#include "Actions/Framework/HActionOf.h"
#include "MFramework/MacroPaletteItem.h"
#include "Macros/MacrosAllowed.h"
#include "XCAF/XPlistFields.h"

class AShowPaletteOfMacros : public HActionOf<AShowPaletteOfMacros, HActionType::ShowPaletteOfMacros>
{
public:
    AShowPaletteOfMacros() { TakeFieldDefaults(); }

    QString GetActionTitle() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;

    // No macro selected: nothing is shown and the action is done.
    float DoAction() override;
    bool IsActionCompleted() override;
    void ActionAborted() override;

    // The entries the palette would show now, for the action pane's preview: one per matching
    // macro, in order, each holding a display-only copy of its macro.
    void GetMacroPaletteItemList(std::vector<MacroPaletteItem>& items) const;

    MacrosAllowed& GetMacrosAllowed() { return mMacrosAllowed; }
    const MacrosAllowed& GetMacrosAllowed() const { return mMacrosAllowed; }
    bool GetIncludeInTouchBar() const { return mIncludeInTouchBar; }
    void SetIncludeInTouchBar(bool include) { mIncludeInTouchBar = include; }

private:
    friend HActionOf;
    static const PlistFields<AShowPaletteOfMacros>& Fields();
    // The allowed macros and the theme are whole sub-objects.
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    void CopyOtherMembers(const AShowPaletteOfMacros& from);

    MacrosAllowed mMacrosAllowed;
    bool mIncludeInTouchBar{};
    // The palette's saved appearance; empty: the default palette settings.
    QVariantMap mTheme;
    uint32_t mPaletteNumber = 0;
};
