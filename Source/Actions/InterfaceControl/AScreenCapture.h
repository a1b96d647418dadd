// Screen Capture: captures a screen, a window or a rectangle and puts the picture on a
// clipboard.
#pragma once

#include <QVariantMap>

#include "Actions/Framework/HActionOf.h"
#include "Actions/Sources/HScreenArea.h"
#include "MFramework/ClipboardTarget.h"
#include "XCAF/XPlistFields.h"

class AScreenCapture : public HActionOf<AScreenCapture, HActionType::ScreenCapture>
{
public:
    AScreenCapture() { TakeFieldDefaults(); }

    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    float DoAction() override;

    const HScreenArea& GetScreenArea() const { return mArea; }
    void SetScreenArea(const HScreenArea& area) { mArea = area; }
    bool GetIncludeShadows() const { return mIncludeShadows; }
    void SetIncludeShadows(bool include) { mIncludeShadows = include; }
    bool GetAlwaysNominalResolution() const { return mAlwaysNominalResolution; }
    void SetAlwaysNominalResolution(bool nominal) { mAlwaysNominalResolution = nominal; }
    const ClipboardTarget& GetDestination() const { return mDestination; }
    void SetDestination(const ClipboardTarget& destination) { mDestination = destination; }

    // A new action writes to the clipboards and variables the user last chose.
    void UpdateToDefaultValues(bool forNewAction) override;
    std::optional<QStringList> ActionCouldBeRegExStrings() const override { return mArea.ActionCouldBeRegExStrings(); }
private:
    friend HActionOf;
    static const PlistFields<AScreenCapture>& Fields();
    void CopyOtherMembers(const AScreenCapture& from);
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);

    HScreenArea mArea;
    // A window on X11 comes from its own Composite pixmap, which holds no shadow: kept for the
    // file and handed on, it changes nothing there.
    bool mIncludeShadows{};
    bool mAlwaysNominalResolution{};
    ClipboardTarget mDestination;
};
