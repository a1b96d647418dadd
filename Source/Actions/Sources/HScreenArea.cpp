#include "Actions/Sources/HScreenArea.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "Defines/VariableInstanceInformation.h"
#include "MFramework/ScreenRecording.h"
#include "Platform/Desktop.h"
#include "Utility/Tokens/Calculate.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVRegexExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPlistFields.h"
#include "XCAF/XPropertyList.h"

using Platform::DesktopWindow;
using Platform::XDesktop;

namespace
{

constexpr const char* kScreenAreaTypeNames[] = {
    "ScreenAll",   "ScreenMain",  "ScreenSecond",  "ScreenThird", "ScreenInternal",       "ScreenExternal",
    "ScreenFront", "ScreenBack",  "ScreenBack2",   "ScreenMouse", "ScreenIndex",          "WindowFront",
    "WindowName",  "WindowNameContaining", "WindowNameMatching", "WindowIndex", "Area",
};
constexpr PlistEnum<ScreenAreaType> kScreenAreaTypes{kScreenAreaTypeNames, ScreenAreaType::ScreenAll};

const QString kTypeKey = QStringLiteral("ScreenAreaType");
const QString kWindowNameKey = QStringLiteral("WindowName");
const QString kIndexKey = QStringLiteral("IndexExpression");
const QString kLeftKey = QStringLiteral("LeftExpression");
const QString kTopKey = QStringLiteral("TopExpression");
const QString kWidthKey = QStringLiteral("WidthExpression");
const QString kHeightKey = QStringLiteral("HeightExpression");

QString RectText(const QRectF& r)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

bool IsScreenKind(ScreenAreaType type)
{
    return type >= ScreenAreaType::ScreenMain && type <= ScreenAreaType::ScreenIndex;
}

bool IsWindowKind(ScreenAreaType type)
{
    return type >= ScreenAreaType::WindowFront && type <= ScreenAreaType::WindowIndex;
}

const QString kBrowserSuffix = QStringLiteral(" - Google Chrome");

// Window titles are equal when they are, or when they are without a trailing browser name.
bool WindowTitleIsEqual(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    auto strip = [](const QString& t) { return t.endsWith(kBrowserSuffix) ? t.chopped(kBrowserSuffix.size()) : t; };
    return strip(a) == strip(b);
}

bool WindowTitleIsMatchedByRegex(const QString& title, const QString& pattern)
{
    if (pattern.isEmpty())
        return false;
    if (qvr::isMatchedByRegex(title, pattern, kQVRegexCaseInsensitive))
        return true;
    return title.endsWith(kBrowserSuffix) &&
           qvr::isMatchedByRegex(title.chopped(kBrowserSuffix.size()), pattern, kQVRegexCaseInsensitive);
}

// Window names may hold tokens: all of them, or only text tokens for a pattern (so that its
// backslashes stay as written).
QString ExpandWindowName(const QString& name, bool textTokensOnly, float* timeSaved)
{
    return TokenText::GetResult(name,
                                {.mode = textTokensOnly ? kTextTokensOnly : kNormal, .timeSaved = timeSaved});
}

double RoundHalfAway(double value)
{
    return std::round(value);
}

QRectF RoundedRect(const QRectF& r)
{
    return QRectF(RoundHalfAway(r.x()), RoundHalfAway(r.y()), RoundHalfAway(r.width()), RoundHalfAway(r.height()));
}

std::optional<QVImage> ImageFromBitmap(const QVResult<Platform::DesktopBitmap>& bitmap)
{
    if (!bitmap)
        return std::nullopt;
    return QVImage::FromBGRA(bitmap->width, bitmap->height, bitmap->bgra);
}

// The window the user sees as `window`: the one window of the front process whose title and
// rounded bounds agree with it. Ambiguity captures nothing rather than the wrong window.
std::optional<QVImage> CaptureWindow(const DesktopWindow& window, bool includeShadows, bool nominalResolution,
                                     QRectF* rectOut)
{
    XDesktop& desktop = XDesktop::Current();
    if (!ScreenRecording::Enabled(kScreenRecordingAsk))
    {
        QVLog("always", "Screen Recording is disabled");
        return std::nullopt;
    }
    const QRectF frame = ScreenInfo::WindowFrame(window);
    if (rectOut)
        *rectOut = frame;
    const QString title = window.title.value_or(QString());
    QVLog("ScreenCapture", "CaptureWindow frame %@ windowName is %@", RectText(frame), title);

    const auto windows = desktop.Windows();
    const auto front = ScreenInfo::FrontApplication();
    if (!windows || !front)
        return std::nullopt;
    QVLog("ScreenCapture", "CaptureWindow pid is %d, count is %d", int(front->processIdentifier),
          int(windows->size()));
    const QRectF wanted = RoundedRect(frame);
    std::vector<DesktopWindow> matches;
    bool unnamedWithSameBounds = false;
    for (const DesktopWindow& candidate : *windows)
    {
        if (!candidate.onScreen || candidate.processIdentifier != front->processIdentifier)
            continue;
        QVLog("ScreenCapture", "CaptureWindow found window with pid");
        const QString name = candidate.title.value_or(QString());
        QVLog("ScreenCapture", "CaptureWindow found bounds %@ and titleref is %@", RectText(candidate.frame), name);
        const bool sameBounds = RoundedRect(candidate.frame) == wanted;
        if (name.isEmpty())
        {
            unnamedWithSameBounds = unnamedWithSameBounds || sameBounds;
            continue;
        }
        if (WindowTitleIsEqual(name, title))
        {
            QVLog("ScreenCapture", "Possible match for %@ with %@, and %@", title, name, RectText(candidate.frame));
            if (sameBounds)
            {
                QVLog("ScreenCapture", "Found match");
                matches.push_back(candidate);
            }
        }
    }
    if (matches.size() != 1)
    {
        if (matches.empty() && unnamedWithSameBounds)
            QVLog("always", "Screen Capture found no windows");
        return std::nullopt;
    }
    QVLog("ScreenCapture", "found one window");
    // At the platform's own bounds of that window, which may differ from the accessibility frame
    // by rounding.
    return ImageFromBitmap(desktop.Capture(matches.front().frame, matches.front().windowNumber, 0));
}

} // namespace

