// Collects every enabled menu path of the front or a chosen application, offers them in the
// pick-by-name window, and selects the one the user chooses once that application is active
// again; the application that was in front comes back afterwards. Cancelling the window fails
// the action.
#pragma once

#include <memory>
#include <optional>

#include <QStringList>

#include "Actions/Executor/HEngineWindows.h"
#include "Actions/Framework/HActionOf.h"
#include "MFramework/ApplicationTarget.h"
#include "Utility/Prompts/ByNameWidth.h"
#include "XCAF/XPlistFields.h"

class ASelectMenuByName : public HActionOf<ASelectMenuByName, HActionType::SelectMenuByName>
{
public:
    ASelectMenuByName();
    ~ASelectMenuByName() override;

    float DoAction() override;
    bool IsActionCompleted() override;
    void ActionAborted() override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    QStringList GetAddActionByNameExtraSearchString() const override;
    // A copy remembers its own search text in the by-name window, under a prompt UID of its own.
    void UpdateForPasteOrAdd() override;
    XIcon GetActionDescriptionXIcon() const override { return mTarget.GetXIcon(); }

    XApplicationIdentifier GetTargetApplication() const { return mTarget.GetTargetApplication(); }
    void SetTarget(const ApplicationTarget& target) { mTarget = target; }

    QString mPromptUID;
    QString mInitialSearch;
    ByNameWidth::Type mWidth = ByNameWidth::kNormal;
    bool mSort = true;
    bool mFullPath = true;

private:
    friend HActionOf;
    static const PlistFields<ASelectMenuByName>& Fields();
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    void CopyOtherMembers(const ASelectMenuByName& from)
    {
        mPromptUID = from.mPromptUID;
        mInitialSearch = from.mInitialSearch;
        mWidth = from.mWidth;
        mSort = from.mSort;
        mFullPath = from.mFullPath;
        mTarget = from.mTarget;
    }
    // Selects the chosen path once the target is active; false while it waits.
    bool SelectAnswer();
    void DropWindow();

    ApplicationTarget mTarget;
    std::unique_ptr<HSelectMenuByNameController> mWindow;
    std::optional<QVRRunningApplication> mWasFrontApp;
    std::optional<QStringList> mAnswerPath;
    bool mAskedToActivate = false;
};
