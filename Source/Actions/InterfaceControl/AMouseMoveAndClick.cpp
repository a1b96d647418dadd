#include "Actions/InterfaceControl/AMouseMoveAndClick.h"

#include <algorithm>
#include <cmath>

#include <QRegularExpression>

#include "Actions/Executor/HEngineWindows.h"
#include "Actions/Framework/HExecutorInterface.h"
#include "Defines/QVPreferences.h"
#include "Defines/QVVariables.h"
#include "MFramework/ApplicationTarget.h"
#include "MFramework/AssistiveDevices.h"
#include "MFramework/ScreenInfo.h"
#include "MFramework/UCGRemoteControl.h"
#include "Platform/Desktop.h"
#include "Platform/QVFormat.h"
#include "Utility/Images/QVImageExtensions.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/Calculate.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
constexpr const char* kLogCategory = "MouseMoveAndClick";

enum class MouseActionType : int32_t
{
    Move = 0,
    Click,
    MoveAndClick,
};
constexpr const char* kMouseActionTypeNames[] = {"Move", "Click", "MoveAndClick"};
constexpr PlistEnum<MouseActionType> kMouseActionTypes{kMouseActionTypeNames, MouseActionType::MoveAndClick};
constexpr const char* kMouseRelativeTypeNames[] = {"Screen", "Window", "Mouse", "Image", "Absolute"};
constexpr PlistEnum<MouseRelativeType> kMouseRelativeTypes{kMouseRelativeTypeNames, MouseRelativeType::Window};
constexpr const char* kMouseRelativeCornerTypeNames[] = {"TopLeft", "TopRight", "BottomLeft", "BottomRight",
                                                         "Center"};
constexpr PlistEnum<MouseRelativeCornerType> kMouseRelativeCornerTypes{kMouseRelativeCornerTypeNames,
                                                                       MouseRelativeCornerType::TopLeft};
constexpr const char* kMouseDragTypeNames[] = {"None", "To", "Absolute", "Relative", "Hold"};
constexpr PlistEnum<MouseDragType> kMouseDragTypes{kMouseDragTypeNames, MouseDragType::None};
constexpr const char* kFindImageSelectionTypeNames[] = {"Unique", "Best", "Top", "Left", "Bottom", "Right"};
constexpr PlistEnum<AFindImageSelectionType> kFindImageSelectionTypes{kFindImageSelectionTypeNames,
                                                                      AFindImageSelectionType::Unique};

const QString kMouseMoveAndClickActionKey = QStringLiteral("Action");
const QString kClickCountKey = QStringLiteral("ClickCount");
const QString kScreenAreaKey = QStringLiteral("ScreenArea");
const QString kMouseMoveAndClickHorizontalKey = QStringLiteral("HorizontalPositionExpression");
const QString kMouseMoveAndClickVerticalKey = QStringLiteral("VerticalPositionExpression");
const QString kRecordedDetailsKey = QStringLiteral("RecordedDetails");
const QString kImageSelectionKey = QStringLiteral("ImageSelection");
const QString kWaitForImageKey = QStringLiteral("WaitForImage");
constexpr uint32_t kDefaultFuzz = 15;
// Past this many pixels between button down and up a recorded click is a drag.
constexpr double kRecordedDragSlop = 4.5;

