#include "Actions/InterfaceControl/AManipulateWindow.h"

#include <cmath>

#include "Actions/Executor/HExecuteActionListManager.h"
#include "Defines/QVPreferences.h"
#include "MFramework/ScreenInfo.h"
#include "Macros/WindowTitles.h"
#include "Platform/Clock.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/Calculate.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/QVRRunningApplication.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

using Platform::DesktopWindow;
using Platform::XDesktop;

namespace
{
const QString kTargetingKey = QStringLiteral("Targeting");
const QString kActionKey = QStringLiteral("Action");
const QString kWindowNameKey = QStringLiteral("WindowName");
const QString kHorizontalKey = QStringLiteral("HorizontalExpression");
const QString kVerticalKey = QStringLiteral("VerticalExpression");
const QString kLegacyHorizontalKey = QStringLiteral("Horizontal");
const QString kLegacyVerticalKey = QStringLiteral("Vertical");
const QString kWidthKey = QStringLiteral("WidthExpression");
const QString kHeightKey = QStringLiteral("HeightExpression");
const QString kWindowIndexKey = QStringLiteral("WindowIndexExpression");
const QString kLegacyWindowIndexKey = QStringLiteral("WindowIndex");
const QString kWindowIDKey = QStringLiteral("WindowID");
const QString kTargetingTypeKey = QStringLiteral("TargetingType");
const QString kTargetApplicationKey = QStringLiteral("TargetApplication");
const QString kDefaultWindowID = QStringLiteral("%LastWindowID%");

constexpr int kMaxCentringScreens = 10;

// An expression, else the older integer key as decimal text, else the default.
QString ExpressionOrLegacy(const QVariantMap& dictionary, const QString& key, const QString& legacyKey,
                           const QString& fallback)
{
    if (auto text = PlistString(dictionary.value(key)))
        return *text;
    if (!legacyKey.isEmpty())
        if (auto number = PlistInteger(dictionary.value(legacyKey)))
            return QString::number(*number);
    return fallback;
}

bool IsEngineTarget(ManipulateWindowTargetType targeting)
{
    return targeting == kManipulateWindowQVWindowID || targeting == kManipulateWindowQVLastWindow;
}

QString FrameText(const QRectF& frame)
{
    return QStringLiteral("%1,%2,%3,%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
}

std::optional<DesktopWindow> CurrentWindow(qint64 number)
{
    auto windows = XDesktop::Current().Windows();
    if (!windows)
        return std::nullopt;
    for (const DesktopWindow& window : *windows)
        if (window.windowNumber == number)
            return window;
    return std::nullopt;
}

} // namespace

QV_DEFINE_ACTION_MAKER(AManipulateWindow)
{
    Q_UNUSED(kind);
    return std::make_unique<AManipulateWindow>();
}

AManipulateWindow::AManipulateWindow() = default;

AManipulateWindow::AManipulateWindow(const AManipulateWindow& other)
    : HBaseAction(other), mAction(other.mAction), mTargeting(other.mTargeting), mWindowName(other.mWindowName),
      mHorizontal(other.mHorizontal), mVertical(other.mVertical), mWidth(other.mWidth), mHeight(other.mHeight),
      mWindowIndex(other.mWindowIndex), mWindowID(other.mWindowID), mTarget(other.mTarget), mSteps(other.mSteps),
      mNextStepTime(other.mNextStepTime)
{
}

AManipulateWindow::~AManipulateWindow() = default;

void AManipulateWindow::SaveToDictionary(QVariantMap& dictionary) const
{
    dictionary.insert(kTargetingKey, kManipulateWindowTargets.StoredName(mTargeting));
    dictionary.insert(kActionKey, kManipulateWindowActions.StoredName(mAction));
    dictionary.insert(kWindowNameKey, mWindowName);
    dictionary.insert(kHorizontalKey, mHorizontal);
    dictionary.insert(kVerticalKey, mVertical);
    dictionary.insert(kWidthKey, mWidth);
    dictionary.insert(kHeightKey, mHeight);
    dictionary.insert(kWindowIndexKey, mWindowIndex);
    if (mWindowID != kDefaultWindowID)
        dictionary.insert(kWindowIDKey, mWindowID);
    if (!IsEngineTarget(mTargeting))
        mTarget.SaveToDictionary(dictionary, kTargetingTypeKey, kTargetApplicationKey);
}

void AManipulateWindow::InitializeFromDictionary(const QVariantMap& dictionary)
{
    const auto targeting = kManipulateWindowTargets.Find(dictionary.value(kTargetingKey));
    const auto action = kManipulateWindowActions.Find(dictionary.value(kActionKey));
    if (!targeting || !action)
        QVThrow(QStringLiteral("good"));
    mTargeting = *targeting;
    mAction = *action;
    mWindowName = PlistString(dictionary.value(kWindowNameKey)).value_or(QString());
    mHorizontal = ExpressionOrLegacy(dictionary, kHorizontalKey, kLegacyHorizontalKey, QStringLiteral("125"));
    mVertical = ExpressionOrLegacy(dictionary, kVerticalKey, kLegacyVerticalKey, QStringLiteral("125"));
    mWidth = ExpressionOrLegacy(dictionary, kWidthKey, QString(), QStringLiteral("300"));
    mHeight = ExpressionOrLegacy(dictionary, kHeightKey, QString(), QStringLiteral("300"));
    mWindowIndex = ExpressionOrLegacy(dictionary, kWindowIndexKey, kLegacyWindowIndexKey, QStringLiteral("2"));
    mWindowID = PlistString(dictionary.value(kWindowIDKey)).value_or(kDefaultWindowID);
    if (mWindowID.isEmpty())
        mWindowID = kDefaultWindowID;
    mTarget.InitializeFromDictionary(dictionary, kTargetingTypeKey, kTargetApplicationKey);
}

std::unique_ptr<HBaseAction> AManipulateWindow::Clone() const
{
    return std::make_unique<AManipulateWindow>(*this);
}

QString AManipulateWindow::GetNewActionTitle() const
{
    switch (mAction)
    {
    case kManipulateWindowResizeWindowByPercent:
    case kManipulateWindowResizeWindowBy:
    case kManipulateWindowResizeWindowTo:
        return qvr::localized(QStringLiteral("aManipulateWindow_New_ResizeWindow"));
    case kManipulateWindowMoveAndResize:
        return qvr::localized(QStringLiteral("aManipulateWindow_New_MoveAndResizeWindow"));
    case kManipulateWindowMoveWindowBy:
    case kManipulateWindowMoveWindowTo:
    case kManipulateWindowCenterWindow:
    case kManipulateWindowCenterWindowAt:
        return qvr::localized(QStringLiteral("aManipulateWindow_New_MoveWindow"));
    case kManipulateWindowSelectWindow:
        return qvr::localized(QStringLiteral("aManipulateWindow_New_SelectWindow"));
    default:
        return qvr::localized(QStringLiteral("aManipulateWindow_New_ManipulateWindow"));
    }
}

QStringList AManipulateWindow::GetAddActionByNameExtraSearchString() const
{
    return {QStringLiteral("close"),    QStringLiteral("resize"),     QStringLiteral("move"),
            QStringLiteral("zoom"),     QStringLiteral("center"),     QStringLiteral("minimize"),
            QStringLiteral("unminimize"), QStringLiteral("minimise"), QStringLiteral("unminimise")};
}

QString AManipulateWindow::InternalGetActionDescriptionString() const
{
    QString target = qvr::localized(QStringLiteral("aManipulateWindow_%1TitleFormat")
                                        .arg(kManipulateWindowTargets.StoredName(mTargeting)));
    switch (mTargeting)
    {
    case kManipulateWindowFrontWindow:
    case kManipulateWindowQVLastWindow:
        break;
    case kManipulateWindowWindowIndex:
        target = QVFormat(target, mWindowIndex);
        break;
    case kManipulateWindowQVWindowID:
        target = QVFormat(target, mWindowID);
        break;
    default:
        target = QVFormat(target, mWindowName);
        break;
    }
    return QVFormat(qvr::localized(QStringLiteral("aManipulateWindow_%1Format")
                                       .arg(kManipulateWindowActions.StoredName(mAction))),
                    target);
}

bool AManipulateWindow::UsesHorizontalAndVertical() const
{
    return mAction != kManipulateWindowCenterWindow && mAction < kManipulateWindowCloseWindow;
}

void AManipulateWindow::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mWindowName);
    if (UsesHorizontalAndVertical())
    {
        searchee.Add(mHorizontal);
        searchee.Add(mVertical);
    }
    if (mAction == kManipulateWindowMoveAndResize)
    {
        searchee.Add(mWidth);
        searchee.Add(mHeight);
    }
    if (mTargeting == kManipulateWindowWindowIndex)
        searchee.Add(mWindowIndex);
    searchee.Add(mTarget.GetDisplayName());
}