QString ScreenAreaTypeName(ScreenAreaType type)
{
    return kScreenAreaTypes.StoredName(type);
}

bool ScreenAreaTypeUsesIndex(ScreenAreaType type)
{
    return type == ScreenAreaType::ScreenIndex || type == ScreenAreaType::WindowIndex;
}

bool ScreenAreaTypeUsesWindowName(ScreenAreaType type)
{
    return type == ScreenAreaType::WindowName || type == ScreenAreaType::WindowNameContaining ||
           type == ScreenAreaType::WindowNameMatching;
}

void HScreenArea::SetArea(const QString& left, const QString& top, const QString& width, const QString& height)
{
    mLeft = left;
    mTop = top;
    mWidth = width;
    mHeight = height;
}

void HScreenArea::LoadFromPropertyList(const QVariant& value)
{
    *this = HScreenArea();
    if (!value.isValid())
        return;
    const std::optional<QVariantMap> dictionary = PlistDictionary(value);
    if (!dictionary)
        QVThrow(QStringLiteral("dictionary && dictionary->IsCorrectTypeID()"));
    if (const std::optional<ScreenAreaType> type = kScreenAreaTypes.Find(dictionary->value(kTypeKey)))
        mType = *type;
    auto read = [&](const QString& key, QString& field) {
        if (const auto text = PlistString(dictionary->value(key)))
            field = *text;
    };
    read(kWindowNameKey, mWindowName);
    read(kIndexKey, mIndex);
    read(kLeftKey, mLeft);
    read(kTopKey, mTop);
    read(kWidthKey, mWidth);
    read(kHeightKey, mHeight);
}

QVariantMap HScreenArea::CopyToPropertyList() const
{
    QVariantMap dictionary;
    dictionary.insert(kTypeKey, kScreenAreaTypes.StoredName(mType));
    if (ScreenAreaTypeUsesWindowName(mType))
        dictionary.insert(kWindowNameKey, mWindowName);
    if (ScreenAreaTypeUsesIndex(mType))
        dictionary.insert(kIndexKey, mIndex);
    if (mType == ScreenAreaType::Area)
    {
        dictionary.insert(kLeftKey, mLeft);
        dictionary.insert(kTopKey, mTop);
        dictionary.insert(kWidthKey, mWidth);
        dictionary.insert(kHeightKey, mHeight);
    }
    return dictionary;
}