QString Number(double value)
{
    return QString::number(value, 'g', 17);
}
QString PointText(QPointF point)
{
    return QStringLiteral("{%1, %2}").arg(Number(point.x()), Number(point.y()));
}
QString RectText(const QRectF& rect)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(Number(rect.x()), Number(rect.y()), Number(rect.width()), Number(rect.height()));
}
// The text forms "{x, y}" and "{{x, y}, {w, h}}", read strictly: anything else is no value.
std::optional<std::vector<double>> NumbersOfText(const QVariant& value, const QRegularExpression& form)
{
    const std::optional<QString> text = PlistString(value);
    if (!text || text->size() > 200)
        return std::nullopt;
    const QRegularExpressionMatch match = form.match(*text);
    if (!match.hasMatch())
        return std::nullopt;
    std::vector<double> numbers;
    for (int group = 1; group <= match.lastCapturedIndex(); ++group)
    {
        bool ok = false;
        const double number = match.captured(group).toDouble(&ok);
        if (!ok || !std::isfinite(number))
            return std::nullopt;
        numbers.push_back(number);
    }
    return numbers;
}
#define QV_NUMBER_PATTERN "\\s*([-+]?[0-9]*\\.?[0-9]+(?:[eE][-+]?[0-9]+)?)\\s*"
std::optional<QPointF> PointOfText(const QVariant& value)
{
    static const QRegularExpression form(QStringLiteral("^\\{" QV_NUMBER_PATTERN "," QV_NUMBER_PATTERN "\\}$"));
    const auto numbers = NumbersOfText(value, form);
    if (!numbers)
        return std::nullopt;
    return QPointF((*numbers)[0], (*numbers)[1]);
}
std::optional<QRectF> RectOfText(const QVariant& value)
{
    static const QRegularExpression form(QStringLiteral("^\\{\\s*\\{" QV_NUMBER_PATTERN "," QV_NUMBER_PATTERN
                                                        "\\}\\s*,\\s*\\{" QV_NUMBER_PATTERN "," QV_NUMBER_PATTERN
                                                        "\\}\\s*\\}$"));
    const auto numbers = NumbersOfText(value, form);
    if (!numbers)
        return std::nullopt;
    return QRectF((*numbers)[0], (*numbers)[1], (*numbers)[2], (*numbers)[3]);
}
#undef QV_NUMBER_PATTERN

QPointF Rounded(QPointF point)
{
    return {std::round(point.x()), std::round(point.y())};
}

// A legacy whole-number position when the expression key is missing.
void ReadExpression(const QVariantMap& dictionary, const QString& key, const char* legacyKey, QString& text)
{
    if (PlistString(dictionary.value(key)))
        return;
    if (const std::optional<qint64> legacy = PlistInteger(dictionary.value(QLatin1String(legacyKey))))
        text = QString::number(*legacy);
    else
        text = QStringLiteral("0");
}
} // namespace

QV_DEFINE_ACTION_MAKER(AMouseMoveAndClick)
{
    Q_UNUSED(kind);
    return std::make_unique<AMouseMoveAndClick>();
}

AMouseMoveAndClick::~AMouseMoveAndClick()
{
    mSearchToken.AbandonToken();
    mPostToken.AbandonToken();
}

const PlistFields<AMouseMoveAndClick>& AMouseMoveAndClick::Fields()
{
    using A = AMouseMoveAndClick;
    static const PlistFields<A> fields{
        PlistKey<&A::mClickCount>(kClickCountKey, 1, PlistWrite::Always),
        PlistKey<&A::mButton>(QStringLiteral("Button"), 0u, PlistWrite::Always)
            .ReadWith([](A& action, const QVariant& value) { action.mButton = PlistUnsigned32(value).value_or(0); }),
        PlistKey<&A::mRelative>(QStringLiteral("Relative"), kMouseRelativeTypes, PlistWrite::Always),
        PlistKey<&A::mCorner>(QStringLiteral("RelativeCorner"), kMouseRelativeCornerTypes, PlistWrite::Always),
        PlistKey<&A::mHorizontal>(kMouseMoveAndClickHorizontalKey, QStringLiteral("0"), PlistWrite::Always),
        PlistKey<&A::mVertical>(kMouseMoveAndClickVerticalKey, QStringLiteral("0"), PlistWrite::Always),
        PlistKey<&A::mModifiers>(QStringLiteral("Modifiers"), 0u, PlistWrite::Always)
            .ReadWith([](A& action, const QVariant& value)
                      { action.mModifiers = PlistUnsigned32(value).value_or(0); }),
        PlistKey<&A::mDrag>(QStringLiteral("MouseDrag"), kMouseDragTypes, PlistWrite::Always),
        PlistKey<&A::mDragHorizontal>(QStringLiteral("DragHorizontalPosition"), QStringLiteral("0"),
                                      PlistWrite::Always),
        PlistKey<&A::mDragVertical>(QStringLiteral("DragVerticalPosition"), QStringLiteral("0"), PlistWrite::Always),
        PlistKey<&A::mRestoreMouseLocation>(QStringLiteral("RestoreMouseLocation"), false, PlistWrite::Always),
        PlistKey<&A::mSelection>(kImageSelectionKey, kFindImageSelectionTypes, PlistWrite::IfNotDefault),
        PlistKey<&A::mFuzz>(QStringLiteral("Fuzz"), kDefaultFuzz, PlistWrite::Always)
            .ReadWith([](A& action, const QVariant& value)
                      { action.mFuzz = PlistUnsigned32(value).value_or(kDefaultFuzz); }),
        PlistKey<&A::mDisplayMatches>(QStringLiteral("DisplayMatches"), false, PlistWrite::Always),
        PlistKey<&A::mWaitForImage>(kWaitForImageKey, false, PlistWrite::IfNotDefault)
            .SavedWhen([](const A& action) { return action.mRelative == MouseRelativeType::Image; }),
    };
    return fields;
}