std::unique_ptr<HBaseAction> AManipulateWindow::Merge(const HBaseAction& next) const
{
    const auto* other = dynamic_cast<const AManipulateWindow*>(&next);
    if (!other || mTargeting != kManipulateWindowFrontWindow || other->mTargeting != kManipulateWindowFrontWindow ||
        !mTarget.SameSpecificApplication(other->mTarget))
        return nullptr;
    const bool resizing = mAction == kManipulateWindowResizeWindowBy || mAction == kManipulateWindowResizeWindowTo;
    const bool moving = mAction == kManipulateWindowMoveWindowBy || mAction == kManipulateWindowMoveWindowTo;
    const ManipulateWindowActionType to = resizing ? kManipulateWindowResizeWindowTo : kManipulateWindowMoveWindowTo;
    const ManipulateWindowActionType by = resizing ? kManipulateWindowResizeWindowBy : kManipulateWindowMoveWindowBy;
    if (!resizing && !moving)
        return nullptr;
    if (other->mAction == to)
    {
        auto merged = std::make_unique<AManipulateWindow>(*this);
        merged->mAction = to;
        merged->mHorizontal = other->mHorizontal;
        merged->mVertical = other->mVertical;
        return merged;
    }
    if (other->mAction == by)
    {
        int64_t h1 = 0, v1 = 0, h2 = 0, v2 = 0;
        if (!Calculate::SimpleIntegerValue(mHorizontal, h1) || !Calculate::SimpleIntegerValue(mVertical, v1) ||
            !Calculate::SimpleIntegerValue(other->mHorizontal, h2) ||
            !Calculate::SimpleIntegerValue(other->mVertical, v2))
            return nullptr;
        auto merged = std::make_unique<AManipulateWindow>(*this);
        merged->mHorizontal = QString::number(h1 + h2);
        merged->mVertical = QString::number(v1 + v2);
        return merged;
    }
    return nullptr;
}

