// Program Switcher: opens the application switcher with the action's settings, or steps the one
// this action already has open.
#pragma once

#include <QtGui/QColor>
#include <QUuid>

#include "Actions/Framework/HActionOf.h"
#include "Actions/InterfaceControl/SwitcherActionSettings.h"
#include "MFramework/PSSwitcherApplicationList.h"
#include "MFramework/XApplicationList.h"
#include "XCAF/XPlistFields.h"

enum ProgramSwitcherWindowType : int32_t
{
    kProgramSwitcherVerticalList = 0,
    kProgramSwitcherHorizontalIcons = 1,
    kProgramSwitcherIconGrid = 2,
    kProgramSwitcherCoverFlow = 3,
};

class AProgramSwitcher : public HActionOf<AProgramSwitcher, HActionType::ProgramSwitcher>
{
public:
    AProgramSwitcher() { TakeFieldDefaults(); }

    float DoAction() override;

    const QUuid& GetUUID() const { return mUUID; }
    PSApplicationSortOrderType GetSortOrder() const { return mSortOrder; }
    ProgramSwitcherWindowType GetWindowType() const { return mWindowType; }
    const QColor& GetColour() const { return mColour; }
    int GetIconSize() const { return mIconSize; }
    bool GetSwitcherUnderMouse() const { return mSwitcherUnderMouse; }
    bool GetHideOthers() const { return mHideOthers; }
    bool GetMouseRollover() const { return mMouseRollover; }
    const XApplicationList& GetIncludedApplications() const { return mIncludedApplications; }
    // 16 to 128; any other size is refused with an assertion and the old one stays.
    void SetIconSize(int16_t size);
    // Kept as a copy in RGB; a colour that does not convert is kept as none.
    void SetSwitcherColor(const QColor& colour) { mColour = colour.toRgb(); }

private:
    friend HActionOf;
    static const PlistFields<AProgramSwitcher>& Fields();
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    void CopyOtherMembers(const AProgramSwitcher& from);

    QUuid mUUID = QUuid::createUuid();
    PSApplicationSortOrderType mSortOrder{};
    ProgramSwitcherWindowType mWindowType{};
    QColor mColour = SwitcherActionSettings::DefaultColour(50);
    int16_t mIconSize{};
    bool mSwitcherUnderMouse{};
    bool mHideOthers{};
    bool mMouseRollover{};
    XApplicationList mIncludedApplications;
};
