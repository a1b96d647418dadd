// The arrows beside the coordinate fields of the panes, which say what each number measures: a
// glyph per style, and the fixed style tables of field groups. An action names one of the style
// sets; the pane hands the matching table to the group that draws its arrows.
#pragma once

#include <array>
#include <cstdint>

#include <QString>

namespace ArrowString
{
// The numbers are those the panes store and pass around; 0 shows no glyph.
enum class Style : int32_t
{
    None = 0,
    Width = 1,
    Height = 2,
    Right = 3,
    RightToCenter = 4,
    Down = 5,
    DownToCenter = 6,
    Left = 7,
    Up = 8,
};
using Arrow = Style;

// The localised glyph of each style, looked up once for the life of the process.
QString Width();
QString Height();
QString Right();
QString RightToCenter();
QString Down();
QString DownToCenter();
QString Left();
QString Up();
// The glyph of `style`; the empty text for None or a value outside 1 to 8.
QString String(Style style);

// A style table: element 0 is never read, elements 1 to 4 belong to the first to fourth field of
// a group (pairs read 1 and 2).
using StyleTable = std::array<Style, 5>;
inline constexpr StyleTable kWidthHeight{Style::None, Style::Width, Style::Height, Style::Width, Style::Height};
inline constexpr StyleTable kRightDownRightDown{Style::None, Style::Right, Style::Down, Style::Right, Style::Down};
inline constexpr StyleTable kRightDownWidthHeight{Style::None, Style::Right, Style::Down, Style::Width,
                                                  Style::Height};
inline constexpr StyleTable kRightDownToCenterWidthHeight{Style::None, Style::RightToCenter, Style::DownToCenter,
                                                          Style::Width, Style::Height};
inline constexpr StyleTable kLeftUpRightDown{Style::None, Style::Left, Style::Up, Style::Right, Style::Down};
inline constexpr StyleTable kRightWidth{Style::None, Style::Right, Style::Width, Style::Right, Style::Width};
inline constexpr StyleTable kRightRight{Style::None, Style::Right, Style::Right, Style::Right, Style::Right};
inline constexpr StyleTable kLeftLeft{Style::None, Style::Left, Style::Left, Style::Left, Style::Left};

enum class StyleSet
{
    kWidthHeight,
    kRightDownRightDown,
    kRightDownWidthHeight,
    kRightDownToCenterWidthHeight,
    kLeftUpRightDown,
    kRightWidth,
    kRightRight,
    kLeftLeft,
};

constexpr const StyleTable& Table(StyleSet set)
{
    switch (set)
    {
    case StyleSet::kWidthHeight:
        return kWidthHeight;
    case StyleSet::kRightDownRightDown:
        return kRightDownRightDown;
    case StyleSet::kRightDownWidthHeight:
        return kRightDownWidthHeight;
    case StyleSet::kRightDownToCenterWidthHeight:
        return kRightDownToCenterWidthHeight;
    case StyleSet::kLeftUpRightDown:
        return kLeftUpRightDown;
    case StyleSet::kRightWidth:
        return kRightWidth;
    case StyleSet::kRightRight:
        return kRightRight;
    case StyleSet::kLeftLeft:
        return kLeftLeft;
    }
    return kWidthHeight;
}

// The arrows of the four fields, in their order.
constexpr std::array<Arrow, 4> Arrows(StyleSet set)
{
    const StyleTable& table = Table(set);
    return {table[1], table[2], table[3], table[4]};
}
} // namespace ArrowString