float AManipulateWindow::DoAction()
{
    QVAssertMainThread();
    mSteps.clear();
    XDesktop& desktop = XDesktop::Current();
    if (!desktop.HasAccessibilityPermission())
    {
        ThisActionFailed(QStringLiteral("Manipulate Window action required Accessibility which is disabled"));
        return 0;
    }
    const bool engineTarget = IsEngineTarget(mTargeting);
    std::optional<QVRRunningApplication> application;
    if (engineTarget)
        application = QVRRunningApplication::ThisApplication();
    else
        application = mTarget.GetCurrentlyTargetedRunningApplication();
    if (!application || application->IsNull())
    {
        ThisActionFailed(QStringLiteral("Manipulate Window action could not find target application"));
        return 0;
    }
    const qint64 process = application->processIdentifier();
    if (process <= 0)
    {
        ThisActionFailed(QStringLiteral("Manipulate Window action could not get target application"));
        return 0;
    }

    float credit = 0;
    if (mTargeting == kManipulateWindowFrontWindow)
    {
        if (auto window = ScreenInfo::FocusedOrMainWindow(process))
        {
            ExecuteActionOnWindow(*window);
            credit = 2;
        }
        mNextStepTime = Platform::Clock::Get().EventTime() - 1;
        return credit;
    }

    const bool nameTarget = mTargeting == kManipulateWindowNamedWindow ||
                            mTargeting == kManipulateWindowWindowNameContaining ||
                            mTargeting == kManipulateWindowWindowNameMatching;
    QString name;
    std::function<bool(const std::optional<QString>&)> titleMatches;
    if (nameTarget)
    {
        name = TokenText::GetResult(
            mWindowName,
            {.mode = mTargeting == kManipulateWindowWindowNameMatching ? kTextTokensOnly : kNormal,
             .timeSaved = &credit});
        if (mTargeting == kManipulateWindowNamedWindow)
            titleMatches = [&](const std::optional<QString>& title) { return WindowTitleIsCaseInsensitiveEqual(title, name); };
        else if (mTargeting == kManipulateWindowWindowNameContaining)
            titleMatches = [&](const std::optional<QString>& title)
            { return title && qvr::qvr_caseInsensitiveContainsString(*title, name); };
        else
            titleMatches = [&](const std::optional<QString>& title) { return WindowTitleIsMatchedByRegex(title, name); };
    }

    std::optional<std::vector<DesktopWindow>> windows;
    if (engineTarget)
    {
        if (auto all = desktop.Windows())
        {
            windows.emplace();
            for (DesktopWindow& window : *all)
                if (window.processIdentifier == process)
                    windows->push_back(std::move(window));
        }
    }
    else if (nameTarget)
        // Only the windows found by name have their frames read.
        windows = ScreenInfo::NewGoodWindowList(process, titleMatches);
    else
        windows = ScreenInfo::NewGoodWindowList(process);
    if (!windows)
    {
        ThisActionFailed(QStringLiteral("Manipulate Window could not get window list"));
        return 0;
    }

    switch (mTargeting)
    {
    case kManipulateWindowWindowIndex:
    {
        double value = 0;
        if (!Calculate::CalculateValue(mWindowIndex, value))
        {
            ThisActionFailed(QVFormat("Manipulate Window Image failed to evaluate %@", mWindowIndex));
            return 0;
        }
        const double rounded = std::round(value);
        const auto count = double(windows->size());
        if (rounded >= 1 && rounded <= count)
            ExecuteActionOnWindow((*windows)[size_t(rounded) - 1]);
        else if (rounded <= -1 && rounded >= -count)
            ExecuteActionOnWindow((*windows)[size_t(count + rounded)]);
        else
        {
            ThisActionFailed(QVFormat("Manipulate Window failed to find window with index %ld", long(rounded)));
            return 0;
        }
        credit = 5;
        break;
    }
    case kManipulateWindowQVWindowID:
    case kManipulateWindowQVLastWindow:
    {
        QString id;
        if (mTargeting == kManipulateWindowQVWindowID)
            id = TokenText::GetResult(mWindowID, {.timeSaved = &credit});
        else
            id = HExecuteActionListManager::ExecutingLastWindowID();
        bool ok = false;
        const qint64 number = id.trimmed().toLongLong(&ok);
        const DesktopWindow* engineWindow = nullptr;
        for (const DesktopWindow& window : *windows)
            if (ok && window.windowNumber == number)
                engineWindow = &window;
        if (!engineWindow)
        {
            ThisActionFailed(QStringLiteral("Manipulate Window failed to find engine window with id “%1”").arg(id));
            return credit;
        }
        // The engine window's record and the listed window are matched by title and frame, so
        // that a window replaced under the same number is not mistaken for the one recorded.
        const DesktopWindow recorded = *engineWindow;
        bool any = false;
        for (const DesktopWindow& window : *windows)
            if (window.title == recorded.title && window.frame == recorded.frame)
            {
                ExecuteActionOnWindow(window);
                any = true;
            }
        if (!any)
        {
            ThisActionFailed(QStringLiteral("Manipulate Window could not find any matching engine windows"));
            return credit;
        }
        credit += 10;
        break;
    }
    default:
    {
        bool any = false;
        for (const DesktopWindow& window : *windows)
        {
            ExecuteActionOnWindow(window);
            any = true;
        }
        if (!any)
        {
            ThisActionFailed(QStringLiteral("Manipulate Window could not find any matching windows"));
            return credit;
        }
        credit += 10;
        break;
    }
    }
    mNextStepTime = Platform::Clock::Get().EventTime() - 1;
    return credit;
}

