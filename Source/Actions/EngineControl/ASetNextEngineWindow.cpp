#include "Actions/EngineControl/ASetNextEngineWindow.h"

#include <cmath>

#include "Actions/Executor/HExecuteActionListManager.h"
#include "Platform/Desktop.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/Calculate.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kActionKey = QStringLiteral("Action");
const QString kHorizontalKey = QStringLiteral("HorizontalExpression");
const QString kVerticalKey = QStringLiteral("VerticalExpression");
const QString kWidthKey = QStringLiteral("WidthExpression");
const QString kHeightKey = QStringLiteral("HeightExpression");

// The frame the action checks its calculations against, before any window exists.
const QRectF kSampleFrame(100, 100, 200, 200);

// How many of horizontal, vertical, width and height the window action uses, in that order.
int UsedCalculations(int32_t action)
{
    switch (action)
    {
    case kSetNextEngineWindowCenterWindow:
        return 0;
    case kSetNextEngineWindowMoveAndResize:
        return 4;
    default:
        return 2;
    }
}

// The screen holding most of the window, else the main screen; none without screens.
std::optional<QRectF> VisibleFrameFor(const QRectF& frame)
{
    const auto screens = Platform::XDesktop::Current().Screens();
    if (!screens || screens->empty())
        return std::nullopt;
    const Platform::DesktopScreen* best = &screens->front();
    double bestArea = 0;
    for (const Platform::DesktopScreen& screen : *screens)
    {
        const QRectF overlap = screen.frame.intersected(frame);
        const double area = overlap.isEmpty() ? 0 : overlap.width() * overlap.height();
        if (area > bestArea)
        {
            bestArea = area;
            best = &screen;
        }
    }
    return best->visibleFrame.isEmpty() ? best->frame : best->visibleFrame;
}
} // namespace

QV_DEFINE_ACTION_MAKER(ASetNextEngineWindow)
{
    Q_UNUSED(kind);
    return std::make_unique<ASetNextEngineWindow>();
}

void ASetNextEngineWindow::SaveToDictionary(QVariantMap& dictionary) const
{
    dictionary.insert(
        kActionKey, kSetNextEngineWindowActionTypes.StoredName(SetNextEngineWindowActionType(mInfo.mAction)));
    dictionary.insert(kHorizontalKey, mInfo.mHorizontalNumber);
    dictionary.insert(kVerticalKey, mInfo.mVerticalNumber);
    dictionary.insert(kWidthKey, mInfo.mWidthNumber);
    dictionary.insert(kHeightKey, mInfo.mHeightNumber);
}

void ASetNextEngineWindow::InitializeFromDictionary(const QVariantMap& dictionary)
{
    const auto action = kSetNextEngineWindowActionTypes.Find(dictionary.value(kActionKey));
    if (!action)
        QVThrow(QStringLiteral("good"));
    mInfo.mAction = *action;
    mInfo.mHorizontalNumber = PlistString(dictionary.value(kHorizontalKey)).value_or(QStringLiteral("125"));
    mInfo.mVerticalNumber = PlistString(dictionary.value(kVerticalKey)).value_or(QStringLiteral("125"));
    mInfo.mWidthNumber = PlistString(dictionary.value(kWidthKey)).value_or(QStringLiteral("300"));
    mInfo.mHeightNumber = PlistString(dictionary.value(kHeightKey)).value_or(QStringLiteral("300"));
}

std::unique_ptr<HBaseAction> ASetNextEngineWindow::Clone() const
{
    return std::make_unique<ASetNextEngineWindow>(*this);
}

QString ASetNextEngineWindow::InternalGetActionDescriptionString() const
{
    return GetNewActionTitle();
}

QString ASetNextEngineWindow::GetNewActionTitle() const
{
    return qvr::localized(
        QStringLiteral("aSetNextEngineWindow_%1")
            .arg(kSetNextEngineWindowActionTypes.StoredName(SetNextEngineWindowActionType(mInfo.mAction))));
}

QString ASetNextEngineWindow::GetWikiActionTitle() const
{
    return qvr::localized(QStringLiteral("aSetNextEngineWindow_MoveWindowTo"));
}

void ASetNextEngineWindow::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    if (mInfo.mAction == kSetNextEngineWindowCenterWindow)
        return;
    searchee.Add(mInfo.mHorizontalNumber);
    searchee.Add(mInfo.mVerticalNumber);
    if (mInfo.mAction == kSetNextEngineWindowMoveAndResize)
    {
        searchee.Add(mInfo.mWidthNumber);
        searchee.Add(mInfo.mHeightNumber);
    }
}