void AMouseMoveAndClick::SaveOtherKeys(QVariantMap& dictionary) const
{
    const MouseActionType action = mClickCount == 0       ? MouseActionType::Move
                                   : mRestoreMouseLocation ? MouseActionType::Click
                                                           : MouseActionType::MoveAndClick;
    dictionary.insert(kMouseMoveAndClickActionKey, kMouseActionTypes.StoredName(action));
    if (mRelative == MouseRelativeType::Image)
    {
        dictionary.insert(kScreenAreaKey, mArea.CopyToPropertyList());
        mImageSource.SaveToDictionary(dictionary);
    }
}

void AMouseMoveAndClick::SaveToDictionary(QVariantMap& dictionary, bool includeRecordedDetails) const
{
    SaveToDictionary(dictionary);
    if (includeRecordedDetails && mRecordedDetails)
        dictionary.insert(kRecordedDetailsKey, *mRecordedDetails);
}

void AMouseMoveAndClick::LoadOtherKeys(const QVariantMap& dictionary)
{
    if (const std::optional<qint64> count = PlistIntegerIn(dictionary.value(kClickCountKey), INT32_MIN, INT32_MAX))
        mClickCount = int32_t(*count);
    else
        mClickCount = kMouseActionTypes.Read(dictionary.value(kMouseMoveAndClickActionKey)) == MouseActionType::Move ? 0 : 1;
    mArea = HScreenArea();
    mArea.LoadFromPropertyList(dictionary.value(kScreenAreaKey));
    ReadExpression(dictionary, kMouseMoveAndClickHorizontalKey, "HorizontalPosition", mHorizontal);
    ReadExpression(dictionary, kMouseMoveAndClickVerticalKey, "VerticalPosition", mVertical);
    mRecordedDetails = PlistDictionary(dictionary.value(kRecordedDetailsKey));
    mImageSource.InitializeFromDictionary(dictionary);
}

void AMouseMoveAndClick::CopyOtherMembers(const AMouseMoveAndClick& from)
{
    QVAssertText(from.mSearchToken.IsFinished() && from.mPostToken.IsFinished(),
                 "other.mToken == ThreadFinished::kNull");
    mImageSource = from.mImageSource;
    mArea = from.mArea;
    mRecordedDetails = from.mRecordedDetails;
    mRect = from.mRect;
    mFound = from.mFound;
    mClickOffset = from.mClickOffset;
    mDragValues = from.mDragValues;
    mPosted = from.mPosted;
    mInstance = from.mInstance;
    mFoundImageResult = from.mFoundImageResult;
    mStoreFoundImage = from.mStoreFoundImage;
    mNeedle = from.mNeedle;
    mCancelMessage = from.mCancelMessage;
}

void AMouseMoveAndClick::SetHorizontalPos(double value)
{
    mHorizontal = QString::number(qint64(std::round(value)));
}
void AMouseMoveAndClick::SetVerticalPos(double value)
{
    mVertical = QString::number(qint64(std::round(value)));
}
void AMouseMoveAndClick::SetDragHorizontalPos(double value)
{
    mDragHorizontal = QString::number(qint64(std::round(value)));
}
void AMouseMoveAndClick::SetDragVerticalPos(double value)
{
    mDragVertical = QString::number(qint64(std::round(value)));
}

