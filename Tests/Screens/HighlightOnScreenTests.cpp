// The engine's highlight on the screen of a private X server, taken with ImageMagick's import as a
// user takes a screenshot, against the figure drawn here as the screens sheet draws it: the whole
// rectangle (no animation), laid over what the screen showed before, pixel for pixel. The traced
// figure part way is caught by grabbing the screen over and over from an X client of the test's
// own while the engine's clock runs the trace.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <vector>

#include <xcb/xcb.h>

#include <QFile>
#include <QImage>
#include <QPainter>

#include "HIFramework/HiliteView.h"
#include "LogTestSupport.h"
#include "OutsidePrograms.h"
#include "PrivateXServer.h"
#include "RealRunSupport.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;

const QString kHighlightUID = QStringLiteral("5C4E0000-0000-4000-8000-000000007801");
// The place highlighted, and the window around it (the padding of 10 on every side).
const QRect kPlace(100, 120, 50, 40);
const QRect kWindow = kPlace.adjusted(-10, -10, 10, 10);

QVariant HighlightMacroFile(const QRect& place = kPlace, bool animate = false, const QString& displayTime = QStringLiteral("8"))
{
    const QVariantMap highlight{{QStringLiteral("MacroActionType"), QStringLiteral("HiliteLocation")},
                                {QStringLiteral("Style"), QStringLiteral("Rectangle")},
                                {QStringLiteral("Left"), QString::number(place.x())},
                                {QStringLiteral("Top"), QString::number(place.y())},
                                {QStringLiteral("Width"), QString::number(place.width())},
                                {QStringLiteral("Height"), QString::number(place.height())},
                                {QStringLiteral("Animate"), animate},
                                {QStringLiteral("DisplayTime"), displayTime}};
    const QVariantMap done{{QStringLiteral("MacroActionType"), QStringLiteral("Log")},
                           {QStringLiteral("Text"), QStringLiteral("Highlight shown")}};
    const QVariantMap macro{{QStringLiteral("Name"), QStringLiteral("Highlight")},
                            {QStringLiteral("UID"), kHighlightUID},
                            {QStringLiteral("Triggers"), QVariantList()},
                            {QStringLiteral("Actions"), QVariantList{highlight, done}}};
    return QVariantMap{
        {QStringLiteral("MacroDefaultsVersion"), qint64(1)},
        {QStringLiteral("MacroPreferencesVersion"), qint64(1)},
        {QStringLiteral("PreferenceSaveUUID"), QStringLiteral("5C4E0000-0000-4000-8000-000000007800")},
        {QStringLiteral("PreferenceSavedDate"), QStringLiteral("2026_12_20")},
        {QStringLiteral("MacroGroups"),
         QVariantList{QVariantMap{{QStringLiteral("Name"), QStringLiteral("Screen")},
                                  {QStringLiteral("UID"), QStringLiteral("5C4E0000-0000-4000-8000-000000007802")},
                                  {QStringLiteral("Macros"), QVariantList{macro}}}}},
    };
}

// The window's part of the screen, as import takes it.
QImage Imported(const QString& display)
{
    const QString file = TestSupport::TestRoot() + QStringLiteral("/highlight-import.png");
    QFile::remove(file);
    TestSupport::RunOnDisplay(display, OutsideProgram("import"),
                              {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"),
                               QStringLiteral("%1x%2+%3+%4").arg(kWindow.width()).arg(kWindow.height()).arg(kWindow.x()).arg(kWindow.y()),
                               file});
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

bool NearInHighlight(QRgb a, QRgb b, int within)
{
    return std::abs(qRed(a) - qRed(b)) <= within && std::abs(qGreen(a) - qGreen(b)) <= within &&
           std::abs(qBlue(a) - qBlue(b)) <= within;
}

// The sheet's figure at `ring` over a window of `size`, laid over what the screen showed.
QImage SheetFigureOver(const QImage& before, int style, double ring)
{
    HiliteView view;
    view.resize(before.size());
    view.setStyle(style);
    view.setRing(ring);
    QImage figure(before.size(), QImage::Format_ARGB32_Premultiplied);
    figure.fill(Qt::transparent);
    view.render(&figure, QPoint(), QRegion(), QWidget::DrawChildren);
    QImage expected = before.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&expected);
        painter.drawImage(0, 0, figure);
    }
    return expected.convertToFormat(QImage::Format_RGB32);
}

int DifferingInHighlight(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return std::numeric_limits<int>::max();
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += !NearInHighlight(a.pixel(x, y), b.pixel(x, y), 40);
    return differing;
}

// The root window's pixels, read by an X client of the test's own with GetImage: a frame in about
// a millisecond, where starting import takes tens of them and would see a few frames of a trace.
class HighlightGrabber
{
public:
    explicit HighlightGrabber(const QString& display) : mConnection(xcb_connect(display.toUtf8().constData(), nullptr))
    {
        if (!xcb_connection_has_error(mConnection))
            mRoot = xcb_setup_roots_iterator(xcb_get_setup(mConnection)).data->root;
    }
    ~HighlightGrabber() { xcb_disconnect(mConnection); }
    HighlightGrabber(const HighlightGrabber&) = delete;
    HighlightGrabber& operator=(const HighlightGrabber&) = delete;

