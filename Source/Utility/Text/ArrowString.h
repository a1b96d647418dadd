// The arrows beside the four coordinate fields of the image and highlight panes, which say what
// each number measures. An action names one of the style sets; the pane draws its arrows.
#pragma once

#include <array>

namespace ArrowString
{
enum class Arrow
{
    Width,
    Height,
    Right,
    Down,
    RightToCenter,
    DownToCenter,
    Left,
    Up,
};

enum class StyleSet
{
    kWidthHeight,
    kRightDownRightDown,
    kRightDownWidthHeight,
    kRightDownToCenterWidthHeight,
    kLeftUpRightDown,
};

// The arrows of the four fields, in their order.
constexpr std::array<Arrow, 4> Arrows(StyleSet set)
{
    switch (set)
    {
    case StyleSet::kWidthHeight:
        return {Arrow::Width, Arrow::Height, Arrow::Width, Arrow::Height};
    case StyleSet::kRightDownRightDown:
        return {Arrow::Right, Arrow::Down, Arrow::Right, Arrow::Down};
    case StyleSet::kRightDownWidthHeight:
        return {Arrow::Right, Arrow::Down, Arrow::Width, Arrow::Height};
    case StyleSet::kRightDownToCenterWidthHeight:
        return {Arrow::RightToCenter, Arrow::DownToCenter, Arrow::Width, Arrow::Height};
    case StyleSet::kLeftUpRightDown:
        return {Arrow::Left, Arrow::Up, Arrow::Right, Arrow::Down};
    }
    return {Arrow::Width, Arrow::Height, Arrow::Width, Arrow::Height};
}
} // namespace ArrowString