QStringList AMouseMoveAndClick::GetAddActionByNameExtraSearchString() const
{
    return {QStringLiteral("press"), QStringLiteral("push")};
}

void AMouseMoveAndClick::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mHorizontal);
    searchee.Add(mVertical);
    if (mDrag != MouseDragType::None && mDrag != MouseDragType::Hold)
    {
        searchee.Add(mDragHorizontal);
        searchee.Add(mDragVertical);
    }
    mArea.AddMatchStrings(searchee);
    if (mRelative == MouseRelativeType::Image)
        mImageSource.AddMatchStrings(searchee);
}

// ---- Descriptions

QString AMouseMoveAndClick::GetActionDescriptionShortString() const
{
    const QString format = qvr::localized(QVFormat("qvMouseActionClick%dTitle", int(mClickCount) + 10));
    if (mClickCount < 0)
        return QVFormat(format, qvr::localized(QVFormat("qvMouseActionReleaseButton%d", mButton)));
    if (mClickCount == 0)
        return format;
    QString text = QVFormat(format, qvr::localized(QVFormat("qvMouseActionClickButton%d", mButton)));
    if (mDrag == MouseDragType::Hold)
        return text + QLatin1Char(' ') + qvr::localized(QStringLiteral("qvMouseActionAndHoldTitle"));
    if (mDrag != MouseDragType::None)
        text += QLatin1Char(' ') + qvr::localized(QStringLiteral("qvMouseActionAndDragTitle"));
    return QVFormat(qvr::localized(mRestoreMouseLocation ? QStringLiteral("qvMouseActionNoMoveAndTitle")
                                                         : QStringLiteral("qvMouseActionMoveAndTitle")),
                    text);
}

QString AMouseMoveAndClick::GetActionDescriptionAtString(bool lowercase, bool fullImage) const
{
    static const char* const kReferenceKeys[] = {"qvMouseActionScreenTitle", "qvMouseActionWindowTitle",
                                                 "qvMouseActionCurrentPositionTitle", "qvMouseActionImageTitle",
                                                 "qvMouseActionAbsolutePositionTitle"};
    static const char* const kCornerKeys[] = {"qvMouseActionTopLeftTitle", "qvMouseActionTopRightTitle",
                                              "qvMouseActionBottomLeftTitle", "qvMouseActionBottomRightTitle",
                                              "qvMouseActionCenterTitle"};
    QString reference;
    if (mRelative == MouseRelativeType::Image && fullImage)
        reference = QVFormat(qvr::localized(QStringLiteral("qvMouseActionImageFullTitle")), mArea.GetDescription(lowercase));
    else
        reference = qvr::localized(QString::fromLatin1(kReferenceKeys[int(mRelative)]));
    if (lowercase)
        reference = reference.toLower();
    if (mRelative != MouseRelativeType::Mouse && mRelative != MouseRelativeType::Absolute)
    {
        QString corner = qvr::localized(QString::fromLatin1(kCornerKeys[int(mCorner)]));
        if (lowercase)
            corner = corner.toLower();
        reference.replace(QStringLiteral("qvcornerqv"), corner);
    }
    return QVFormat(qvr::localized(QStringLiteral("qvMouseTitleAtFormat")), mHorizontal, mVertical, reference);
}

QString AMouseMoveAndClick::InternalGetActionDescriptionString() const
{
    const QString shortText = GetActionDescriptionShortString();
    if (mClickCount < 0)
        return shortText;
    return QVFormat(qvr::localized(QStringLiteral("qvMouseTitleFormat")), shortText,
                    qvr::localized(mClickCount > 0 ? QStringLiteral("qvMouseClickAt") : QStringLiteral("qvMouseJustMoveTo")),
                    GetActionDescriptionAtString(false, false));
}

// ---- Recording

