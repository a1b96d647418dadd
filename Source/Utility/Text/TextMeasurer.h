// How wide styled text draws. The interface toolkit installs a measurer that lays text out with
// real fonts; until then the fixed-width measurer below serves, so truncation and display
// copies behave the same way everywhere, tests included.
#pragma once

#include <memory>
#include <optional>

#include <QtGui/QColor>
#include <QtGui/QImage>

#include "Platform/QVResult.h"

class QVStyledText;

class TextMeasurer
{
public:
    virtual ~TextMeasurer();

    // The drawn width in points of the widest line.
    virtual double Width(const QVStyledText& text) const = 0;
    // A font size scaled by the user's large-text setting.
    virtual double ScaledFontSize(double points) const = 0;
    // The text laid out in lines no wider than `width` and drawn from the top-left into an image
    // `width` wide (rounded up) and as tall as the lines (rounded up), over `background` or else
    // a transparent one. Drawing needs fonts: this one fails with a message.
    virtual QVResult<QImage> Draw(const QVStyledText& text, double width, const std::optional<QColor>& background) const;

    // The measurer in use; the fixed-width one until Install is called.
    static const TextMeasurer& Current();
    // Installs a measurer (nullptr restores the fixed-width one). Main thread, at start-up.
    static void Install(std::shared_ptr<const TextMeasurer> measurer);
};

// Every composed character sequence is half its font size wide (6 points at the default 12),
// line breaks end a line, and font sizes are not scaled.
class FixedWidthTextMeasurer : public TextMeasurer
{
public:
    static constexpr double kDefaultFontSize = 12.0;

    double Width(const QVStyledText& text) const override;
    double ScaledFontSize(double points) const override { return points; }
};
