// Selects the item at a stored path of titles in the front or a chosen application's menu bar,
// or, for a path that ends with an empty title, opens the menus along it and leaves them
// showing. A target that is not in front is brought forward for the selection, and the
// application that was in front comes back afterwards.
#pragma once

#include <QStringList>

#include "Actions/Framework/HActionOf.h"
#include "MFramework/ApplicationTarget.h"
#include "XCAF/XPlistFields.h"

class XAXMenuBar;
class XAXUIElement;

class ASelectMenuItem : public HActionOf<ASelectMenuItem, HActionType::SelectMenuItem>
{
public:
    ASelectMenuItem() = default;

    QString InternalGetActionDescriptionString() const override;
    bool MacroUseGetActionDescriptionStringForTitle() const override { return true; }
    float DoAction() override;
    bool CanBeInstigatedByClickAction() const override { return true; }
    void AddMatchStrings(StringSearchee& searchee) const override;
    XIcon GetActionDescriptionXIcon() const override { return mTarget.GetXIcon(); }

    XApplicationIdentifier GetTargetApplication() const { return mTarget.GetTargetApplication(); }
    const ApplicationTarget& GetTarget() const { return mTarget; }
    void SetTarget(const ApplicationTarget& target) { mTarget = target; }
    const QStringList& GetMenuItemPath() const { return mPath; }
    void SetMenuItemPath(const QStringList& path) { mPath = path; }
    // The key equivalent of the item at the path in the chosen application, for a Specific
    // target whose application runs; false otherwise.
    bool GetMenuKeyCommand(uint32_t& modifiers, char16_t& character) const;

    // Presses the item at `path`: an empty error key when it was pressed, else the error key
    // with the status in `status`. A press whose reply does not come back (the application runs
    // a modal dialog from it) counts as done.
    static QString PerformMenu(const XAXMenuBar& menuBar, const QStringList& path, int& status);
    // Presses a found item under those status rules; 0 when done.
    static int PressMenuItem(const XAXUIElement& item);

private:
    friend HActionOf;
    static const PlistFields<ASelectMenuItem>& Fields();
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    void CopyOtherMembers(const ASelectMenuItem& from)
    {
        mPath = from.mPath;
        mTarget = from.mTarget;
    }

    QStringList mPath{QString(), QString()};
    ApplicationTarget mTarget;
};
