// The data-driven palette themes: one class turns a theme text into colours, gradients and a
// texture flag. A text is either the old comma form (groups of hue in degrees, saturation and
// brightness in percent; nine or eighteen numbers) or a JSON object of named members. "Custom"
// reads its text from the engine preference "CustomPaletteTheme" at every request.
//
// The text comes from a preference the user may edit by hand, so it is bounded: a text over
// 64 KiB is unreadable, JSON nests at most QVJSON::kMaxNesting deep, and every number is held
// within its colour component's range.
#pragma once

#include <optional>
#include <utility>

#include "MFramework/ThemedPaletteThemes.h"

struct GradientOrColor
{
    std::optional<QColor> color;
    std::optional<std::pair<QColor, QColor>> gradient;
    float angle = 270;
    bool operator==(const GradientOrColor&) const = default;
};

struct CustomDetails
{
    std::optional<QString> prefcode;
    GradientOrColor titleBackground;
    GradientOrColor titleBorder;
    GradientOrColor bodyBackground;
    GradientOrColor bodyBackgroundSelected;
    bool includeTexture = false;
    std::optional<QColor> frame;
    std::optional<QColor> titleText;
    std::optional<QColor> text;
    std::optional<QColor> textHighlighted;
    std::optional<QColor> textSelected;
    std::optional<QColor> textSelectedHighlighted;
};

class ThemedPaletteThemeStandardCustomWithString : public ThemedPaletteThemeStandard
{
public:
    // The base class's own text, the default of "Custom".
    static constexpr const char* kDefaultText = "0,90,74, 110,90,74, 256,90,74";
    // Longer texts are not read.
    static constexpr qsizetype kMaximumTextLength = 64 * 1024;

    QString themeName() const override { return QStringLiteral("CustomWithString"); }
    // The theme text.
    virtual QString preference() { return QString::fromLatin1(kDefaultText); }

    // Makes the details current for the theme text and opacity; parses only when either changed.
    void updateDetails();
    const CustomDetails& details() const { return i_details; }

    void drawTitleBarBackground(QPainter& painter, const QRectF& rect) override;
    void drawTitleBarLine(QPainter& painter, const QRectF& rect) override;
    void drawMainBackground(QPainter& painter, const QRectF& rect) override;
    void drawFrame(QPainter& painter, const QPainterPath& outline) override;
    QColor titleTextColor() override;
    std::optional<QColor> titleShadowColor() override { return std::nullopt; }
    QColor cellTextColorHighlighted(bool selected) override;
    QColor cellTextColorOfHighlightedLetterHighlighted(bool selected) override;
    std::optional<QColor> cellShadowColorHighlighted(bool) override { return std::nullopt; }
    void drawCellBackground(QPainter& painter, const QRectF& rect, bool selected) override;

    // Paints a fill: its colour, else its gradient at its angle, else nothing.
    static void Fill(QPainter& painter, const QRectF& rect, const GradientOrColor& fill);

private:
    void ReadOldForm(const QString& text, float alpha, bool unreadable);
    void ReadJSONForm(const void* object, float alpha);

    CustomDetails i_details;
    // The text and opacity of the last parse: a repeated request compares these before
    // building the key.
    QString mParsedText;
    float mParsedAlpha = -1;
};

// Drops each comma that precedes "}" or "]" (white space between allowed) outside strings: the
// JSON reader refuses them, and theme texts written by hand end their last member with one.
QString ThemedPaletteWithoutTrailingCommas(const QString& text);
