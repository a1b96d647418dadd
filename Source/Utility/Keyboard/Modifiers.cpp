#include "Utility/Keyboard/Modifiers.h"

namespace
{

constexpr uint64_t kCocoaKeystrokeFlags = kCocoaShift | kCocoaControl | kCocoaOption | kCocoaCommand;

struct BitPair
{
    uint32_t carbon;
    uint64_t cocoa;
};

constexpr BitPair kKeystrokeBits[] = {
    {kCarbonCommand, kCocoaCommand},
    {kCarbonOption, kCocoaOption},
    {kCarbonControl, kCocoaControl},
    {kCarbonShift, kCocoaShift},
};
constexpr BitPair kAlphaBit{kCarbonCapsLock, kCocoaCapsLock};
constexpr BitPair kExtraBits[] = {
    {kCarbonFunction, kCocoaFunction},
    {kCarbonNumberPad, kCocoaNumberPad},
};

} // namespace

namespace Modifiers
{

uint32_t StringToCarbon(const QString& text)
{
    uint32_t mask = 0;
    for (const QChar c : text)
    {
        switch (c.unicode())
        {
        case 0x2318:
            mask |= kCarbonCommand;
            break;
        case 0x2325:
            mask |= kCarbonOption;
            break;
        case 0x2303:
            mask |= kCarbonControl;
            break;
        case 0x21E7:
            mask |= kCarbonShift;
            break;
        default:
            break;
        }
    }
    return mask;
}

uint32_t CocoaToCarbon(uint64_t flags, ModifiersAlpha alpha, ModifiersExtras extras)
{
    uint32_t mask = 0;
    for (const BitPair& bit : kKeystrokeBits)
        if (flags & bit.cocoa)
            mask |= bit.carbon;
    if (alpha == ModifiersWithAlpha && (flags & kAlphaBit.cocoa))
        mask |= kAlphaBit.carbon;
    if (extras == ModifiersWithExtras)
        for (const BitPair& bit : kExtraBits)
            if (flags & bit.cocoa)
                mask |= bit.carbon;
    return mask;
}

uint32_t CGEventToCarbon(uint64_t flags, ModifiersAlpha alpha, ModifiersExtras extras)
{
    return CocoaToCarbon(flags, alpha, extras);
}

uint64_t CarbonToCocoa(uint32_t mask, ModifiersAlpha alpha, ModifiersExtras extras)
{
    uint64_t flags = 0;
    for (const BitPair& bit : kKeystrokeBits)
        if (mask & bit.carbon)
            flags |= bit.cocoa;
    if (alpha == ModifiersWithAlpha && (mask & kAlphaBit.carbon))
        flags |= kAlphaBit.cocoa;
    if (extras == ModifiersWithExtras)
        for (const BitPair& bit : kExtraBits)
            if (mask & bit.carbon)
                flags |= bit.cocoa;
    return flags;
}

uint64_t CarbonToCGEvent(uint32_t mask, ModifiersAlpha alpha, ModifiersExtras extras)
{
    return CarbonToCocoa(mask, alpha, extras);
}

uint32_t ClearCarbonModifiers(uint32_t mask, ModifiersAlpha alpha, ModifiersExtras extras)
{
    uint32_t keep = kCarbonKeystrokeModifiers;
    if (extras == ModifiersWithExtras)
        keep |= kCarbonNumberPad | kCarbonFunction;
    if (alpha == ModifiersWithAlpha)
        keep |= kCarbonCapsLock;
    return mask & keep;
}

uint64_t RequiredToCocoa(ModifiersRequired required)
{
    if (required < 1 || required > 15)
        return 0;
    uint64_t flags = 0;
    if (required & 1)
        flags |= kCocoaShift;
    if (required & 2)
        flags |= kCocoaOption;
    if (required & 4)
        flags |= kCocoaControl;
    if (required & 8)
        flags |= kCocoaCommand;
    return flags;
}

bool CocoaModifiersMeanEdit(uint64_t flags)
{
    return (flags & kCocoaKeystrokeFlags) == kCocoaOption;
}

bool CocoaModifiersHave(uint64_t flags, uint64_t required, uint64_t excluded)
{
    return (flags & required) == required && (flags & excluded) == 0;
}

bool CocoaModifiersOnly(uint64_t flags, uint64_t required)
{
    return (flags & kCocoaKeystrokeFlags) == (required & kCocoaKeystrokeFlags);
}

bool CarbonModifiersHaveAtLeast(uint32_t mask, uint64_t required)
{
    return CocoaModifiersHave(CarbonToCocoa(mask, ModifiersWithoutAlpha, ModifiersWithoutExtras), required,
                              0);
}

bool CarbonModifiersOnly(uint32_t mask, uint64_t required)
{
    return CocoaModifiersOnly(CarbonToCocoa(mask, ModifiersWithoutAlpha, ModifiersWithoutExtras), required);
}

Behaviour EventBehaviour(uint64_t eventFlags, bool eventIsKeyDown, int buttonState)
{
    if (eventIsKeyDown)
        eventFlags &= ~kCocoaCommand;
    Behaviour behaviour;
    const bool shift = eventFlags & kCocoaShift;
    const bool control = eventFlags & kCocoaControl;
    behaviour.shiftOnly = shift && !control;
    behaviour.shiftControl = shift && control;
    behaviour.option = eventFlags & kCocoaOption;
    behaviour.toggled = (buttonState != 0) != bool(eventFlags & kCocoaCommand);
    return behaviour;
}

} // namespace Modifiers
