// The clipboard flavour window of the engine program on a private X server, opened as a user
// opens it (Shift and Option held while choosing Start Debugging in the status menu, read by a
// panel of the test's own): another client copies with three types of its own, which the window
// lists ticked (it grows by a row each, as xwininfo sees), "Copy Selected Flavors" puts the ticked
// ones on the clipboard (xclip reads them), and the next copy is read without them.
#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include "FakeStatusNotifierHost.h"
#include "LogTestSupport.h"
#include "OutsidePrograms.h"
#include "Platform/Pasteboard.h"
#include "Platform/X11/X11Pasteboard.h"
#include "PrivateXServer.h"
#include "RealRunSupport.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "X11TestClient.h"
#include "X11TestKeyboard.h"
#include "X11ViewableWindow.h"

namespace
{
using TestSupport::FakeHostMenuItem;
using TestSupport::FakeStatusNotifierHost;
using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;

X11ViewableWindow FlavorWindowOnScreen(const QString& display)
{
    return X11ViewableWindowTitled(display, QStringLiteral("Clipboard Flavor Debugging"));
}

QStringList ClipboardAs(const QString& display, const QString& target)
{
    const QString output = TestSupport::RunOnDisplay(display, OutsideProgram("xclip"),
                                                     {QStringLiteral("-o"), QStringLiteral("-selection"),
                                                      QStringLiteral("clipboard"), QStringLiteral("-t"), target})
                               .output;
    QStringList lines = output.split(u'\n', Qt::SkipEmptyParts);
    lines.sort();
    return lines;
}

const QStringList kOwnTypes = {QStringLiteral("application/x-qv-alpha"), QStringLiteral("application/x-qv-beta"),
                               QStringLiteral("application/x-qv-gamma")};

std::vector<Platform::PasteboardEntry> CopyWithOwnTypes(const QByteArray& text)
{
    return {{Platform::Utf8TextMimeType(), text}, {kOwnTypes[0], "alpha"}, {kOwnTypes[1], "beta"}, {kOwnTypes[2], "gamma"}};
}

TEST(X11EngineFlavorDebugging, TheWindowListsACopysOwnTypesTickedAndTheNextReadSkipsThem)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    FakeStatusNotifierHost host;
    ASSERT_TRUE(host.IsServing());
    TestSupport::EngineOnX11 engine;
    const QVariantMap noMacros = {{QStringLiteral("MacroDefaultsVersion"), qint64(1)},
                                  {QStringLiteral("MacroPreferencesVersion"), qint64(1)},
                                  {QStringLiteral("MacroGroups"), QVariantList()}};
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.root = noMacros},
                                              QStringLiteral("HExecuteActionListEntry display")));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    ASSERT_TRUE(RunMainLoopUntil([&] { return host.Item().has_value(); }, 20));

    // Shift and Option (Alt) held while Start Debugging is chosen.
    X11TestClient hand(display);
    ASSERT_TRUE(hand.Ok());
    std::optional<FakeHostMenuItem> menu = host.OpenMenu();
    ASSERT_TRUE(menu);
    const FakeHostMenuItem* start = FakeStatusNotifierHost::Find(*menu, QStringLiteral("Start Debugging"));
    ASSERT_TRUE(start);
    FakeKeys(hand, {{KEY_LEFTSHIFT, true}, {KEY_LEFTALT, true}});
    const bool clicked = host.Click(start->id);
    X11ViewableWindow window;
    const bool opened = clicked && RunMainLoopUntil([&] { return !(window = FlavorWindowOnScreen(display)).id.isEmpty(); }, 20);
    FakeKeys(hand, {{KEY_LEFTALT, false}, {KEY_LEFTSHIFT, false}});
    ASSERT_TRUE(opened) << "no flavour window";
    EXPECT_EQ(window.frame.size(), QSize(520, 80));

    // Another client copies with three types of its own beside text; xclip sees them offered.
    auto owner = Platform::X11Pasteboard::Open(display);
    ASSERT_TRUE(owner.ok()) << owner.error().toStdString();
    ASSERT_TRUE((*owner)->Write(CopyWithOwnTypes("first copy")).ok());
    const QStringList targets = ClipboardAs(display, QStringLiteral("TARGETS"));
    for (const QString& type : kOwnTypes)
        EXPECT_TRUE(targets.contains(type)) << type.toStdString();

    // The window lists every type the reader met, the derived ones (unticked) among them, a row
    // each above the two fixed ones: 55 + 30 for each.
    const auto listed = [&] {
        const int height = FlavorWindowOnScreen(display).frame.height();
        return height > 85 && (height - 55) % 30 == 0 ? (height - 55) / 30 : 0;
    };
    EXPECT_TRUE(RunMainLoopUntil([&] { return listed() >= int(targets.size()); }, 20))
        << FlavorWindowOnScreen(display).frame.height() << " for " << targets.join(u',').toStdString();
    window = FlavorWindowOnScreen(display);

    // "Copy Selected Flavors" (the bottom row) puts the ticked types, ours alone, on the clipboard.
    const QPoint button = window.frame.bottomLeft() + QPoint(260, -20);
    TestSupport::RunOnDisplay(display, OutsideProgram("xdotool"),
                              {QStringLiteral("mousemove"), QString::number(button.x()), QString::number(button.y()),
                               QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_TRUE(RunMainLoopUntil([&] { return ClipboardAs(display, QStringLiteral("UTF8_STRING")) == kOwnTypes; }, 20))
        << ClipboardAs(display, QStringLiteral("UTF8_STRING")).join(u',').toStdString();

    // The next copy is read without them while the window is open.
    const qsizetype before = TestSupport::LogLines().size();
    ASSERT_TRUE((*owner)->Write(CopyWithOwnTypes("second copy")).ok());
    QString skipped;
    EXPECT_TRUE(RunMainLoopUntil(
        [&]
        {
            const QStringList lines = TestSupport::LogLines().mid(before).filter(QStringLiteral("debugIgnoreFlavors skipped:"));
            skipped = lines.join(u'\n');
            return std::all_of(kOwnTypes.begin(), kOwnTypes.end(), [&](const QString& type) { return skipped.contains(type); });
        },
        20))
        << skipped.toStdString();
    EXPECT_FALSE(skipped.contains(QLatin1String("utf8-plain-text"))) << skipped.toStdString();
    EXPECT_TRUE(engine.Quit());
}

} // namespace
