// The engine's applications palette on a private X server with openbox, beside the Qt test
// program and the GTK one, read as a screen reader reads it: its cells are buttons named after
// the programs, the front one's name saying it is marked. Switching the front window with xdotool
// moves the mark; a right click (xdotool) on a cell opens the entry's menu, whose rows are read
// over the accessibility bus once the focus heard moving into it leads there, and choosing one of
// them with a click takes the entry out of the palette.
#include <gtest/gtest.h>

#include "AccessibleTestApplication.h"
#include "Engine/EngineMacroFile.h"
#include "FocusWatch.h"
#include "LogTestSupport.h"
#include "MFramework/XAXApplicationElement.h"
#include "OutsidePrograms.h"
#include "Platform/Atspi/AtspiAccessibility.h"
#include "PrivateXServer.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "X11PromptTestSupport.h"

using Platform::AccessibleElement;
using TestSupport::AccessibleTestApplication;
using TestSupport::RunMainLoopUntil;

namespace
{
const QString kMarked = QStringLiteral(", marked");

struct SeenElement
{
    QString role;
    QString title;
    QPoint centre;
};

SeenElement Describe(const XAXUIElement& element)
{
    SeenElement seen{element.GetAttributeValueAsString(QStringLiteral("AXRole")),
                     element.GetTitle(QString()).value_or(QString()), QPoint()};
    const QVariant position = element.CopyAttributeValue(QStringLiteral("AXPosition"));
    const QVariant size = element.CopyAttributeValue(QStringLiteral("AXSize"));
    if (position.canConvert<QPointF>() && size.canConvert<QSizeF>())
        seen.centre = QRectF(position.toPointF(), size.toSizeF()).center().toPoint();
    return seen;
}

// Every element below `element` in tree order with its role, title and centre on the screen,
// beside the title of the application's top-level element it lies in: its window (`window` for
// `element` itself).
void WalkElements(const XAXUIElement& element, const QString& window, int depth,
                  std::vector<std::pair<QString, SeenElement>>& seen)
{
    if (depth > 12 || seen.size() > 500)
        return;
    const SeenElement here = Describe(element);
    const QString inside = depth == 1 ? here.title : window;
    seen.emplace_back(inside, here);
    const std::optional<QVariantList> children = element.CopyAttributeValueAsArray(QStringLiteral("AXChildren"));
    if (!children)
        return;
    for (const QVariant& child : *children)
        if (child.canConvert<AccessibleElement>())
            WalkElements(XAXUIElement(child.value<AccessibleElement>()), inside, depth + 1, seen);
}

std::vector<std::pair<QString, SeenElement>> EngineElements(qint64 engine)
{
    std::vector<std::pair<QString, SeenElement>> seen;
    WalkElements(XAXApplicationElement(engine), QString(), 0, seen);
    return seen;
}

// The buttons of the applications palette: one per listed program.
std::vector<SeenElement> PaletteCells(qint64 engine)
{
    std::vector<SeenElement> cells;
    for (const auto& [window, element] : EngineElements(engine))
        if (window == QLatin1String("Applications") && element.role == QLatin1String("AXButton"))
            cells.push_back(element);
    return cells;
}

// A cell's name without the mark's words.
QString Unmarked(QString name)
{
    if (name.endsWith(kMarked))
        name.chop(kMarked.size());
    return name;
}

QStringList Names(const std::vector<SeenElement>& cells)
{
    QStringList names;
    for (const SeenElement& cell : cells)
        names << cell.title;
    return names;
}

// The rows of `menu` in their order: titles, "-" for a separator. A pop-up menu is no child of
// its application, as screen readers know: they reach it through the focus moving into it.
std::vector<SeenElement> MenuRows(const XAXUIElement& menu)
{
    std::vector<SeenElement> rows;
    for (const QVariant& child : menu.CopyAttributeValueAsArray(QStringLiteral("AXChildren")).value_or(QVariantList()))
    {
        if (!child.canConvert<AccessibleElement>())
            continue;
        SeenElement row = Describe(XAXUIElement(child.value<AccessibleElement>()));
        if (row.role == QLatin1String("AXSplitter"))
            row.title = QStringLiteral("-");
        rows.push_back(row);
    }
    return rows;
}

// What the walk saw, for failure messages.
std::string Seen(qint64 engine)
{
    QStringList lines;
    for (const auto& [window, element] : EngineElements(engine))
        lines << QStringLiteral("[%1] %2 \"%3\"").arg(window, element.role, element.title);
    return lines.join(QStringLiteral("; ")).toStdString();
}

struct PaletteBesideTwoPrograms
{
    explicit PaletteBesideTwoPrograms(const QString& display) : display(display) {}