int HScreenArea::CompareWithSame(const HScreenArea& other) const
{
    if (mType != other.mType)
        return mType < other.mType ? -1 : 1;
    auto sign = [](int c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); };
    if (ScreenAreaTypeUsesWindowName(mType))
        return sign(QVLocalizedStandardCompare(mWindowName, other.mWindowName));
    if (ScreenAreaTypeUsesIndex(mType))
        return sign(QVLocalizedStandardCompare(mIndex, other.mIndex));
    if (mType == ScreenAreaType::Area)
    {
        for (const auto& [a, b] : {std::pair(&mLeft, &other.mLeft), std::pair(&mTop, &other.mTop),
                                   std::pair(&mWidth, &other.mWidth), std::pair(&mHeight, &other.mHeight)})
            if (const int c = sign(QVLocalizedStandardCompare(*a, *b)))
                return c;
    }
    return 0;
}

void HScreenArea::AddMatchStrings(StringSearchee& searchee) const
{
    for (const QString& text : MatchStrings())
        searchee.Add(text);
}

QStringList HScreenArea::MatchStrings() const
{
    if (ScreenAreaTypeUsesWindowName(mType))
        return {mWindowName};
    if (ScreenAreaTypeUsesIndex(mType))
        return {mIndex};
    if (mType == ScreenAreaType::Area)
        return {mLeft, mTop, mWidth, mHeight};
    return {};
}

QString HScreenArea::GetDescription(bool lowercase) const
{
    QString key;
    QString argument;
    switch (mType)
    {
    case ScreenAreaType::ScreenIndex:
        key = QStringLiteral("kHScreenAreaScreenIndexDescription"), argument = mIndex;
        break;
    case ScreenAreaType::WindowName:
    case ScreenAreaType::WindowNameContaining:
    case ScreenAreaType::WindowNameMatching:
        key = QStringLiteral("kHScreenArea%1Description").arg(QLatin1String(kScreenAreaTypeNames[int(mType)]));
        argument = mWindowName;
        break;
    case ScreenAreaType::WindowIndex:
        key = QStringLiteral("qvScreenCaptureSourceWindowIndex"), argument = mIndex;
        break;
    case ScreenAreaType::Area:
        key = QStringLiteral("kHScreenAreaAreaDescription");
        argument = QVFormat(QStringLiteral("%@,%@,%@,%@"), mLeft, mTop, mWidth, mHeight);
        break;
    default:
        key = QStringLiteral("kHScreenArea%1Description").arg(QLatin1String(kScreenAreaTypeNames[int(mType)]));
        break;
    }
    QString format = qvr::localized(key);
    if (lowercase)
        format = format.toLower();
    return QVFormat(format, argument);
}

QRectF HScreenArea::GetAllScreenImageFrame()
{
    QRectF all;
    for (const ScreenInfo::Display& display : ScreenInfo::AllScreens())
        all = all.united(display.screen.frame);
    const QRectF frame = RoundedRect(all);
    QVLog("MatchImage", "Screen Image Frame is %@", RectText(frame));
    QVLog("ScreenCapture", "Screen Image Frame is %@", RectText(frame));
    return frame;
}

QVResult<std::optional<ScreenInfo::Display>> HScreenArea::ReferencedScreen() const
{
    QString failure;
    std::optional<ScreenInfo::Display> screen;
    if (mType == ScreenAreaType::ScreenMain || mType == ScreenAreaType::ScreenIndex)
    {
        uint32_t index = 0;
        if (mType == ScreenAreaType::ScreenIndex)
        {
            double value = 0;
            if (!Calculate::CalculateValue(mIndex, value))
                failure = QVFormat(QStringLiteral("Screen failed to evaluate %@"), mIndex);
            else if (std::isnan(value))
                index = UINT32_MAX;
            else
                // Negative indexes become very large and so fail the range test below; so do
                // indexes past 32 bits, which must not wrap round to a valid screen.
                index = uint32_t(int64_t(std::trunc(std::clamp(value, -2147483648.0, 4294967295.0))));
        }
        if (failure.isEmpty())
        {
            if (index > uint32_t(ScreenInfo::ScreenCount()))
                failure = QVFormat(QStringLiteral("Screen index %d beyond range"), int(index));
            else
                screen = ScreenInfo::Screen(int64_t(index));
        }
    }
    else if (mType >= ScreenAreaType::ScreenSecond && mType <= ScreenAreaType::ScreenMouse)
        screen = ScreenInfo::Screen(int64_t(ScreenInfo::kScreenSecond) + (int(mType) - int(ScreenAreaType::ScreenSecond)));
    else
    {
        QVAssertMessage(false, "ReferencedScreen of a non-screen kind");
        failure = QStringLiteral("Screen failed for non-screen index");
    }
    if (!failure.isEmpty())
        return QVFailure(failure);
    return screen;
}

