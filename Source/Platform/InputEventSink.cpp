#include "Platform/InputEventSink.h"

#include <utility>

#include "Platform/Desktop.h"
#include "Platform/Platform.h"
#include "Platform/RecordingInputEventSink.h"
#include "Platform/X11/X11Desktop.h"
#include "Platform/X11/X11InputEventSink.h"

namespace Platform
{

namespace
{

std::shared_ptr<InputEventSink>& InstalledInputEventSink()
{
    static std::shared_ptr<InputEventSink> sink = std::make_shared<NoInputEventSink>();
    return sink;
}

QString Point(const QPointF& point)
{
    return QStringLiteral("(%1,%2)").arg(qRound(point.x())).arg(qRound(point.y()));
}

} // namespace

QString InputEvent::Describe() const
{
    const QString flagText = QStringLiteral("[%1]").arg(flags, 0, 16);
    switch (type)
    {
    case KeyDown:
    case KeyUp:
    {
        const QString direction = type == KeyDown ? QStringLiteral("down") : QStringLiteral("up");
        if (character)
            return QStringLiteral("unicode %1 U+%2")
                .arg(direction,
                     QString::number(uint(character), 16).toUpper().rightJustified(4, QLatin1Char('0')));
        return QStringLiteral("%1 %2 %3%4")
            .arg(direction)
            .arg(keyCode)
            .arg(flagText, autoRepeat ? QStringLiteral(" repeat") : QString());
    }
    case MouseMoved:
        return QStringLiteral("move %1").arg(Point(point));
    case MouseDown:
    case MouseUp:
        return QStringLiteral("%1 %2 %3 click %4 %5")
            .arg(type == MouseDown ? QStringLiteral("mousedown") : QStringLiteral("mouseup"))
            .arg(button)
            .arg(Point(point))
            .arg(clickState)
            .arg(flagText);
    case MouseDragged:
        return QStringLiteral("drag %1 %2 %3").arg(button).arg(Point(point), flagText);
    case ScrollWheel:
        return wheelCount == 1 ? QStringLiteral("scroll %1").arg(wheel1)
                               : QStringLiteral("scroll %1,%2").arg(wheel1).arg(wheel2);
    case SystemDefined:
        return QStringLiteral("system %1 %2").arg(data1, 8, 16, QLatin1Char('0')).arg(flagText);
    }
    return QString();
}

std::bitset<256> InputEventSink::KeysDown()
{
    std::bitset<256> down;
    for (uint16_t keyCode = 0; keyCode < 256; ++keyCode)
        down[keyCode] = IsKeyDown(keyCode);
    return down;
}

void InputEventSink::PostAll(std::span<const InputEvent> events, qint64 process)
{
    for (const InputEvent& event : events)
        Post(event, process);
}

InputEventSink& InputEventSink::Current()
{
    return *InstalledInputEventSink();
}

void InputEventSink::Install(std::shared_ptr<InputEventSink> sink)
{
    InstalledInputEventSink() = sink ? std::move(sink) : std::make_shared<NoInputEventSink>();
}

std::shared_ptr<InputEventSink> InputEventSink::CreateFor(XDesktop& desktop)
{
    if (auto* x11 = dynamic_cast<X11Desktop*>(&desktop))
    {
        auto opened = X11InputEventSink::Open(x11->DisplayName(),
                                              []
                                              {
                                                  auto* current =
                                                      dynamic_cast<X11Desktop*>(&XDesktop::Current());
                                                  return current ? current->RootMapping() : X11RootMapping{};
                                              });
        if (opened)
            return *opened;
        Log("always", opened.error());
        return nullptr;
    }
    if (desktop.Name() == QLatin1String("simulated"))
        return std::make_shared<RecordingInputEventSink>();
    return nullptr;
}

void NoInputEventSink::Post(const InputEvent&, qint64)
{
    if (!std::exchange(mLogged, true))
        Log("always", DesktopNotAvailable(QStringLiteral("Simulating input")));
}

} // namespace Platform
