#include "Utility/Keyboard/InsertingModifiers.h"

#include "Platform/Clock.h"
#include "Utility/Keyboard/Modifiers.h"
#include "XCAF/XErrorHandler.h"

namespace Modifiers
{
namespace
{
double gLastActivation = 0;

double Now()
{
    return double(Platform::Clock::Get().MediaTime()) / 1e6;
}

bool IsSingle(uint64_t masked)
{
    return masked == kCocoaShift || masked == kCocoaControl || masked == kCocoaOption || masked == kCocoaCommand;
}

void Reset(SupportInsertingModifiersData& data, uint64_t heldFlags)
{
    data.pendingModifiers = 0;
    data.ignoredModifiers = heldFlags & kInsertingModifiersMask;
    data.lastEventTime = Now();
}
} // namespace

void InsertingModifiersApplicationDidActivate()
{
    gLastActivation = Now();
}

void InsertingModifiersBecomeFirstResponder(SupportInsertingModifiersData& data, uint64_t heldFlags)
{
    Reset(data, heldFlags);
}

void InsertingModifiersTextShouldChange(SupportInsertingModifiersData& data, uint64_t heldFlags)
{
    Reset(data, heldFlags);
}

std::optional<QString> SupportInsertingModifiers(SupportInsertingModifiersData& data, uint64_t eventFlags,
                                                 bool canInsert)
{
    const uint64_t m = eventFlags & kInsertingModifiersMask;
    const double now = Now();
    if (gLastActivation > data.lastEventTime)
        data.ignoredModifiers |= m;
    data.lastEventTime = now;
    if (now - data.pressTime > kInsertingModifiersForgetTime)
        data.pendingModifiers = 0;
    if (data.ignoredModifiers != 0)
    {
        if (m == 0)
            data.ignoredModifiers = 0;
        return std::nullopt;
    }
    if (IsSingle(m))
    {
        if ((data.pendingModifiers & kInsertingModifiersMask) == 0)
        {
            data.pendingModifiers = m;
            data.pressTime = now;
        }
        return std::nullopt;
    }
    if (m != 0)
    {
        data.pendingModifiers = m;
        return std::nullopt;
    }
    std::optional<QString> glyph;
    if (IsSingle(data.pendingModifiers) && now - data.pressTime < kInsertingModifiersTapTime && canInsert)
        glyph = GlyphForSingleModifier(data.pendingModifiers);
    data.pendingModifiers = 0;
    return glyph;
}

QString GlyphForSingleModifier(uint64_t flag)
{
    switch (flag)
    {
    case kCocoaShift:
        return QStringLiteral("⇧");
    case kCocoaControl:
        return QStringLiteral("⌃");
    case kCocoaOption:
        return QStringLiteral("⌥");
    case kCocoaCommand:
        return QStringLiteral("⌘");
    default:
        QVAssertFailed("false");
        return QStringLiteral("x");
    }
}

bool CocoaModifiersMeanBefore(uint64_t flags)
{
    return (flags & kInsertingModifiersMask) == kCocoaShift;
}

int64_t AtBeforeOrAfterSelection(uint64_t flags)
{
    return CocoaModifiersMeanBefore(flags) ? -4 : -3;
}

} // namespace Modifiers