namespace
{
std::function<uint64_t()>& HighlightWindowHook()
{
    static std::function<uint64_t()> hook;
    return hook;
}
} // namespace

void HScreenArea::SetHighlightWindowHook(std::function<uint64_t()> hook)
{
    HighlightWindowHook() = std::move(hook);
}

QVResult<QVImage> HScreenArea::CaptureCGImage(bool nominalResolution, bool includeShadows, QRectF* rectOut,
                                              float* timeSaved) const
{
    QVAssertMessage(!VariableInstanceInformation::FromCurrent().GetThisExecutionMacro().isNull(),
                    "instance.GetThisExecutionMacro()");
    XDesktop& desktop = XDesktop::Current();
    const qint64 belowWindow = HighlightWindowHook() ? qint64(HighlightWindowHook()()) : 0;
    const bool screenRecording = ScreenRecording::Enabled(kScreenRecordingAsk);
    if (!screenRecording)
        QVLog("always", "Screen Recording is disabled");

    std::optional<QVImage> image;
    QString error;
    QString captureFailure; // the failures that are also logged under "always"
    QRectF rect;
    float saved = 0;

    auto capture = [&](const QRectF& r) { return ImageFromBitmap(desktop.Capture(r, 0, belowWindow)); };

    if (mType == ScreenAreaType::ScreenAll)
    {
        rect = GetAllScreenImageFrame();
        image = capture(rect);
        if (!image)
            captureFailure = QStringLiteral("failed to capture all screens");
    }
    else if (IsScreenKind(mType))
    {
        const auto screen = ReferencedScreen();
        if (!screen)
            error = screen.error();
        else if (*screen)
        {
            rect = ScreenInfo::ScreenFrame(**screen);
            const int index = int(ScreenInfo::ScreenIndex(*screen));
            QVLog("ScreenCapture", "Capture screen %d frame %@", index, RectText(rect));
            image = capture(rect);
            if (!image)
                captureFailure = QVFormat(QStringLiteral("Failed to capture index screen %d"), index);
        }
    }
    else if (IsWindowKind(mType))
    {
        const auto front = ScreenInfo::FrontApplication();
        if (!desktop.HasAccessibilityPermission())
            error = QStringLiteral("Screen Capture action required Accessibility which is disabled");
        else if (!front)
        {
            // No front application: no image and no error.
        }
        else if (mType == ScreenAreaType::WindowFront)
        {
            const auto window = ScreenInfo::FocusedOrMainWindow(front->processIdentifier);
            if (!window)
                error = QStringLiteral("capture failed to get front window");
            else if (!(image = CaptureWindow(*window, includeShadows, nominalResolution, &rect)))
                captureFailure = QStringLiteral("failed to capture front window");
        }
        else if (const auto list = ScreenInfo::NewGoodWindowList(front->processIdentifier); !list)
            error = QStringLiteral("Screen Capture failed to get window list");
        else if (mType == ScreenAreaType::WindowIndex)
        {
            double value = 0;
            if (!Calculate::CalculateValue(mIndex, value))
                error = QVFormat(QStringLiteral("Screen Capture failed to evaluate %@"), mIndex);
            else
            {
                const long index = std::isnan(value) ? 0 : std::lround(std::clamp(value, -1e15, 1e15));
                const long count = long(list->size());
                if (index == 0 || index > count || index < -count)
                    error = QVFormat(QStringLiteral("Screen Capture failed to find window with index %ld"), index);
                else
                {
                    const DesktopWindow& window = (*list)[size_t(index > 0 ? index - 1 : count + index)];
                    if (!(image = CaptureWindow(window, includeShadows, nominalResolution, &rect)))
                        captureFailure = index > 0
                                             ? QVFormat(QStringLiteral("failed to capture window %d"), int(index))
                                             : QVFormat(QStringLiteral("failed to capture negative index window %d"),
                                                        int(index));
                }
            }
        }
        else
        {
            const QString name = ExpandWindowName(mWindowName, mType == ScreenAreaType::WindowNameMatching, &saved);
            for (const DesktopWindow& window : *list)
            {
                if (!window.title)
                    continue;
                const QString& title = *window.title;
                const bool matches = mType == ScreenAreaType::WindowName ? WindowTitleIsEqual(title, name)
                                     : mType == ScreenAreaType::WindowNameContaining
                                         ? title.contains(name, Qt::CaseSensitive)
                                         : WindowTitleIsMatchedByRegex(title, name);
                if (matches)
                {
                    image = CaptureWindow(window, includeShadows, nominalResolution, &rect);
                    break;
                }
            }
            if (!image)
                error = QVFormat(QStringLiteral("Screen Capture failed to find window %@"), name);
        }
    }
    else // Area
    {
        const std::pair<const QString*, const char*> parts[] = {
            {&mLeft, "Screen capture failed to evaluate left coordinate %@"},
            {&mTop, "Screen capture failed to evaluate top coordinate %@"},
            {&mWidth, "Screen capture failed to evaluate width coordinate %@"},
            {&mHeight, "Screen capture failed to evaluate height coordinate %@"},
        };
        double values[4] = {};
        for (int i = 0; i < 4 && error.isEmpty(); ++i)
            if (!Calculate::CalculateValue(*parts[i].first, values[i]))
                error = QVFormat(QString::fromLatin1(parts[i].second), *parts[i].first);
        if (error.isEmpty())
        {
            const double left = std::floor(values[0]), top = std::floor(values[1]);
            const double right = std::ceil(values[0] + values[2]), bottom = std::ceil(values[1] + values[3]);
            rect = QRectF(left, top, right - left, bottom - top).intersected(GetAllScreenImageFrame());
            if (!(rect.width() > 0 && rect.height() > 0))
                error = QStringLiteral("Screen capture failed area is not on screen");
            else
            {
                QVLog("ScreenCapture", "Capture area %@", RectText(rect));
                if (!(image = capture(rect)))
                    captureFailure = QVFormat(QStringLiteral("failed to capture area %@,%@,%@,%@"), mLeft, mTop,
                                              mWidth, mHeight);
            }
        }
    }

    if (!captureFailure.isEmpty())
    {
        QVLog("always", "HScreenArea::CaptureCGImage %@", captureFailure);
        if (error.isEmpty())
            error = captureFailure;
    }
    QVAssertMessage(!(image && !error.isEmpty()), "!(image and error)");
    if (image)
        error.clear();
    if (!image && error.isEmpty())
        error = QStringLiteral("Screen capture failed to create image");
    if (!error.isEmpty() && !screenRecording)
        error = QVFormat(QStringLiteral("%@ (Screen Recording is disabled)"), error);
    if (!image)
    {
        QVLog("ScreenCapture", "Capture CGImage returned error %@", error);
        saved = 0;
    }
    if (rectOut)
        *rectOut = rect;
    if (timeSaved)
        *timeSaved = saved;
    if (!image)
        return QVFailure(error);
    return std::move(*image);
}

