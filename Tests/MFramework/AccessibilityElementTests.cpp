// The element wrappers over a seeded accessibility tree: reads are type-checked, the twice-written
// size answers the second write, unsupported actions count as done, and window lists and
// application titles follow what the application offers.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "LogTestSupport.h"
#include "MFramework/FindButton.h"
#include "Platform/Simulated/SimulatedAccessibility.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "MFramework/XAXApplicationElement.h"
#include "MFramework/XAXWindowElementList.h"

using Platform::AccessibleElement;
using Platform::SimulatedAccessibility;

namespace
{

const QString kRole = QStringLiteral("AXRole");
const QString kTitle = QStringLiteral("AXTitle");

class AccessibilityElements : public testing::Test
{
protected:
    void SetUp() override
    {
        mTree = std::make_shared<SimulatedAccessibility>();
        Platform::Accessibility::Install(mTree);
    }
    void TearDown() override { Platform::Accessibility::Install(nullptr); }

    AccessibleElement Window(const AccessibleElement& application, const QString& title, QVariantMap more = {})
    {
        more.insert(kRole, QStringLiteral("AXWindow"));
        more.insert(kTitle, title);
        return mTree->AddElement(application, more);
    }

    std::shared_ptr<SimulatedAccessibility> mTree;
};

TEST_F(AccessibilityElements, ReadsAreTypeCheckedAndFallBack)
{
    const AccessibleElement application = mTree->AddApplication(1234, {{kTitle, QStringLiteral("Ledger")}});
    const XAXUIElement numbered(mTree->AddElement(
        application, {{kRole, QStringLiteral("AXButton")}, {kTitle, qint64(42)}, {QStringLiteral("AXEnabled"), false}}));
    const XAXUIElement plain(mTree->AddElement(application, {{kRole, QStringLiteral("AXButton")}}));

    // A title that is a number is no title.
    EXPECT_EQ(numbered.GetTitle(QStringLiteral("fallback")), QStringLiteral("fallback"));
    EXPECT_EQ(numbered.CopyAttributeValueAsString(kTitle, std::nullopt), std::nullopt);
    EXPECT_EQ(numbered.CopyAttributeValueAsNumber(kTitle), 42.0);
    EXPECT_EQ(numbered.CopyAttributeValueAsBoolean(kTitle), std::nullopt);
    EXPECT_EQ(numbered.CopyAttributeValueAsElement(kRole), std::nullopt);
    // A boolean is not a number.
    EXPECT_EQ(numbered.CopyAttributeValueAsNumber(QStringLiteral("AXEnabled")), std::nullopt);

    bool enabled = false;
    EXPECT_FALSE(plain.IsEnabled(enabled, true)) << "no AXEnabled to read";
    EXPECT_TRUE(enabled) << "the fallback is kept";
    EXPECT_TRUE(plain.GetIsEnabled(true));
    EXPECT_FALSE(plain.GetIsEnabled(false));
    EXPECT_TRUE(numbered.IsEnabled(enabled, true));
    EXPECT_FALSE(enabled);

    // Elements of an application that quit make every read fail.
    mTree->RemoveApplication(1234);
    EXPECT_FALSE(numbered.CopyAttributeValue(kRole).isValid());
    EXPECT_EQ(numbered.GetTitle(std::nullopt), std::nullopt);
    EXPECT_TRUE(numbered.GetIsEnabled(true));
}

TEST_F(AccessibilityElements, SizeAndPositionAnswerTheSecondWrite)
{
    const ScopedLogPreferences log({});
    const AccessibleElement application = mTree->AddApplication(10, {});
    const AccessibleElement window =
        Window(application, QStringLiteral("Report"),
               {{QStringLiteral("AXSize"), QSizeF(300, 200)}, {QStringLiteral("AXPosition"), QPointF(10, 10)}});
    XAXWindowElement element(window);

    const struct
    {
        const char* name;
        std::vector<int> results;
        bool expected;
    } cases[] = {
        {"both accepted", {0, 0}, true},
        {"first refused", {Platform::kAXErrorCannotComplete, 0}, true},
        {"second refused", {0, Platform::kAXErrorCannotComplete}, false},
        {"both refused", {Platform::kAXErrorCannotComplete, Platform::kAXErrorCannotComplete}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        mTree->QueueResults(window, QStringLiteral("AXSize"), c.results);
        EXPECT_EQ(element.SetSize(QSizeF(640, 480)), c.expected);
        mTree->QueueResults(window, QStringLiteral("AXPosition"), c.results);
        EXPECT_EQ(element.SetPosition(QPointF(5, 6)), c.expected);
    }
    QSizeF size;
    ASSERT_TRUE(element.GetSize(size));
    EXPECT_EQ(size, QSizeF(640, 480));
    const QStringList lines = TestSupport::LogLines();
    EXPECT_TRUE(lines.filter(QStringLiteral("Window SetSizeA ")).size() == 2) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.filter(QStringLiteral("Window SetSizeB ")).size() == 2) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.filter(QRegularExpression(QStringLiteral("SetPositionA .* resulted in an error -25204"))).size() == 2);
    // An element without the attribute cannot be written.
    XAXUIElement bare(mTree->AddElement(application, {{kRole, QStringLiteral("AXGroup")}}));
    EXPECT_FALSE(bare.SetSize(QSizeF(1, 1)));
}