bool AMouseMoveAndClick::GetFrontWindowRect(QRectF& rect)
{
    if (AssistiveDevices::Enabled())
    {
        std::optional<Platform::DesktopWindow> window;
        if (const std::optional<Platform::DesktopApplication> front = ScreenInfo::FrontApplication())
            window = ScreenInfo::FocusedOrMainWindow(front->processIdentifier);
        QVLog(kLogCategory, "AXA returns %d window %@", int(window.has_value()),
              window ? RectText(window->frame) : QString());
        if (window)
        {
            rect = window->frame;
            return true;
        }
    }
    // The window server's view: the topmost window on the screen, whoever owns it.
    const auto windows = Platform::XDesktop::Current().Windows();
    if (windows)
        for (const Platform::DesktopWindow& window : *windows)
            if (window.onScreen)
            {
                QVLog(kLogCategory, "CGSGetScreenRectForWindow returns %d window %@", 0, RectText(window.frame));
                rect = window.frame;
                return true;
            }
    QVLog(kLogCategory, "CGSGetScreenRectForWindow returns %d window %@", -1,
          windows ? QStringLiteral("none") : windows.error());
    return false;
}

std::unique_ptr<AMouseMoveAndClick> AMouseMoveAndClick::CreateRecordedClick(int button, int clickCount,
                                                                           QPointF mouseDown, QPointF mouseUp,
                                                                           bool insideUnchangedFrontWindow,
                                                                           uint32_t modifiers)
{
    QRectF window;
    const bool windowFound = GetFrontWindowRect(window);
    const bool absolute = QVPreferences::GetBoolean(QVPreferences::kAlwaysRecordAbsoluteClicksID, false);
    auto action = std::make_unique<AMouseMoveAndClick>();
    mouseDown = Rounded(mouseDown);
    mouseUp = Rounded(mouseUp);
    action->mRestoreMouseLocation =
        QVPreferences::GetBoolean(QVPreferences::kRecordedClickRestoresMouseLocationID, false);
    action->mButton = uint32_t(std::max(button - 1, 0));
    action->mClickCount = clickCount;
    action->mCorner = MouseRelativeCornerType::TopLeft;
    if (!absolute && insideUnchangedFrontWindow && windowFound)
    {
        action->mRelative = MouseRelativeType::Window;
        action->SetHorizontalPos(mouseDown.x() - window.x());
        action->SetVerticalPos(mouseDown.y() - window.y());
    }
    else
    {
        action->mRelative = MouseRelativeType::Screen;
        action->SetHorizontalPos(mouseDown.x());
        action->SetVerticalPos(mouseDown.y());
    }
    if (std::abs(mouseUp.x() - mouseDown.x()) > kRecordedDragSlop ||
        std::abs(mouseUp.y() - mouseDown.y()) > kRecordedDragSlop)
    {
        action->mDrag = MouseDragType::Relative;
        action->SetDragHorizontalPos(mouseUp.x() - mouseDown.x());
        action->SetDragVerticalPos(mouseUp.y() - mouseDown.y());
    }
    QVariantMap details{{QStringLiteral("kRecordedClickPositionKey"), PointText(mouseDown)},
                        {QStringLiteral("kRecordedClickMainScreenFrameKey"),
                         RectText(ScreenInfo::ScreenFrame(int64_t(0)))}};
    if (windowFound)
        details.insert(QStringLiteral("kRecordedClickWindowFrameKey"), RectText(window));
    action->mRecordedDetails = details;
    action->mModifiers = modifiers;
    QVLog(kLogCategory, "CreateRecordedClick returns action %@", action->GetActionDescriptionString());
    return action;
}

