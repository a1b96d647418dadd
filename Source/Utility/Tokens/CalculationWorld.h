// What the geometric calculation functions read of the desktop (SCREEN, SCREENVISIBLE,
// SCREENINDEX, WINDOW, MOUSEBUTTON, PIXEL). The desktop lives in a higher layer, which installs
// one of these with CalculationEngine::SetWorldHook. Every reading answers nullopt when the
// desktop cannot tell, and the function then fails as a value that is not available instead
// of measuring a made-up rectangle.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <QRectF>

class CalculationWorld
{
public:
    virtual ~CalculationWorld() = default;

    // A screen by index (0 the main screen, 1 to n in sorted order, negative from the end) or
    // by the code of a screen word; an empty rectangle at 0,0 when there is no such screen.
    virtual std::optional<QRectF> ScreenFrame(int64_t screen, bool visible) = 0;
    // The screen's 1-based index in sorted order; -1 when there is no such screen.
    virtual std::optional<int64_t> ScreenIndex(int64_t screen) = 0;
    virtual std::optional<int64_t> ScreenCount() = 0;
    // A window of the front application (1-based, negative from the end; an empty rectangle
    // when there is none), or without an index its focused or main window.
    virtual std::optional<QRectF> WindowFrame(std::optional<int64_t> index) = 0;
    // Bit n - 1 for mouse button n.
    virtual std::optional<uint32_t> PressedMouseButtons() = 0;
    // The red, green and blue bytes of the screen pixel at x, y; nullopt too when the engine
    // may not capture the screen (a pixel it could not read is no black pixel).
    virtual std::optional<std::array<uint8_t, 3>> Pixel(int64_t x, int64_t y) = 0;
};