TEST_F(AccessibilityElements, ActionsWindowsAndApplications)
{
    const AccessibleElement application = mTree->AddApplication(1234, {});
    const XAXUIElement button(
        mTree->AddElement(application, {{kRole, QStringLiteral("AXButton")}, {kTitle, QStringLiteral("OK")}},
                          {QStringLiteral("AXPress")}));
    EXPECT_EQ(button.PerformAction(QStringLiteral("AXPress")), 0);
    EXPECT_EQ(button.PerformAction(QStringLiteral("AXShowMenu")), 0) << "unsupported counts as done";
    mTree->QueueResults(button.Element(), QStringLiteral("AXPress"), {Platform::kAXErrorCannotComplete});
    EXPECT_EQ(button.PerformAction(QStringLiteral("AXPress")), Platform::kAXErrorCannotComplete);
    EXPECT_EQ(mTree->EventLog(), std::vector<QString>{QStringLiteral("perform AXPress on OK")});
    EXPECT_EQ(button.CopyActionNames(), QStringList{QStringLiteral("AXPress")});

    // A window without AXMain but focused is the main window.
    const XAXWindowElement focused(Window(application, QStringLiteral("Focused"), {{QStringLiteral("AXFocused"), true}}));
    const XAXWindowElement main(Window(application, QStringLiteral("Main"), {{QStringLiteral("AXMain"), true}}));
    const XAXWindowElement neither(Window(application, QStringLiteral("Neither")));
    EXPECT_TRUE(focused.IsMainWindow());
    EXPECT_TRUE(main.IsMainWindow());
    EXPECT_FALSE(neither.IsMainWindow());

    const XAXApplicationElement app(qint64(1234));
    EXPECT_EQ(app.GetTitle(), QStringLiteral("pid<1234>")) << "no running application names the process";
    EXPECT_TRUE(app.GetFocusedOrMainWindow().IsEqual(focused.Element()));
    EXPECT_TRUE(app.GetMainWindow().IsEqual(main.Element()));
    EXPECT_TRUE(XAXWindowElement(neither).GetWindowIcon().Defined());

    XAXWindowElementList all(app);
    ASSERT_EQ(all.Count(), 3);
    EXPECT_TRUE(all.GetValueAtIndex(0).IsEqual(focused.Element()));
    EXPECT_TRUE(all.GetValueAtIndex(2).IsEqual(neither.Element()));
    all.RemoveValueAtIndex(0);
    EXPECT_TRUE(all.GetValueAtIndex(0).IsEqual(main.Element()));

    // An application whose AXWindows is empty lists its front window alone.
    const AccessibleElement other = mTree->AddApplication(77, {{QStringLiteral("AXWindows"), QVariantList()}});
    const AccessibleElement only = Window(other, QStringLiteral("Only"), {{QStringLiteral("AXMain"), true}});
    XAXWindowElementList alone{XAXApplicationElement(qint64(77))};
    ASSERT_EQ(alone.Count(), 1);
    EXPECT_TRUE(alone.GetValueAtIndex(0).IsEqual(only));
    EXPECT_EQ(XAXWindowElementList(XAXApplicationElement(qint64(5555))).Count(), 0) << "no such application";

    // Moving a window element empties the source.
    XAXWindowElement source(only);
    XAXWindowElement target(std::move(source));
    EXPECT_TRUE(source.IsEmpty());
    EXPECT_TRUE(target.IsEqual(only));
}