std::unique_ptr<HBaseAction> AMouseMoveAndClick::Merge(const HBaseAction& next) const
{
    const auto* click = dynamic_cast<const AMouseMoveAndClick*>(&next);
    if (!click || (mClickCount != 1 && mClickCount != 2) || click->mClickCount != mClickCount + 1 ||
        click->mButton != mButton)
        return nullptr;
    if (mRelative != click->mRelative ||
        (mRelative != MouseRelativeType::Screen && mRelative != MouseRelativeType::Window &&
         mRelative != MouseRelativeType::Absolute))
        return nullptr;
    if (mRelative != MouseRelativeType::Absolute && mCorner != click->mCorner)
        return nullptr;
    if (mHorizontal != click->mHorizontal || mVertical != click->mVertical || mModifiers != click->mModifiers ||
        mRestoreMouseLocation != click->mRestoreMouseLocation || mDrag != MouseDragType::None)
        return nullptr;
    auto merged = std::unique_ptr<AMouseMoveAndClick>(static_cast<AMouseMoveAndClick*>(Clone().release()));
    merged->mClickCount = click->mClickCount;
    merged->mDrag = click->mDrag;
    merged->mDragHorizontal = click->mDragHorizontal;
    merged->mDragVertical = click->mDragVertical;
    return merged;
}

// ---- Running

void AMouseMoveAndClick::CancelThisMacro(const QString& message)
{
    mSearchToken.AbandonToken();
    mPostToken.AbandonToken();
    ThisActionFailed(message);
}

float AMouseMoveAndClick::DoAction()
{
    QVLog(kLogCategory, "Mouse Move or Click Start");
    mInstance = VariableInstanceInformation::FromCurrent();
    mFound = false;
    mCancelMessage.clear();
    mStoreFoundImage = false;
    mFoundImageResult.clear();
    mSearchToken.AbandonToken();
    mSearchToken = ThreadFinishedActionToken();
    mPostToken.AbandonToken();
    mPostToken = ThreadFinishedActionToken();
    mPosted = false;
    mClickOffset = {};
    mDragValues = {};
    if (mClickCount == -1)
        return 2.0f;

    QVariantMap context;
    switch (mRelative)
    {
    case MouseRelativeType::Screen:
        mRect = ScreenInfo::ScreenFrame(int64_t(0));
        mFound = true;
        break;
    case MouseRelativeType::Window:
        if (!GetFrontWindowRect(mRect))
        {
            CancelThisMacro(qvr::localized(QStringLiteral("MouseClickNoFrontWindow")));
            return 2.0f;
        }
        mFound = true;
        context.insert(QStringLiteral("WINDOW"), RectText(mRect));
        break;
    case MouseRelativeType::Mouse:
        mRect = QRectF(QPointF(ScreenInfo::MousePosition().value_or(QPoint())), QSizeF(0, 0));
        mFound = true;
        break;
    case MouseRelativeType::Image:
    {
        mRect = QRectF();
        mNeedle = mImageSource.GetSourceResult(true, true);
        if (!mNeedle)
        {
            CancelThisMacro(qvr::localized(QStringLiteral("MouseClickNoImage")));
            return 2.0f;
        }
        const QSizeF size = mNeedle->PointSize();
        const QSizeF dpi = qvr::qvr_DPI(*mNeedle);
        context.insert(QStringLiteral("IMAGE"), RectText(QRectF(QPointF(), size)));
        context.insert(QStringLiteral("DPI"), PointText(QPointF(dpi.width(), dpi.height())));
        mSearchToken.Start();
        StartSearch();
        break;
    }
    case MouseRelativeType::Absolute:
        mRect = QRectF();
        mFound = true;
        break;
    }

    const bool dragTo = mDrag == MouseDragType::To || mDrag == MouseDragType::Absolute ||
                        mDrag == MouseDragType::Relative;
    struct Expression
    {
        const QString* text;
        double* value;
    };
    double values[4] = {0, 0, 0, 0};
    const Expression expressions[] = {
        {&mHorizontal, &values[0]}, {&mVertical, &values[1]}, {&mDragHorizontal, &values[2]}, {&mDragVertical, &values[3]}};
    for (size_t i = 0; i < (dragTo ? 4u : 2u); ++i)
        if (!Calculate::CalculateValue(*expressions[i].text, *expressions[i].value, &context) ||
            !std::isfinite(*expressions[i].value))
        {
            CancelThisMacro(QVFormat(qvr::localized(QStringLiteral("MouseClickCalculateFailed")), *expressions[i].text));
            return 2.0f;
        }
    mClickOffset = Rounded(QPointF(values[0], values[1]));
    mDragValues = Rounded(QPointF(values[2], values[3]));
    return 2.0f;
}