    QImage Grab(const QRect& area) const
    {
        if (mRoot == XCB_WINDOW_NONE)
            return {};
        xcb_get_image_reply_t* reply = xcb_get_image_reply(
            mConnection,
            xcb_get_image(mConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, mRoot, int16_t(area.x()), int16_t(area.y()),
                          uint16_t(area.width()), uint16_t(area.height()), ~0u),
            nullptr);
        QImage image;
        // The private server's screen is 24 bits deep in 32-bit pixels, blue first.
        if (reply && reply->depth == 24 && xcb_get_image_data_length(reply) == area.width() * area.height() * 4)
            image = QImage(xcb_get_image_data(reply), area.width(), area.height(), area.width() * 4, QImage::Format_RGB32).copy();
        std::free(reply);
        return image;
    }

private:
    xcb_connection_t* mConnection;
    xcb_window_t mRoot = XCB_WINDOW_NONE;
};

TEST(HighlightOnScreen, TheWholeRectangleIsWhatTheSheetDrawsOverTheScreen)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.root = HighlightMacroFile()}));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    const QImage before = Imported(display);
    ASSERT_EQ(before.size(), kWindow.size());

    // The figure as the sheet draws it, laid over the screen as it was.
    const QImage expected = SheetFigureOver(before, 0, 1);
    ASSERT_NE(expected, before);

    XNotificationCenter::PostNotification(QStringLiteral("QV_ExecuteMacro"), QVariantMap{{QStringLiteral("UID"), kHighlightUID}});
    // Shown whole at once: every pixel as expected, give or take the smoothing at the edges.
    int differing = 0;
    const auto matches = [&]
    {
        differing = DifferingInHighlight(Imported(display), expected);
        return differing < expected.width() * expected.height() / 50;
    };
    EXPECT_TRUE(RunMainLoopUntil(matches, 8)) << differing << " of " << kWindow.width() * kWindow.height()
                                              << " pixels differ";
    EXPECT_TRUE(engine.Quit());
}

TEST(HighlightOnScreen, TheRectangleTracedThirtyPercentIsWhatTheSheetDraws)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    // 100 x 50, as the sheet's cell holds it: at 30 % the whole right side and a fifth of the bottom.
    const QRect place(100, 120, 100, 50);
    const QRect window = place.adjusted(-10, -10, 10, 10);
    TestSupport::EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.root = HighlightMacroFile(place, true, QStringLiteral("0"))}));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    const HighlightGrabber grabber(display);
    const QImage before = grabber.Grab(window);
    ASSERT_EQ(before.size(), window.size());
    // The sheet's figures from 20 % to 40 % in steps of half a hundredth. A frame's progress is
    // the step whose figure it is nearest; it must be that figure, give or take what half a step
    // moves (the pen dot and the stroke's end), so a frame without the dot or with the corner
    // elsewhere matches none.
    constexpr int kFirstStep = 40, kLastStep = 80;
    std::vector<QImage> figures;
    for (int step = kFirstStep; step <= kLastStep; ++step)
        figures.push_back(SheetFigureOver(before, 0, step / 200.0));
    const int allowed = DifferingInHighlight(figures[60 - kFirstStep], figures[61 - kFirstStep]);
    ASSERT_GT(allowed, 0);
    struct Nearest
    {
        int step = -1, differing = std::numeric_limits<int>::max();
    };
    const auto nearest = [&](const QImage& shown)
    {
        Nearest found;
        for (int step = kFirstStep; step <= kLastStep; ++step)
            if (const int differing = DifferingInHighlight(shown, figures[size_t(step - kFirstStep)]); differing < found.differing)
                found = {step, differing};
        return found;
    };

    // The engine traces on its own clock: every frame it shows is grabbed, and the macro runs
    // again once the highlight has gone, until a frame within a hundredth of 30 % was seen.
    Nearest best;
    int runs = 1, frames = 0;
    bool showing = false;
    QImage last = before;
    const auto caught = [&]
    {
        const QImage shown = grabber.Grab(window);
        if (shown.isNull() || shown == last)
            return false;
        last = shown;
        if (shown == before)
        {
            if (showing && runs < 40)
            {
                ++runs;
                XNotificationCenter::PostNotification(QStringLiteral("QV_ExecuteMacro"),
                                                      QVariantMap{{QStringLiteral("UID"), kHighlightUID}});
            }
            showing = false;
            return false;
        }
        showing = true;
        ++frames;
        const Nearest found = nearest(shown);
        if (found.step >= 58 && found.step <= 62)
            best = found;
        return best.step >= 0;
    };
    XNotificationCenter::PostNotification(QStringLiteral("QV_ExecuteMacro"), QVariantMap{{QStringLiteral("UID"), kHighlightUID}});
    ASSERT_TRUE(RunMainLoopUntil(caught, 40)) << "no frame within a hundredth of 30 % in " << frames << " frames of " << runs
                                              << " runs";
    EXPECT_LE(best.differing, allowed) << "the frame nearest " << best.step / 2.0 << " % has " << best.differing
                                       << " pixels unlike the sheet's figure";
    EXPECT_TRUE(engine.Quit());
}

} // namespace
