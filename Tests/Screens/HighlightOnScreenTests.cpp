// The engine's highlight on the screen of a private X server, taken with ImageMagick's import as a
// user takes a screenshot, against the figure drawn here as the screens sheet draws it: the whole
// rectangle (no animation), laid over what the screen showed before, pixel for pixel.
#include <gtest/gtest.h>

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

QVariant HighlightMacroFile()
{
    const QVariantMap highlight{{QStringLiteral("MacroActionType"), QStringLiteral("HiliteLocation")},
                                {QStringLiteral("Style"), QStringLiteral("Rectangle")},
                                {QStringLiteral("Left"), QString::number(kPlace.x())},
                                {QStringLiteral("Top"), QString::number(kPlace.y())},
                                {QStringLiteral("Width"), QString::number(kPlace.width())},
                                {QStringLiteral("Height"), QString::number(kPlace.height())},
                                {QStringLiteral("Animate"), false},
                                {QStringLiteral("DisplayTime"), QStringLiteral("8")}};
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
    HiliteView view;
    view.resize(kWindow.size());
    view.setStyle(0);
    view.setRing(1);
    QImage figure(kWindow.size(), QImage::Format_ARGB32_Premultiplied);
    figure.fill(Qt::transparent);
    view.render(&figure, QPoint(), QRegion(), QWidget::DrawChildren);
    QImage expected = before.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&expected);
        painter.drawImage(0, 0, figure);
    }
    expected = expected.convertToFormat(QImage::Format_RGB32);
    int stroked = 0;
    for (int y = 0; y < figure.height(); ++y)
        for (int x = 0; x < figure.width(); ++x)
            stroked += qAlpha(figure.pixel(x, y)) == 255;
    ASSERT_GT(stroked, 0);

    XNotificationCenter::PostNotification(QStringLiteral("QV_ExecuteMacro"), QVariantMap{{QStringLiteral("UID"), kHighlightUID}});
    // Shown whole at once: every pixel as expected, give or take the smoothing at the edges.
    int differing = 0;
    const auto matches = [&]
    {
        const QImage shown = Imported(display);
        if (shown.size() != expected.size())
            return false;
        differing = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                differing += !NearInHighlight(shown.pixel(x, y), expected.pixel(x, y), 40);
        return differing * 50 < shown.width() * shown.height();
    };
    EXPECT_TRUE(RunMainLoopUntil(matches, 8)) << differing << " of " << kWindow.width() * kWindow.height()
                                              << " pixels differ";
    EXPECT_TRUE(engine.Quit());
}

} // namespace
