// Hilite Location: draws a ring, rectangle or oval around a place on the screen (the mouse by
// default) and waits until it has faded.
#pragma once

#include <memory>

#include <QString>

#include "Actions/Executor/HEngineWindows.h"
#include "Actions/Framework/HActionOf.h"
#include "Utility/Text/ArrowString.h"
#include "XCAF/XPlistFields.h"

inline constexpr const char* kHiliteLocationStyleTypeNames[] = {"Rectangle", "Oval", "Target"};
inline constexpr PlistEnum<HHiliteStyle> kHiliteLocationStyleTypes{kHiliteLocationStyleTypeNames,
                                                                   HHiliteStyle::Target};

class AHiliteLocation : public HActionOf<AHiliteLocation, HActionType::HiliteLocation>
{
public:
    AHiliteLocation() { TakeFieldDefaults(); }

    QString InternalGetActionDescriptionString() const override;
    QStringList GetAddActionByNameExtraSearchString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    float DoAction() override;
    bool IsActionCompleted() override;
    void ActionAborted() override;

    // The longest a highlight stays.
    static constexpr double kLongestDisplayTime = 600;

    HHiliteStyle GetStyle() const { return mStyle; }
    bool GetAnimate() const { return mAnimate; }
    const QString& GetDisplayTime() const { return mDisplayTime; }
    // A target or an oval is placed by its centre, a rectangle by its corner.
    ArrowString::StyleSet GetArrowStyles() const
    {
        return mStyle == HHiliteStyle::Rectangle ? ArrowString::StyleSet::kRightDownWidthHeight
                                                 : ArrowString::StyleSet::kRightDownToCenterWidthHeight;
    }
private:
    friend HActionOf;
    static const PlistFields<AHiliteLocation>& Fields();

    HHiliteStyle mStyle{};
    QString mLeft;
    QString mTop;
    QString mWidth;
    QString mHeight;
    bool mAnimate{};
    QString mDisplayTime;
    std::unique_ptr<HHiliteController> mController;
};