void AMouseMoveAndClick::StartSearch()
{
    // An abort or the destructor abandons the token first.
    AFindImage::StartDisplaySearch(mSearchToken.Token(), mInstance, mArea, *mNeedle, uint32_t(mFuzz), mSelection,
                                   [this](const std::optional<QString>& error, bool unique,
                                          const std::vector<MatchImage::ResultEntry>& matches)
                                   { SearchCompleted(error, unique, matches); });
}

void AMouseMoveAndClick::SearchCompleted(const std::optional<QString>& error, bool unique,
                                         const std::vector<MatchImage::ResultEntry>& matches)
{
    MatchImage::ResultEntry chosen;
    const bool found = AFindImage::ShowAndSelectMatch(mDisplayMatches, unique, mSelection, matches, chosen);
    mFoundImageResult = found ? chosen.AnswerString() : QString();
    if (error)
    {
        CancelThisMacro(QVFormat("Click at Found Image failed with error %@", *error));
        return;
    }
    if (!found && mWaitForImage)
    {
        StartSearch();
        return;
    }
    mStoreFoundImage = true;
    if (found)
    {
        mFound = true;
        const QSizeF size = mNeedle->PointSize();
        mRect = QRectF(chosen.x, chosen.y, size.width(), size.height());
    }
    else
        mCancelMessage = qvr::localized(QStringLiteral("MouseClickNoImageFound"));
    ThreadFinished::Finished(mSearchToken.Token());
}

void AMouseMoveAndClick::PostMouseStep()
{
    const QUuid group = HExecutorInterface::Get().SafeGetThisExecutionGroup();
    const ApplicationTarget front;
    const int button = int(std::min<uint32_t>(mButton, 31));
    if (mClickCount == -1)
    {
        const unsigned long long token = mPostToken.Start();
        UCGRemoteControl::PostMouse(front, group, mModifiers, QPointF(), QPointF(), false, -1, button, false, token);
        QVLog(kLogCategory, "Mouse Release");
        return;
    }
    if (!mFound)
    {
        CancelThisMacro(mCancelMessage);
        return;
    }
    const double x = mRect.x(), y = mRect.y(), w = mRect.width(), h = mRect.height();
    QPointF reference;
    switch (mCorner)
    {
    case MouseRelativeCornerType::TopLeft:
        reference = {x, y};
        break;
    case MouseRelativeCornerType::TopRight:
        reference = {x + w, y};
        break;
    case MouseRelativeCornerType::BottomLeft:
        reference = {x, y + h};
        break;
    case MouseRelativeCornerType::BottomRight:
        reference = {x + w, y + h};
        break;
    case MouseRelativeCornerType::Center:
        reference = QPointF(x, y) + Rounded(QPointF(w / 2, h / 2));
        break;
    }
    reference = Rounded(reference);
    const QPointF point = reference + mClickOffset;
    QVLog(kLogCategory, "Mouse Move or Click relative to point %d,%d", int(reference.x()), int(reference.y()));
    const unsigned long long token = mPostToken.Start();
    if (mClickCount == 0)
    {
        QVLog(kLogCategory, "Mouse Move adjusted to point %d,%d", int(point.x()), int(point.y()));
        UCGRemoteControl::PostMouse(front, group, mModifiers, point, point, true, 0, 0, false, token);
    }
    else
    {
        QPointF dragPoint = point;
        switch (mDrag)
        {
        case MouseDragType::None:
        case MouseDragType::Hold:
            break;
        case MouseDragType::To:
            dragPoint = reference + mDragValues;
            break;
        case MouseDragType::Absolute:
            dragPoint = mDragValues;
            break;
        case MouseDragType::Relative:
            dragPoint = point + mDragValues;
            break;
        }
        const bool hold = mDrag == MouseDragType::Hold;
        QVLog(kLogCategory, "Mouse Move or Click adjusted to point %d,%d", int(point.x()), int(point.y()));
        QVLog(kLogCategory, "Mouse Move or Click drag to point %d,%d", int(dragPoint.x()), int(dragPoint.y()));
        UCGRemoteControl::PostMouse(front, group, mModifiers, point, dragPoint, hold || !mRestoreMouseLocation,
                                    std::clamp(int(mClickCount), 1, 3), button, hold, token);
    }
    QVLog(kLogCategory, "Mouse Move or Click Finished");
}