    // The Qt program first, alone in the palette, so that its cell's name is known; then the GTK
    // program beside it.
    ::testing::AssertionResult Start()
    {
        if (!accessibility->WaitUntilConnected(30))
            return ::testing::AssertionFailure() << "libatspi could not reach the accessibility bus";
        Platform::Accessibility::Install(accessibility);
        if (!Platform::Accessibility::Current().SetEnabled(true))
            return ::testing::AssertionFailure() << "accessibility could not be switched on";
        if (!qt.WaitUntilReady())
            return ::testing::AssertionFailure() << "the Qt program did not start";
        if (!TestSupport::StartEngineOnX11(engine, {.root = TestSupport::EngineMacroFileRoot(QStringLiteral("SAVE-APPS-ACCESS-X11"))},
                                           QStringLiteral("HExecuteActionListEntry ApplicationsPalette")) ||
            !engine.WaitUntilLaunched())
            return ::testing::AssertionFailure() << "the engine did not start";
        process = engine.Process().processId();
        std::vector<SeenElement> cells;
        if (!RunMainLoopUntil([&] { return (cells = PaletteCells(process)).size() == 1; }, 20))
            return ::testing::AssertionFailure() << "palette cells: " << Names(cells).join(" | ").toStdString()
                                                 << "; seen: " << Seen(process);
        qtName = Unmarked(cells.front().title);
        gtk.emplace(display, QStringList{QStringLiteral("--window-title"), QStringLiteral("GTK Program")},
                    TestSupport::AccessibleToolkit::Gtk);
        if (!gtk->WaitUntilReady())
            return ::testing::AssertionFailure() << "the GTK program did not start";
        if (!RunMainLoopUntil([&] { return (cells = PaletteCells(process)).size() == 2; }, 20))
            return ::testing::AssertionFailure() << "palette cells: " << Names(cells).join(" | ").toStdString();
        for (const SeenElement& cell : cells)
            if (Unmarked(cell.title) != qtName)
                gtkName = Unmarked(cell.title);
        qtWindow = X11Prompt::ShownWindow(display, QStringLiteral("Qt Program"));
        gtkWindow = X11Prompt::ShownWindow(display, QStringLiteral("GTK Program"));
        if (gtkName.isEmpty() || !qtWindow || !gtkWindow)
            return ::testing::AssertionFailure() << "cells " << Names(cells).join(" | ").toStdString();
        return ::testing::AssertionSuccess();
    }

    ~PaletteBesideTwoPrograms() { Platform::Accessibility::Install(nullptr); }

    // Quits the engine; nothing it did may have failed an assertion.
    ::testing::AssertionResult Quit()
    {
        if (auto quit = engine.Quit(); !quit)
            return quit;
        const QStringList failed = TestSupport::LogLines().filter(QStringLiteral("Assertion Failed"));
        if (!failed.isEmpty())
            return ::testing::AssertionFailure() << failed.join('\n').toStdString();
        return ::testing::AssertionSuccess();
    }

    QString display;
    std::shared_ptr<Platform::AtspiAccessibility> accessibility = Platform::AtspiAccessibility::Start();
    AccessibleTestApplication qt{display, {QStringLiteral("--window-title"), QStringLiteral("Qt Program")}};
    std::optional<AccessibleTestApplication> gtk;
    TestSupport::EngineOnX11 engine;
    qint64 process = 0;
    QString qtName;
    QString gtkName;
    uint32_t qtWindow = 0;
    uint32_t gtkWindow = 0;
};
} // namespace

TEST(X11EngineApplicationsPaletteAccess, TheMarkFollowsTheFrontProgram)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_REQUIRE_GTK_TEST_PROGRAM();
    QV_PRIVATE_X_SERVER(display, true);
    PaletteBesideTwoPrograms desktop(display);
    ASSERT_TRUE(desktop.Start());

    // Each switch leaves exactly the front program's cell marked.
    const struct
    {
        uint32_t window;
        QString marked;
        QString plain;
    } switches[] = {{desktop.gtkWindow, desktop.gtkName, desktop.qtName},
                    {desktop.qtWindow, desktop.qtName, desktop.gtkName},
                    {desktop.gtkWindow, desktop.gtkName, desktop.qtName}};
    for (const auto& to : switches)
    {
        SCOPED_TRACE(to.marked.toStdString());
        X11Prompt::Xdotool(display, {QStringLiteral("windowactivate"), QString::number(to.window)});
        ASSERT_TRUE(RunMainLoopUntil([&] { return X11Prompt::ActiveWindow(display) == to.window; }, 15));
        QStringList names;
        EXPECT_TRUE(RunMainLoopUntil(
            [&] {
                names = Names(PaletteCells(desktop.process));
                names.sort();
                QStringList expected{to.marked + kMarked, to.plain};
                expected.sort();
                return names == expected;
            },
            15))
            << names.join(" | ").toStdString();
    }
    EXPECT_TRUE(desktop.Quit());
}