void AManipulateWindow::ExecuteActionOnWindow(const DesktopWindow& window)
{
    const double framePause = QVPreferences::Get(QVPreferences::kWindowSetFrameAnimationTimeID);
    const double singlePause =
        QVPreferences::Get(QVPreferences::kWindowSetSingleAnimationTimeID).value_or(framePause);
    const QRectF frame = window.frame;
    const QVariantMap context{{QStringLiteral("WINDOW"), FrameText(frame)}};

    const QString* texts[] = {&mHorizontal, &mVertical, &mWidth, &mHeight};
    int used = 0;
    if (mAction == kManipulateWindowMoveAndResize)
        used = 4;
    else if (UsesHorizontalAndVertical())
        used = 2;
    double v[4] = {0, 0, 0, 0};
    for (int i = 0; i < used; ++i)
        if (!Calculate::CalculateValue(*texts[i], v[i], &context))
        {
            ThisActionFailed(QVFormat("Manipulate Window failed to evaluate %@", *texts[i]));
            return;
        }
    const double h = v[0], vv = v[1];
    const qint64 number = window.windowNumber;
    auto queue = [&](StepKind kind, QPointF point, QSizeF size, double pause)
    { mSteps.push_back(Step{kind, number, point, size, pause}); };
    XDesktop& desktop = XDesktop::Current();
    auto report = [&](const QVResult<void>& result)
    {
        if (!result)
            QVLog("always", "Manipulate Window: %@", result.error());
    };

    switch (mAction)
    {
    case kManipulateWindowResizeWindowByPercent:
        queue(kStepSetSize, {}, QSizeF(frame.width() * h / 100, frame.height() * vv / 100), singlePause);
        break;
    case kManipulateWindowResizeWindowBy:
        queue(kStepSetSize, {}, QSizeF(frame.width() + std::round(h), frame.height() + std::round(vv)), singlePause);
        break;
    case kManipulateWindowResizeWindowTo:
        queue(kStepSetSize, {}, QSizeF(std::round(h), std::round(vv)), singlePause);
        break;
    case kManipulateWindowMoveWindowBy:
        queue(kStepSetPosition, QPointF(frame.x() + std::round(h), frame.y() + std::round(vv)), {}, singlePause);
        break;
    case kManipulateWindowMoveWindowTo:
        queue(kStepSetPosition, QPointF(std::round(h), std::round(vv)), {}, singlePause);
        break;
    case kManipulateWindowMoveAndResize:
        for (int i = 0; i < 2; ++i)
        {
            queue(kStepSetPosition, QPointF(std::round(h), vv), {}, framePause);
            queue(kStepSetSize, {}, QSizeF(std::round(v[2]), v[3]), framePause);
        }
        break;
    case kManipulateWindowCenterWindow:
        queue(kStepCentreOnScreen, {}, {}, singlePause);
        break;
    case kManipulateWindowCenterWindowAt:
        queue(kStepCentreAtPoint, QPointF(std::round(h), std::round(vv)), {}, singlePause);
        break;
    case kManipulateWindowCloseWindow:
        report(desktop.CloseWindow(number));
        break;
    case kManipulateWindowZoomWindow:
        report(desktop.ZoomWindow(number));
        break;
    case kManipulateWindowReallyMinimizeWindow:
        report(desktop.SetWindowMinimized(number, true));
        break;
    case kManipulateWindowUnminimizeWindow:
        report(desktop.SetWindowMinimized(number, false));
        break;
    case kManipulateWindowMinimizeWindow:
        if (auto minimized = desktop.IsWindowMinimized(number))
            report(desktop.SetWindowMinimized(number, !*minimized));
        else
            report(QVFailure(minimized.error()));
        break;
    case kManipulateWindowSelectWindow:
        report(desktop.MakeWindowMain(number));
        report(desktop.ActivateApplication(window.processIdentifier, false));
        break;
    }
}

