// Application Launcher: opens the application launcher with the action's settings, or steps the
// one this action already has open.
#pragma once

#include <QtGui/QColor>
#include <QUuid>

#include "Actions/Framework/HActionOf.h"
#include "Actions/InterfaceControl/SwitcherActionSettings.h"
#include "MFramework/XApplicationList.h"
#include "XCAF/XPlistFields.h"

class AApplicationLauncher : public HActionOf<AApplicationLauncher, HActionType::ApplicationLauncher>
{
public:
    AApplicationLauncher() { TakeFieldDefaults(); }

    float DoAction() override;

    const QUuid& GetUUID() const { return mUUID; }
    const QColor& GetColour() const { return mColour; }
    bool GetSwitcherUnderMouse() const { return mSwitcherUnderMouse; }
    bool GetHideOthers() const { return mHideOthers; }
    // Bit 1 the applications folder's, 2 the utilities, 4 the running ones, 8 the recent ones.
    uint16_t GetApplicationMask() const { return mApplicationMask; }
    bool GetExcludeRunning() const { return mExcludeRunning; }
    const XApplicationList& GetIncludedApplications() const { return mIncludedApplications; }
    const XApplicationList& GetExcludedApplications() const { return mExcludedApplications; }
    // Kept as a copy in RGB; a colour that does not convert is kept as none.
    void SetSwitcherColor(const QColor& colour) { mColour = colour.toRgb(); }

private:
    friend HActionOf;
    static const PlistFields<AApplicationLauncher>& Fields();
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    void CopyOtherMembers(const AApplicationLauncher& from);

    QUuid mUUID = QUuid::createUuid();
    QColor mColour = SwitcherActionSettings::DefaultColour(70);
    bool mSwitcherUnderMouse{};
    bool mHideOthers{};
    uint16_t mApplicationMask{};
    bool mExcludeRunning{};
    XApplicationList mIncludedApplications;
    XApplicationList mExcludedApplications;
};