TEST(X11EngineApplicationsPaletteAccess, AnEntrysMenuIsReadAndExcludesItsProgram)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_REQUIRE_GTK_TEST_PROGRAM();
    QV_PRIVATE_X_SERVER(display, true);
    PaletteBesideTwoPrograms desktop(display);
    ASSERT_TRUE(desktop.Start());

    // A right click on the GTK program's cell, where the screen reader finds it, opens its menu: a
    // window of the engine's more on the screen.
    TestSupport::FocusWatch watch(desktop.process);
    ASSERT_TRUE(watch.Listening());
    const std::vector<Platform::AccessibleElement>& focused = watch.Focused();
    const auto engineWindows = [&] {
        return X11Prompt::Tool(display, TestSupport::OutsideProgram("xdotool"),
                               {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                QString::number(desktop.process)})
            .split(u'\n', Qt::SkipEmptyParts)
            .size();
    };
    const qsizetype before = engineWindows();
    std::optional<QPoint> cell;
    for (const SeenElement& element : PaletteCells(desktop.process))
        if (Unmarked(element.title) == desktop.gtkName)
            cell = element.centre;
    ASSERT_TRUE(cell && !cell->isNull());
    X11Prompt::Xdotool(display, {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(cell->x()),
                                 QString::number(cell->y()), QStringLiteral("click"), QStringLiteral("3")});
    ASSERT_TRUE(RunMainLoopUntil([&] { return engineWindows() > before; }, 15)) << "no menu window";
    // The arrow key, to the menu that holds the keyboard, moves the focus onto its first row, and
    // the screen reader hears it; the row's menu lists every row.
    X11Prompt::Key(display, QStringLiteral("Down"));
    ASSERT_TRUE(RunMainLoopUntil([&] { return !focused.empty(); }, 15)) << "no focus heard";
    const std::optional<AccessibleElement> menu =
        XAXUIElement(focused.back()).CopyAttributeValueAsElement(QStringLiteral("AXParent"));
    ASSERT_TRUE(menu);
    EXPECT_EQ(XAXUIElement(*menu).GetAttributeValueAsString(QStringLiteral("AXRole")), QStringLiteral("AXMenu"));
    const QStringList expected{QStringLiteral("Activate"),
                               QStringLiteral("Activate Without New (\u21E7)"),
                               QStringLiteral("Activate & Hide Others (\u2325)"),
                               QStringLiteral("Activate & Hide Others Without New (\u2325\u21E7)"),
                               QStringLiteral("Hide (\u2325\u21E7\u2318)"),
                               QStringLiteral("-"),
                               QStringLiteral("Get Info (\u2325\u2318)"),
                               QStringLiteral("Reveal (\u2318)"),
                               QStringLiteral("-"),
                               QStringLiteral("Quit (\u21E7\u2318)"),
                               QStringLiteral("-"),
                               QStringLiteral("Exclude from Applications Palette"),
                               QStringLiteral("Restore Excluded Applications\u2026"),
                               QStringLiteral("-"),
                               QStringLiteral("Sort by Launch Date"),
                               QStringLiteral("Hide Others When Switching")};
    const std::vector<SeenElement> rows = MenuRows(XAXUIElement(*menu));
    ASSERT_EQ(Names(rows), expected);

    // Choosing "Exclude" takes the GTK program's cell out at once; the Qt program's stays.
    const QPoint exclude = rows[11].centre;
    ASSERT_FALSE(exclude.isNull());
    X11Prompt::Xdotool(display, {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(exclude.x()),
                                 QString::number(exclude.y()), QStringLiteral("click"), QStringLiteral("1")});
    QStringList names;
    EXPECT_TRUE(RunMainLoopUntil(
        [&] {
            names = Names(PaletteCells(desktop.process));
            return names.size() == 1 && Unmarked(names.front()) == desktop.qtName;
        },
        15))
        << names.join(" | ").toStdString();
    EXPECT_TRUE(RunMainLoopUntil([&] { return engineWindows() == before; }, 15)) << "the menu closed";
    // The GTK program itself runs on, its window still shown.
    EXPECT_NE(X11Prompt::ShownWindow(display, QStringLiteral("GTK Program")), 0u);
    EXPECT_TRUE(desktop.Quit());
}
