#include "MFramework/XAXWindowElement.h"

#include <cmath>

#include "Platform/Desktop.h"
#include "Platform/Platform.h"
#include "XCAF/XErrorHandler.h"

using Platform::XDesktop;

namespace
{
int DesktopResult(const QVResult<void>& result)
{
    if (result)
        return Platform::kAXErrorSuccess;
    QVLog("XAXUIElement", "Window operation failed: %@", result.error());
    return Platform::kAXErrorCannotComplete;
}
} // namespace

XAXWindowElement::XAXWindowElement(XAXWindowElement&& other) noexcept
    : XAXUIElement(std::move(other)), mWindowIcon(other.mWindowIcon)
{
}

XAXWindowElement& XAXWindowElement::operator=(XAXWindowElement&& other) noexcept
{
    if (this != &other)
    {
        XAXUIElement::operator=(std::move(other));
        mWindowIcon = other.mWindowIcon;
    }
    return *this;
}

XAXWindowElement& XAXWindowElement::operator=(const Platform::AccessibleElement& element)
{
    XAXUIElement::operator=(element);
    return *this;
}

std::optional<qint64> XAXWindowElement::DesktopWindowNumber() const
{
    if (IsEmpty() || !Platform::IsMainThread())
        return std::nullopt;
    qint64 processIdentifier = 0;
    if (Platform::Accessibility::Current().ProcessIdentifier(mElement, &processIdentifier) != 0)
        return std::nullopt;
    const std::optional<QString> title = GetTitle(std::nullopt);
    QPointF position;
    QSizeF size;
    const bool hasFrame = GetPosition(position) && GetSize(size);
    const auto windows = XDesktop::Current().Windows();
    if (!windows)
        return std::nullopt;
    std::optional<qint64> best;
    double bestScore = 0;
    for (const Platform::DesktopWindow& window : *windows)
    {
        if (window.processIdentifier != processIdentifier)
            continue;
        // A different title weighs more than any distance between frames.
        double score = title && window.title.value_or(QString()) != *title ? 1e9 : 0;
        if (hasFrame)
            score += std::abs(window.frame.center().x() - (position.x() + size.width() / 2)) +
                     std::abs(window.frame.center().y() - (position.y() + size.height() / 2)) +
                     std::abs(window.frame.width() - size.width()) + std::abs(window.frame.height() - size.height());
        if (!best || score < bestScore)
        {
            best = window.windowNumber;
            bestScore = score;
        }
    }
    return best;
}

int XAXWindowElement::WriteAttribute(const QString& attribute, const QVariant& value)
{
    const int error = XAXUIElement::WriteAttribute(attribute, value);
    if (error != Platform::kAXErrorAttributeUnsupported)
        return error;
    const auto number = DesktopWindowNumber();
    if (!number)
        return error;
    XDesktop& desktop = XDesktop::Current();
    if (attribute == QLatin1String("AXPosition") && value.typeId() == QMetaType::QPointF)
        return DesktopResult(desktop.SetWindowOrigin(*number, value.toPointF()));
    if (attribute == QLatin1String("AXSize") && value.typeId() == QMetaType::QSizeF)
        return DesktopResult(desktop.SetWindowSize(*number, value.toSizeF()));
    if (attribute == QLatin1String("AXMain") && value.typeId() == QMetaType::Bool && value.toBool())
        return DesktopResult(desktop.MakeWindowMain(*number));
    if (attribute == QLatin1String("AXMinimized") && value.typeId() == QMetaType::Bool)
        return DesktopResult(desktop.SetWindowMinimized(*number, value.toBool()));
    if (attribute == QLatin1String("AXFullScreen") && value.typeId() == QMetaType::Bool)
        return DesktopResult(desktop.SetWindowFullScreen(*number, value.toBool()));
    return error;
}

void XAXWindowElement::CloseWindow()
{
    if (const auto button = CopyAttributeValueAsElement(QStringLiteral("AXCloseButton")))
    {
        XAXUIElement(*button).PerformAction(QStringLiteral("AXPress"));
        return;
    }
    if (const auto number = DesktopWindowNumber())
        DesktopResult(XDesktop::Current().CloseWindow(*number));
}

void XAXWindowElement::ZoomWindow()
{
    const QVariant button = CopyAttributeValue(QStringLiteral("AXZoomButton"));
    if (button.typeId() == qMetaTypeId<Platform::AccessibleElement>())
    {
        XAXUIElement(button.value<Platform::AccessibleElement>()).PerformAction(QStringLiteral("AXPress"));
        return;
    }
    if (const auto number = DesktopWindowNumber())
        DesktopResult(XDesktop::Current().ZoomWindow(*number));
}

int XAXWindowElement::SetMainWindow()
{
    return WriteAttribute(QStringLiteral("AXMain"), true);
}

bool XAXWindowElement::IsMainWindow() const
{
    if (const auto main = CopyAttributeValueAsBoolean(QStringLiteral("AXMain")))
        return *main;
    return CopyAttributeValueAsBoolean(QStringLiteral("AXFocused")).value_or(false);
}

void XAXWindowElement::SetMinimized(bool minimized)
{
    WriteAttribute(QStringLiteral("AXMinimized"), minimized);
}

bool XAXWindowElement::IsMinimized() const
{
    if (const auto minimized = CopyAttributeValueAsBoolean(QStringLiteral("AXMinimized")))
        return *minimized;
    if (const auto number = DesktopWindowNumber())
        if (const auto minimized = XDesktop::Current().IsWindowMinimized(*number))
            return *minimized;
    return false;
}

bool XAXWindowElement::IsFullScreen() const
{
    if (const auto fullScreen = CopyAttributeValueAsBoolean(QStringLiteral("AXFullScreen")))
        return *fullScreen;
    if (const auto number = DesktopWindowNumber())
        if (const auto fullScreen = XDesktop::Current().IsWindowFullScreen(*number))
            return *fullScreen;
    return false;
}

XIcon XAXWindowElement::GetWindowIcon()
{
    if (!mWindowIcon.Defined())
        mWindowIcon = XIcon(QVIconRegistry::kWindow);
    return mWindowIcon;
}
