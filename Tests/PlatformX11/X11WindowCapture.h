// What an engine window shows, read as another client reads it (ImageMagick's import of the
// screen, cut to the window's place from xwininfo), and the same window as the interface tests
// draw it (the engine window drawing program, started with the test's preferences and no
// display, for a screen of the same size), compared pixel by pixel.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>

#include "OutsidePrograms.h"
#include "TestSupport.h"
#include "Utility/Images/QVImage.h"
#include "X11PromptTestSupport.h"
#include "QVBuiltPaths.h"

namespace X11Capture
{
// Where the window `id` is on the screen, as xwininfo gives it; empty when it cannot say.
inline QRect Place(const QString& display, uint32_t id)
{
    const QString info = X11Prompt::Tool(display, TestSupport::OutsideProgram("xwininfo"),
                                         {QStringLiteral("-id"), QString::number(id)});
    const auto field = [&](const char* label)
    {
        const auto match = QRegularExpression(QStringLiteral("%1:\\s*(-?\\d+)").arg(QLatin1String(label))).match(info);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    };
    const QRect place(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"));
    return place.width() > 0 && place.height() > 0 ? place : QRect();
}

// Opaque pixels as 0xRRGGBB, row by row.
struct Pixels
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb;

    bool Null() const { return rgb.empty(); }
    uint32_t At(int x, int y) const { return rgb[size_t(y) * size_t(width) + size_t(x)]; }
    Pixels Cut(const QRect& rect) const
    {
        const QRect inside = rect & QRect(0, 0, width, height);
        Pixels cut;
        if (inside.isEmpty())
            return cut;
        cut.width = inside.width();
        cut.height = inside.height();
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                cut.rgb.push_back(At(x, y));
        return cut;
    }
    static Pixels Of(const QVImage& image)
    {
        Pixels pixels;
        pixels.width = image.PixelSize().width();
        pixels.height = image.PixelSize().height();
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
                pixels.rgb.push_back(image.PixelAt(x, y) & 0xFFFFFFu);
        return pixels;
    }
};

// The screen as another client captures it (ImageMagick's import of the root window); empty
// when import failed.
inline Pixels CapturedScreen(const QString& display)
{
    const QString path = QDir::temp().filePath(QStringLiteral("captured-screen.png"));
    QFile::remove(path);
    X11Prompt::Tool(display, TestSupport::OutsideProgram("import"), {QStringLiteral("-window"), QStringLiteral("root"), path});
    const std::optional<QVImage> image = QVImage::FromEncodedData(TestSupport::ReadFile(path));
    return image && image->HasPixels() ? Pixels::Of(*image) : Pixels();
}

inline bool Near(uint32_t pixel, uint32_t expected, int tolerance)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((pixel >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

// The window `what` names (the drawing program's words after the screen's size) as the interface
// tests draw it on a screen of `width` × `height`; empty, with a failure, when it could not draw.
inline Pixels Drawing(const QStringList& what, int width, int height)
{
    const QString path = QDir::temp().filePath(QStringLiteral("engine-window-drawing.png"));
    QFile::remove(path);
    QProcess drawing;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QT_SCALE_FACTOR", "QT_FONT_DPI"})
        environment.remove(QString::fromLatin1(name));
    drawing.setProcessEnvironment(environment);
    drawing.start(QString::fromUtf8(QV_ENGINE_WINDOW_DRAWING),
                  QStringList{path, QString::number(width), QString::number(height)} + what);
    if (!drawing.waitForFinished(20000) || drawing.exitStatus() != QProcess::NormalExit || drawing.exitCode() != 0)
    {
        ADD_FAILURE() << what.join(' ').toStdString() << " was not drawn: " << drawing.readAllStandardError().toStdString();
        return {};
    }
    std::printf("%s", drawing.readAllStandardOutput().constData());
    const std::optional<QVImage> image = QVImage::FromEncodedData(TestSupport::ReadFile(path));
    return image && image->HasPixels() ? Pixels::Of(*image) : Pixels();
}

// Whether `captured` is `drawn`: the same size, every pixel within two levels a channel but for
// one in a thousand (along the glyphs' antialiased edges). Both come from the same raster drawing
// in the same font, so they agree exactly; the margin is for rounding, and stays well below what a
// changed text or a colour four levels away (every background pixel) makes.
inline ::testing::AssertionResult Same(const Pixels& captured, const Pixels& drawn, const char* what)
{
    if (captured.width != drawn.width || captured.height != drawn.height)
        return ::testing::AssertionFailure() << "captured " << captured.width << "x" << captured.height << ", drawn "
                                             << drawn.width << "x" << drawn.height;
    constexpr int kTolerance = 2;
    size_t different = 0;
    int most = 0;
    QRect where;
    for (int y = 0; y < drawn.height; ++y)
        for (int x = 0; x < drawn.width; ++x)
        {
            int difference = 0;
            for (int shift : {0, 8, 16})
                difference = std::max(difference, std::abs(int((captured.At(x, y) >> shift) & 0xFF) -
                                                           int((drawn.At(x, y) >> shift) & 0xFF)));
            most = std::max(most, difference);
            if (difference > kTolerance)
            {
                ++different;
                where |= QRect(x, y, 1, 1);
            }
        }
    std::printf("%s: %zu of %zu pixels differ by more than %d levels, at most %d\n", what, different,
                drawn.rgb.size(), kTolerance, most);
    if (different * 1000 > drawn.rgb.size())
        return ::testing::AssertionFailure() << different << " of " << drawn.rgb.size() << " pixels differ by more than "
                                             << kTolerance << " levels (at most " << most << ") within (" << where.x()
                                             << ", " << where.y() << ") " << where.width() << "x" << where.height();
    return ::testing::AssertionSuccess();
}
} // namespace X11Capture
