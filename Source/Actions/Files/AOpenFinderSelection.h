// Open the file manager's selection: each item with its default application, or all with one
// chosen application. Nothing here reports the selection, so it is empty and nothing opens.
#pragma once

#include <optional>

#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "MFramework/ApplicationTarget.h"
#include "Utility/Scheduling/ThreadDataHolder.h"
#include "XCAF/XPlistFields.h"

class AOpenFinderSelection : public HActionOf<AOpenFinderSelection, HActionType::OpenFinderSelection>
{
public:
    AOpenFinderSelection() = default;
    ~AOpenFinderSelection() override;

    float DoAction() override;
    bool IsActionCompleted() override;
    void ActionAborted() override;
    QString InternalGetActionDescriptionString() const override;
    XIcon GetActionDescriptionXIcon() const override;
    virtual XApplicationIdentifier GetTargetApplication() const { return mTarget.GetTargetApplication(); }

    void SetTarget(const ApplicationTarget& target) { mTarget = target; }
    const ApplicationTarget& GetTarget() const { return mTarget; }

private:
    friend HActionOf;
    static const PlistFields<AOpenFinderSelection>& Fields();
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    void CopyOtherMembers(const AOpenFinderSelection& from);

    ApplicationTarget mTarget;
    ThreadDataHolder mSelection;
};