QVResult<QVImage> HScreenArea::Capture(bool nominalResolution, bool includeShadows, float* timeSaved) const
{
    float saved = 0;
    QVResult<QVImage> image = CaptureCGImage(nominalResolution, includeShadows, nullptr, &saved);
    if (!image)
    {
        QString error = image.error();
        if (error.isEmpty())
            error = QStringLiteral("Screen capture failed to create NSImage");
        QVLog("ScreenCapture", "Capture returned error %@", error);
        if (timeSaved)
            *timeSaved = 0;
        return QVFailure(error);
    }
    if (timeSaved)
        *timeSaved = saved;
    return image;
}

bool ScreenAreaTypeSensibleOnlyWithAtLeastTwoScreens(ScreenAreaType type)
{
    return type >= ScreenAreaType::ScreenSecond && type <= ScreenAreaType::ScreenMouse;
}

bool ScreenAreaTypeSensibleOnlyWithAtLeastThreeScreens(ScreenAreaType type)
{
    return type == ScreenAreaType::ScreenThird || type == ScreenAreaType::ScreenBack2;
}

// Saved values beyond the known kinds count as screens, as their captures fall back to the whole
// screen.
bool ScreenAreaTypeIsScreen(ScreenAreaType type)
{
    return type < ScreenAreaType::WindowFront || type > ScreenAreaType::Area;
}

bool ScreenAreaTypeIsWindow(ScreenAreaType type)
{
    return type >= ScreenAreaType::WindowFront && type <= ScreenAreaType::WindowIndex;
}

bool ScreenAreaTypeUsesArea(ScreenAreaType type)
{
    return type == ScreenAreaType::Area;
}

std::optional<QStringList> HScreenArea::ActionCouldBeRegExStrings() const
{
    if (mType == ScreenAreaType::WindowNameContaining)
        return QStringList{mWindowName};
    return std::nullopt;
}