QVResult<std::array<double, 4>> ASetNextEngineWindow::Evaluate(const SetNextEngineWindowInfo& info,
                                                               const QRectF& frame)
{
    const QVariantMap context{
        {QStringLiteral("WINDOW"),
         QStringLiteral("%1,%2,%3,%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())}};
    const QString* texts[] = {&info.mHorizontalNumber, &info.mVerticalNumber, &info.mWidthNumber,
                              &info.mHeightNumber};
    std::array<double, 4> values{0, 0, 0, 0};
    for (int i = 0; i < UsedCalculations(info.mAction); ++i)
        if (!Calculate::CalculateValue(*texts[i], values[i], &context))
            return QVFailure(*texts[i]);
    return values;
}

QRectF ASetNextEngineWindow::NewFrame(int32_t action, const std::array<double, 4>& v, const QRectF& frame,
                                      const QRectF& visibleFrame)
{
    // std::round takes halves away from zero. The 0.1 keeps a centred window from landing half
    // a point to the right and below when the sizes differ by an odd number.
    switch (action)
    {
    case kSetNextEngineWindowMoveWindowTo:
        return QRectF(std::round(v[0]), std::round(v[1]), frame.width(), frame.height());
    case kSetNextEngineWindowResizeWindowTo:
        return QRectF(frame.x(), frame.y(), std::round(v[0]), std::round(v[1]));
    case kSetNextEngineWindowMoveAndResize:
        return QRectF(v[0], v[1], v[2], v[3]);
    case kSetNextEngineWindowCenterWindow:
        return QRectF(std::round(visibleFrame.x() + visibleFrame.width() / 2 - frame.width() / 2 - 0.1),
                      std::round(visibleFrame.y() + visibleFrame.height() / 2 - frame.height() / 2 - 0.1),
                      frame.width(), frame.height());
    case kSetNextEngineWindowCenterWindowAt:
        return QRectF(std::round(v[0] - frame.width() / 2 - 0.1), std::round(v[1] - frame.height() / 2 - 0.1),
                      frame.width(), frame.height());
    default:
        return frame;
    }
}

QRectF ASetNextEngineWindow::Constrain(const QRectF& wanted, const QRectF& frame, bool resizable,
                                       const QSizeF& minimum)
{
    if (!resizable)
        return QRectF(wanted.topLeft(), frame.size());
    return QRectF(wanted.x(), wanted.y(), std::max(wanted.width(), minimum.width()),
                  std::max(wanted.height(), minimum.height()));
}

float ASetNextEngineWindow::DoAction()
{
    HExecuteActionListManager::ClearExecutingNextEngineWindow();
    const QVResult<std::array<double, 4>> checked = Evaluate(mInfo, kSampleFrame);
    if (!checked)
    {
        ThisActionFailed(QVFormat("Manipulate Window failed to evaluate %@", checked.error()));
        return 5;
    }
    HExecuteActionListManager::SetExecutingNextEngineWindow(QVariant::fromValue(mInfo));
    return 5;
}

void ASetNextEngineWindow::ExecuteActionOnWindow(EngineWindowPlacementTarget& window,
                                                 const QVariant& placement)
{
    SetNextEngineWindowInfo info;
    if (placement.isValid())
    {
        if (placement.metaType() != QMetaType::fromType<SetNextEngineWindowInfo>())
        {
            QVAssertText(false, "[nextEngineWindow isKindOfClass:[SetNextEngineWindowInfo class]]");
            return;
        }
        info = placement.value<SetNextEngineWindowInfo>();
    }
    else
    {
        // A window opened outside a step has no execution to take a placement from.
        if (HExecuteActionListManager::SafeGetThisExecutionGroup().isNull())
            return;
        const QVariant pending = HExecuteActionListManager::ExecutingNextEngineWindow();
        if (pending.metaType() != QMetaType::fromType<SetNextEngineWindowInfo>())
            return;
        HExecuteActionListManager::ClearExecutingNextEngineWindow();
        info = pending.value<SetNextEngineWindowInfo>();
    }

    const QRectF frame = window.Frame();
    const QVResult<std::array<double, 4>> values = Evaluate(info, frame);
    if (!values)
        return;
    QRectF visible = frame;
    if (info.mAction == kSetNextEngineWindowCenterWindow)
    {
        const std::optional<QRectF> screen = VisibleFrameFor(frame);
        if (!screen)
            return;
        visible = *screen;
    }
    const QRectF wanted = NewFrame(info.mAction, *values, frame, visible);
    window.SetFrame(Constrain(wanted, frame, window.IsResizable(), window.MinimumSize()));
}
