// Manipulate Window: moves, resizes, centres, closes, zooms, minimises, restores or selects
// windows of an application, or of the engine itself, through the desktop's window control.
//
// Moves and resizes are queued as steps and applied one per poll of IsActionCompleted, each
// followed by a pause on the engine's clock so that window managers that animate have time to
// finish before the next change reads the frame. The immediate operations happen in DoAction.
#pragma once

#include <deque>
#include <optional>

#include <QPointF>
#include <QSizeF>

#include "Actions/Framework/HBaseAction.h"
#include "MFramework/ApplicationTarget.h"
#include "Platform/Desktop.h"
#include "XCAF/XPlistFields.h"

enum ManipulateWindowTargetType : int32_t
{
    kManipulateWindowFrontWindow = 0,
    kManipulateWindowNamedWindow = 1,
    kManipulateWindowWindowNameContaining = 2,
    kManipulateWindowWindowNameMatching = 3,
    kManipulateWindowWindowIndex = 4,
    kManipulateWindowQVWindowID = 5,
    kManipulateWindowQVLastWindow = 6,
};

enum ManipulateWindowActionType : int32_t
{
    kManipulateWindowResizeWindowByPercent = 0,
    kManipulateWindowResizeWindowBy = 1,
    kManipulateWindowResizeWindowTo = 2,
    kManipulateWindowMoveWindowBy = 3,
    kManipulateWindowMoveWindowTo = 4,
    kManipulateWindowMoveAndResize = 5,
    kManipulateWindowCenterWindow = 6,
    kManipulateWindowCenterWindowAt = 7,
    kManipulateWindowCloseWindow = 8,
    kManipulateWindowZoomWindow = 9,
    kManipulateWindowReallyMinimizeWindow = 10,
    kManipulateWindowUnminimizeWindow = 11,
    kManipulateWindowMinimizeWindow = 12,
    kManipulateWindowSelectWindow = 13,
};

inline constexpr const char* kManipulateWindowTargetTypeNames[] = {
    "FrontWindow",   "NamedWindow", "WindowNameContaining", "WindowNameMatching",
    "WindowIndex",   "QVWindowID",  "QVLastWindow",
};
inline constexpr const char* kManipulateWindowActionTypeNames[] = {
    "ResizeWindowByPercent", "ResizeWindowBy",       "ResizeWindowTo",    "MoveWindowBy",
    "MoveWindowTo",          "MoveAndResize",        "CenterWindow",      "CenterWindowAt",
    "CloseWindow",           "ZoomWindow",           "ReallyMinimizeWindow", "UnminimizeWindow",
    "MinimizeWindow",        "SelectWindow",
};
inline constexpr PlistEnum<ManipulateWindowTargetType> kManipulateWindowTargets{kManipulateWindowTargetTypeNames,
                                                                                kManipulateWindowFrontWindow};
inline constexpr PlistEnum<ManipulateWindowActionType> kManipulateWindowActions{
    kManipulateWindowActionTypeNames, kManipulateWindowResizeWindowByPercent};

class AManipulateWindow : public HBaseAction
{
public:
    AManipulateWindow();
    AManipulateWindow(const AManipulateWindow& other);
    ~AManipulateWindow() override;

    using HBaseAction::SaveToDictionary;
    void SaveToDictionary(QVariantMap& dictionary) const override;
    void InitializeFromDictionary(const QVariantMap& dictionary) override;
    std::unique_ptr<HBaseAction> Clone() const override;
    HActionType GetActionType() const override { return HActionType::ManipulateWindow; }
    QString GetNewActionTitle() const override;
    QStringList GetAddActionByNameExtraSearchString() const override;
    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    std::unique_ptr<HBaseAction> Merge(const HBaseAction& next) const override;
    bool CanBeInstigatedByClickAction() const override { return true; }
    // Only a name that is looked for inside window titles may have been meant as a pattern.
    std::optional<QStringList> ActionCouldBeRegExStrings() const override;

    float DoAction() override;
    bool IsActionCompleted() override;
    void ActionAborted() override;

    XApplicationIdentifier GetTargetApplication() const { return mTarget.GetTargetApplication(); }

    ManipulateWindowActionType GetAction() const { return mAction; }
    void SetAction(ManipulateWindowActionType action) { mAction = action; }
    ManipulateWindowTargetType GetTargeting() const { return mTargeting; }
    void SetTargeting(ManipulateWindowTargetType targeting) { mTargeting = targeting; }
    const QString& GetWindowName() const { return mWindowName; }
    void SetWindowName(const QString& name) { mWindowName = name; }
    const QString& GetHorizontal() const { return mHorizontal; }
    const QString& GetVertical() const { return mVertical; }
    void SetHorizontal(const QString& text) { mHorizontal = text; }
    void SetVertical(const QString& text) { mVertical = text; }
    const QString& GetWidth() const { return mWidth; }
    const QString& GetHeight() const { return mHeight; }
    void SetWidth(const QString& text) { mWidth = text; }
    void SetHeight(const QString& text) { mHeight = text; }
    void SetWindowIndex(const QString& text) { mWindowIndex = text; }
    void SetWindowID(const QString& text) { mWindowID = text; }
    const ApplicationTarget& GetTarget() const { return mTarget; }
    void SetTarget(const ApplicationTarget& target) { mTarget = target; }

    // The origin that centres `size` on `area`: each coordinate less 0.1 and then rounded, so
    // that an odd difference lands up and to the left rather than half a point down and right.
    static QPointF CentredOrigin(const QRectF& area, const QSizeF& size);
    // The screen frame that holds the largest part of `frame` (the first of equals, looking at no
    // more than ten screens), else the zero screen's; nullopt without screens.
    static std::optional<QRectF> ScreenForCentring(const QRectF& frame);

private:
    enum StepKind
    {
        kStepSetPosition = 0,
        kStepSetSize = 1,
        kStepCentreOnScreen = 2,
        kStepCentreAtPoint = 3,
    };
    struct Step
    {
        StepKind kind = kStepSetPosition;
        qint64 window = 0;
        QPointF point;
        QSizeF size;
        double pause = 0;
    };

    void ExecuteActionOnWindow(const Platform::DesktopWindow& window);
    void ApplyStep(const Step& step);
    bool UsesHorizontalAndVertical() const;

    ManipulateWindowActionType mAction = kManipulateWindowResizeWindowByPercent;
    ManipulateWindowTargetType mTargeting = kManipulateWindowFrontWindow;
    QString mWindowName;
    QString mHorizontal = QStringLiteral("125");
    QString mVertical = QStringLiteral("125");
    QString mWidth = QStringLiteral("300");
    QString mHeight = QStringLiteral("300");
    QString mWindowIndex = QStringLiteral("2");
    QString mWindowID = QStringLiteral("%LastWindowID%");
    ApplicationTarget mTarget;
    std::deque<Step> mSteps;
    double mNextStepTime = 0;
};
