// Fast User Switch: brings another logged-in user's session to the front. The session comes from
// logind: the one of the user whose full name or login name is the stored name, on the engine's
// seat, a graphical one before any other. Like any script the switch may not happen (no such
// session, no logind); that is logged and never a failure. Naming the user who is already in
// front does nothing.
#pragma once

#include "Actions/Framework/HActionOf.h"
#include "Utility/Scheduling/ThreadFinished.h"
#include "XCAF/XPlistFields.h"

class AFastUserSwitch : public HActionOf<AFastUserSwitch, HActionType::FastUserSwitch>
{
public:
    AFastUserSwitch() { TakeFieldDefaults(); }
    ~AFastUserSwitch() override;

    QString InternalGetActionDescriptionString() const override;
    float DoAction() override;
    bool IsActionCompleted() override { return mToken.IsFinished(); }
    void ActionAborted() override { mToken.AbandonToken(); }

    const QString& GetUserName() const { return mUserName; }
    void SetUserName(const QString& userName) { mUserName = userName; }

private:
    friend HActionOf;
    static const PlistFields<AFastUserSwitch>& Fields();
    void CopyOtherMembers(const AFastUserSwitch& from);

    QString mUserName;
    ThreadFinishedActionToken mToken;
};