bool AMouseMoveAndClick::IsActionCompleted()
{
    if (!mPosted && mSearchToken.IsFinished())
    {
        if (mStoreFoundImage)
            QVVariables::SetExecutionGroupSpecialValue(mInstance, kQVVariablesLastFoundImage, mFoundImageResult);
        mPosted = true;
        PostMouseStep();
    }
    return mSearchToken.IsFinished() && mPostToken.IsFinished();
}

void AMouseMoveAndClick::ActionAborted()
{
    mSearchToken.AbandonToken();
    mPostToken.AbandonToken();
}

std::unique_ptr<AMouseMoveAndClick> AMouseMoveAndClick::CreateRecordedClick()
{
    const QVResult<QPointF> mouse = Platform::XDesktop::Current().MouseLocation();
    if (!mouse)
    {
        QVLog(kLogCategory, "CreateRecordedClick cannot read the pointer: %@", mouse.error());
        return nullptr;
    }
    return CreateRecordedClick(1, 1, *mouse, *mouse, true, 0);
}

bool AMouseMoveAndClick::GetRecordedDetailLocation(const std::optional<QVariantMap>& details,
                                                   MouseRelativeType relative, MouseRelativeCornerType corner,
                                                   double& horizontal, double& vertical)
{
    if (!details || !details->contains(QStringLiteral("kRecordedClickPositionKey")))
        return false;
    const std::optional<QPointF> point = PointOfText(details->value(QStringLiteral("kRecordedClickPositionKey")));
    if (!point)
        return false;
    std::optional<QRectF> reference;
    switch (relative)
    {
    case MouseRelativeType::Screen:
        reference = RectOfText(details->value(QStringLiteral("kRecordedClickMainScreenFrameKey")));
        break;
    case MouseRelativeType::Window:
        reference = RectOfText(details->value(QStringLiteral("kRecordedClickWindowFrameKey")));
        break;
    case MouseRelativeType::Mouse:
        reference = QRectF(*point, QSizeF(0, 0));
        break;
    case MouseRelativeType::Absolute:
        reference = QRectF();
        break;
    case MouseRelativeType::Image:
        break;
    }
    if (!reference)
        return false;
    // std::round takes halves away from zero, as the pane shows whole points.
    const double x = std::round(reference->x()), y = std::round(reference->y());
    double width = 0, height = 0;
    if (corner != MouseRelativeCornerType::TopLeft)
    {
        width = std::round(reference->width());
        height = std::round(reference->height());
    }
    QPointF from(x, y);
    switch (corner)
    {
    case MouseRelativeCornerType::TopLeft:
        break;
    case MouseRelativeCornerType::TopRight:
        from = QPointF(x + width, y);
        break;
    case MouseRelativeCornerType::BottomLeft:
        from = QPointF(x, y + height);
        break;
    case MouseRelativeCornerType::BottomRight:
        from = QPointF(x + width, y + height);
        break;
    case MouseRelativeCornerType::Center:
        // Less a fifth of a point, so that an odd size centres up and to the left.
        from = QPointF(std::round(x + width / 2 - 0.2), std::round(y + height / 2 - 0.2));
        break;
    }
    horizontal = point->x() - from.x();
    vertical = point->y() - from.y();
    return true;
}

bool AMouseMoveAndClick::GetRecordedDetailLocation(MouseRelativeType relative, MouseRelativeCornerType corner,
                                                   double& horizontal, double& vertical) const
{
    return GetRecordedDetailLocation(mRecordedDetails, relative, corner, horizontal, vertical);
}

std::optional<QStringList> AMouseMoveAndClick::ActionCouldBeRegExStrings() const
{
    if (mRelative == MouseRelativeType::Image)
        return mArea.ActionCouldBeRegExStrings();
    return std::nullopt;
}