QPointF AManipulateWindow::CentredOrigin(const QRectF& area, const QSizeF& size)
{
    return QPointF(std::round(area.x() + (area.width() - size.width()) / 2 - 0.1),
                   std::round(area.y() + (area.height() - size.height()) / 2 - 0.1));
}

std::optional<QRectF> AManipulateWindow::ScreenForCentring(const QRectF& frame)
{
    const std::vector<ScreenInfo::Display> screens = ScreenInfo::AllScreens();
    if (screens.empty())
        return std::nullopt;
    std::optional<QRectF> best;
    double bestArea = 0;
    int considered = 0;
    for (const ScreenInfo::Display& display : screens)
    {
        const QRectF overlap = display.screen.frame.intersected(frame);
        if (overlap.isEmpty())
            continue;
        if (++considered > kMaxCentringScreens)
            break;
        const double area = overlap.width() * overlap.height();
        if (!best || area > bestArea)
        {
            best = display.screen.frame;
            bestArea = area;
        }
    }
    return best ? best : std::optional<QRectF>(screens.front().screen.frame);
}

void AManipulateWindow::ApplyStep(const Step& step)
{
    XDesktop& desktop = XDesktop::Current();
    QVResult<void> result;
    switch (step.kind)
    {
    case kStepSetPosition:
        result = desktop.SetWindowOrigin(step.window, step.point);
        break;
    case kStepSetSize:
        result = desktop.SetWindowSize(step.window, step.size);
        break;
    case kStepCentreOnScreen:
    case kStepCentreAtPoint:
    {
        const std::optional<DesktopWindow> window = CurrentWindow(step.window);
        if (!window)
            return;
        QPointF origin;
        if (step.kind == kStepCentreAtPoint)
            origin = QPointF(std::round(step.point.x() - window->frame.width() / 2 - 0.1),
                             std::round(step.point.y() - window->frame.height() / 2 - 0.1));
        else if (auto screen = ScreenForCentring(window->frame))
            origin = CentredOrigin(*screen, window->frame.size());
        else
            return;
        result = desktop.SetWindowOrigin(step.window, origin);
        break;
    }
    }
    if (!result)
        QVLog("always", "Manipulate Window: %@", result.error());
}

bool AManipulateWindow::IsActionCompleted()
{
    const double now = Platform::Clock::Get().EventTime();
    if (now < mNextStepTime)
        return false;
    if (mSteps.empty())
        return true;
    const Step step = mSteps.front();
    mSteps.pop_front();
    ApplyStep(step);
    mNextStepTime = now + step.pause;
    return false;
}

void AManipulateWindow::ActionAborted()
{
    mSteps.clear();
}

std::optional<QStringList> AManipulateWindow::ActionCouldBeRegExStrings() const
{
    if (mTargeting == kManipulateWindowWindowNameContaining)
        return QStringList{mWindowName};
    return std::nullopt;
}
