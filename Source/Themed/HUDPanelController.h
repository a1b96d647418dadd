// What the controller of a heads-up window tells its panel and views. Each answer is optional:
// an empty one means the controller does not implement it, and the panel then uses its default.
#pragma once

#include <memory>
#include <optional>

class HUDDrawing;
class QKeyEvent;

class HUDPanelController
{
public:
    virtual ~HUDPanelController() = default;
    // The panel must take the keyboard (and bring the engine forward) when it shows.
    virtual std::optional<bool> ForceKey() const { return std::nullopt; }
    // The panel has no opaque background of its own.
    virtual std::optional<bool> TransparentWindow() const { return std::nullopt; }
    // True: the controller consumed the key press.
    virtual std::optional<bool> GotKeyDown(const QKeyEvent& event) { return std::nullopt; }
};

class HUDDrawingController
{
public:
    virtual ~HUDDrawingController() = default;
    virtual std::shared_ptr<HUDDrawing> drawing() = 0;
};