// A process of the simulated desktop without a seeded tree is served from the desktop: its
// windows with their controls and its menus; window frames are written through the desktop.
TEST_F(AccessibilityElements, TheSimulatedDesktopsApplicationsAreServed)
{
    auto desktop = std::make_shared<Platform::SimulatedDesktop>();
    Platform::XDesktop::Install(desktop);
    const qint64 pid = desktop->LaunchInFront({.path = QStringLiteral("/usr/bin/ledger"), .name = QStringLiteral("Ledger")});
    Platform::DesktopWindow window;
    window.processIdentifier = pid;
    window.title = QStringLiteral("Accounts");
    window.frame = QRectF(10, 20, 400, 300);
    window.focused = window.main = true;
    desktop->SetWindows({window});
    const qint64 number = desktop->Windows()->front().windowNumber;
    desktop->SetControls(number, {{QStringLiteral("OK"), true, false, std::nullopt},
                                  {QStringLiteral("Audit"), false, false, 1.0}});
    desktop->SetMenuBar(pid, {{.title = QStringLiteral("File"), .items = {{.title = QStringLiteral("Close")}}}});

    const XAXApplicationElement application(pid);
    ASSERT_FALSE(application.IsEmpty());
    XAXWindowElement front = application.GetFocusedOrMainWindow();
    EXPECT_EQ(front.GetTitle(std::nullopt), QStringLiteral("Accounts"));
    bool sawDisabled = false;
    const auto audit = FindButton::SearchWindow(front, FindButton::kVaguelyEqual, QStringLiteral("Audit"), true, &sawDisabled);
    EXPECT_FALSE(audit);
    EXPECT_TRUE(sawDisabled);
    const auto found = FindButton::SearchWindow(front, FindButton::kIs, QStringLiteral("Audit"), false, nullptr);
    ASSERT_TRUE(found);
    EXPECT_EQ(XAXUIElement(*found).CopyAttributeValueAsNumber(QStringLiteral("AXValue")), 1.0);
    const XAXMenuBar menuBar = application.GetMenuBar();
    const auto menus = menuBar.CopyAttributeValueAsArray(QStringLiteral("AXChildren"));
    ASSERT_TRUE(menus && menus->size() == 1);
    EXPECT_EQ(XAXUIElement(menus->front().value<AccessibleElement>()).GetTitle(std::nullopt), QStringLiteral("File"));

    EXPECT_TRUE(front.SetPosition(QPointF(100, 50)));
    EXPECT_TRUE(front.SetSize(QSizeF(640, 480)));
    EXPECT_EQ(desktop->Windows()->front().frame, QRectF(100, 50, 640, 480));
    // Asked for again, the application is made afresh from the desktop, and its window is still
    // the same element.
    const XAXApplicationElement again(pid);
    EXPECT_TRUE(again.GetFocusedOrMainWindow().IsEqual(front.Element()));
    QPointF position;
    EXPECT_TRUE(again.GetFocusedOrMainWindow().GetPosition(position));
    EXPECT_EQ(position, QPointF(100, 50));

    const ScopedLogPreferences log({});
    XAXUIElement(*found).DumpAttribues();
    const QStringList lines = TestSupport::LogLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("Attribute AXTitle -> Audit"))) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Attribute AXEnabled -> 0")));
    Platform::XDesktop::Install(nullptr);
}

TEST_F(AccessibilityElements, WithoutAFrontApplicationTheDefaultApplicationIsEmpty)
{
    const XAXApplicationElement front;
    EXPECT_TRUE(front.IsEmpty());
    EXPECT_EQ(front.GetTitle(), std::nullopt);
    EXPECT_TRUE(front.GetFocusedOrMainWindow().IsEmpty());
    EXPECT_TRUE(front.GetMenuBar().IsEmpty());
    EXPECT_EQ(XAXWindowElementList(front).Count(), 0);
}

TEST_F(AccessibilityElements, WithoutAnAccessibilityBusEveryReadIsMissingAndLoggedOnce)
{
    Platform::Accessibility::Install(nullptr);
    const XAXUIElement element(AccessibleElement{QStringLiteral(":1.5"), QStringLiteral("/org/a11y/atspi/accessible/1")});
    EXPECT_FALSE(element.CopyAttributeValue(kRole).isValid());
    EXPECT_EQ(XAXApplicationElement(qint64(99)).IsEmpty(), true);
    EXPECT_FALSE(Platform::Accessibility::Current().IsEnabled());
    const QStringList lines = TestSupport::LogLines();
    EXPECT_EQ(lines.filter(QStringLiteral("Reading other applications' controls is not available on this system")).size(),
              1)
        << lines.join('\n').toStdString();
}

} // namespace
