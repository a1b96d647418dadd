// Set Next Engine Window: places the next window the engine opens for this execution (an
// alert, a prompt, a result window). The action checks its calculations and leaves them in the
// execution; the window applies them to itself just before it first shows.
#pragma once

#include <array>
#include <memory>
#include <optional>

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>

#include "Actions/Framework/HBaseAction.h"
#include "Actions/EngineControl/SetNextEngineWindowInfo.h"
#include "Platform/QVResult.h"
#include "XCAF/XPlistFields.h"

enum SetNextEngineWindowActionType : int32_t
{
    kSetNextEngineWindowMoveWindowTo = 0,
    kSetNextEngineWindowResizeWindowTo = 1,
    kSetNextEngineWindowMoveAndResize = 2,
    kSetNextEngineWindowCenterWindow = 3,
    kSetNextEngineWindowCenterWindowAt = 4,
};
inline constexpr const char* kSetNextEngineWindowActionTypeNames[] = {
    "MoveWindowTo", "ResizeWindowTo", "MoveAndResize", "CenterWindow", "CenterWindowAt"};
inline constexpr PlistEnum<SetNextEngineWindowActionType> kSetNextEngineWindowActionTypes{
    kSetNextEngineWindowActionTypeNames, kSetNextEngineWindowMoveWindowTo};

// What placing needs of an engine window. Frames are global: origin at the top left of the
// main screen, y downwards.
class EngineWindowPlacementTarget
{
public:
    virtual ~EngineWindowPlacementTarget() = default;
    virtual QRectF Frame() const = 0;
    virtual bool IsResizable() const = 0;
    virtual QSizeF MinimumSize() const = 0;
    // Sets the frame and redraws.
    virtual void SetFrame(const QRectF& frame) = 0;
};

class ASetNextEngineWindow : public HBaseAction
{
public:
    ASetNextEngineWindow() = default;
    ASetNextEngineWindow(const ASetNextEngineWindow& other) = default;

    // Hand-written: its keys live in the shared SetNextEngineWindowInfo, which a field list cannot name.
    using HBaseAction::SaveToDictionary;
    void SaveToDictionary(QVariantMap& dictionary) const override;
    // Throws XException "good" without a known Action.
    void InitializeFromDictionary(const QVariantMap& dictionary) override;
    std::unique_ptr<HBaseAction> Clone() const override;
    HActionType GetActionType() const override { return HActionType::SetNextEngineWindow; }
    QString InternalGetActionDescriptionString() const override;
    QString GetNewActionTitle() const override;
    QString GetWikiActionTitle() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;

    // Fails, leaving no placement, when a calculation does not evaluate.
    float DoAction() override;

    // Places `window` with `placement` (a SetNextEngineWindowInfo), or, when that is invalid,
    // with the running execution's pending placement, which it takes. Nothing happens without
    // a placement or when a calculation fails.
    static void ExecuteActionOnWindow(EngineWindowPlacementTarget& window,
                                      const QVariant& placement = QVariant());

    // The calculations of `info` evaluated against a window of `frame`, in the order the
    // window action uses them; on failure, the text of the first that failed.
    static QVResult<std::array<double, 4>> Evaluate(const SetNextEngineWindowInfo& info, const QRectF& frame);
    // The new frame of a window of `frame` (minimum size and resizability not yet applied);
    // `visibleFrame` is the usable part of the screen that best holds the window.
    static QRectF NewFrame(int32_t action, const std::array<double, 4>& values, const QRectF& frame,
                           const QRectF& visibleFrame);
    // The frame a window takes: a fixed-size window keeps its size, a resizable one no less
    // than its minimum.
    static QRectF Constrain(const QRectF& wanted, const QRectF& frame, bool resizable, const QSizeF& minimum);

    SetNextEngineWindowInfo GetInfo() const { return mInfo; }
    void SetInfo(const SetNextEngineWindowInfo& info) { mInfo = info; }

private:
    SetNextEngineWindowInfo mInfo{0, QStringLiteral("125"), QStringLiteral("125"), QStringLiteral("300"),
                                  QStringLiteral("300")};
};
