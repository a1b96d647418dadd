// Window Switcher: opens the window switcher with the action's settings, or steps the one this
// action already has open.
#pragma once

#include <QtGui/QColor>
#include <QUuid>

#include "Actions/Framework/HActionOf.h"
#include "Actions/InterfaceControl/SwitcherActionSettings.h"
#include "XCAF/XPlistFields.h"

class AWindowSwitcher : public HActionOf<AWindowSwitcher, HActionType::WindowSwitcher>
{
public:
    AWindowSwitcher() { TakeFieldDefaults(); }

    float DoAction() override;

    const QUuid& GetUUID() const { return mUUID; }
    const QColor& GetColour() const { return mColour; }
    bool GetSwitcherUnderMouse() const { return mSwitcherUnderMouse; }
    bool GetMouseRollover() const { return mMouseRollover; }
    bool GetSortAlphabetically() const { return mSortAlphabetically; }
    // Kept as a copy in RGB; a colour that does not convert is kept as none.
    void SetSwitcherColor(const QColor& colour) { mColour = colour.toRgb(); }

private:
    friend HActionOf;
    static const PlistFields<AWindowSwitcher>& Fields();
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    void CopyOtherMembers(const AWindowSwitcher& from)
    {
        mUUID = from.mUUID;
        mColour = from.mColour;
    }

    QUuid mUUID = QUuid::createUuid();
    QColor mColour = SwitcherActionSettings::DefaultColour(70);
    bool mSwitcherUnderMouse{};
    bool mMouseRollover{};
    bool mSortAlphabetically{};
};
