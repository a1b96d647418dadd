// Show Palette of Macros: shows the chosen macros in the duplicate-macro palette and waits
// until that palette closes or another replaces it.
#pragma once

#include <cstdint>
#include <memory>

#include <QVariantMap>

#include "Actions/Framework/HBaseAction.h"
#include "Macros/MacrosAllowed.h"

class AShowPaletteOfMacros : public HBaseAction
{
public:
    AShowPaletteOfMacros() = default;
    AShowPaletteOfMacros(const AShowPaletteOfMacros& other);

    using HBaseAction::SaveToDictionary;
    void SaveToDictionary(QVariantMap& dictionary) const override;
    void InitializeFromDictionary(const QVariantMap& dictionary) override;
    std::unique_ptr<HBaseAction> Clone() const override;
    HActionType GetActionType() const override { return HActionType::ShowPaletteOfMacros; }
    QString GetActionTitle() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;

    // No macro selected: nothing is shown and the action is done.
    float DoAction() override;
    bool IsActionCompleted() override;
    void ActionAborted() override;

    MacrosAllowed& GetMacrosAllowed() { return mMacrosAllowed; }
    bool GetIncludeInTouchBar() const { return mIncludeInTouchBar; }
    void SetIncludeInTouchBar(bool include) { mIncludeInTouchBar = include; }

private:
    MacrosAllowed mMacrosAllowed;
    bool mIncludeInTouchBar = false;
    // The palette's saved appearance; empty: the default palette settings.
    QVariantMap mTheme;
    uint32_t mPaletteNumber = 0;
};
