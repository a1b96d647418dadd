#include <gtest/gtest.h>

#include <set>

#include "Actions/Framework/HBaseAction.h"
#include "Actions/InterfaceControl/AMouseMoveAndClick.h"
#include "Actions/InterfaceControl/APressButton.h"
#include "Actions/InterfaceControl/ASelectMenuByName.h"
#include "Actions/InterfaceControl/ASelectMenuItem.h"
#include "Actions/InterfaceControl/ASetKeyboardLayout.h"
#include "DesktopTestSupport.h"
#include "Descriptions/HBaseActionDescription.h"
#include "Platform/KeyboardLayout.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "Utility/Text/QVBasicStringExtension.h"

namespace
{
const QVariantMap kClickDetails{{"kRecordedClickPositionKey", "{100, 100}"},
                                {"kRecordedClickWindowFrameKey", "{{40, 30}, {200, 100}}"},
                                {"kRecordedClickMainScreenFrameKey", "{{0, 0}, {1920, 1080}}"}};

TEST(InputActionSummary, RecordedClickPositionFromEachReference)
{
    struct Case
    {
        MouseRelativeType relative;
        MouseRelativeCornerType corner;
        QVariantMap details;
        double horizontal, vertical;
    };
    QVariantMap halves = kClickDetails;
    halves.insert("kRecordedClickWindowFrameKey", "{{40.5, -30.5}, {200.5, 99.5}}");
    const Case cases[] = {
        {MouseRelativeType::Window, MouseRelativeCornerType::TopLeft, kClickDetails, 60, 70},
        {MouseRelativeType::Window, MouseRelativeCornerType::TopRight, kClickDetails, -140, 70},
        {MouseRelativeType::Window, MouseRelativeCornerType::BottomLeft, kClickDetails, 60, -30},
        {MouseRelativeType::Window, MouseRelativeCornerType::BottomRight, kClickDetails, -140, -30},
        {MouseRelativeType::Window, MouseRelativeCornerType::Center, kClickDetails, -40, 20},
        {MouseRelativeType::Screen, MouseRelativeCornerType::TopLeft, kClickDetails, 100, 100},
        {MouseRelativeType::Screen, MouseRelativeCornerType::BottomRight, kClickDetails, -1820, -980},
        {MouseRelativeType::Screen, MouseRelativeCornerType::Center, kClickDetails, -860, -440},
        {MouseRelativeType::Mouse, MouseRelativeCornerType::TopLeft, kClickDetails, 0, 0},
        {MouseRelativeType::Mouse, MouseRelativeCornerType::Center, kClickDetails, 0, 0},
        {MouseRelativeType::Absolute, MouseRelativeCornerType::BottomRight, kClickDetails, 100, 100},
        // Halves round away from zero: the origin (41, -31), the size (201, 100).
        {MouseRelativeType::Window, MouseRelativeCornerType::TopLeft, halves, 59, 131},
        {MouseRelativeType::Window, MouseRelativeCornerType::BottomRight, halves, -142, 31},
        // Centre: 41 + 100.5 - 0.2 = 141.3 gives 141; -31 + 50 - 0.2 = 18.8 gives 19.
        {MouseRelativeType::Window, MouseRelativeCornerType::Center, halves, -41, 81},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << int(c.relative) << " corner " << int(c.corner));
        double horizontal = 7, vertical = 7;
        ASSERT_TRUE(AMouseMoveAndClick::GetRecordedDetailLocation(c.details, c.relative, c.corner, horizontal, vertical));
        EXPECT_EQ(horizontal, c.horizontal);
        EXPECT_EQ(vertical, c.vertical);
    }
}

TEST(InputActionSummary, RecordedDetailsThatCannotGiveAPositionLeaveTheOutputsAlone)
{
    const auto without = [](const char* key) {
        QVariantMap details = kClickDetails;
        details.remove(QString::fromLatin1(key));
        return details;
    };
    const auto with = [](const char* key, const QVariant& value) {
        QVariantMap details = kClickDetails;
        details.insert(QString::fromLatin1(key), value);
        return details;
    };
    struct Case
    {
        const char* what;
        std::optional<QVariantMap> details;
        MouseRelativeType relative;
    };
    const Case cases[] = {
        {"no details", std::nullopt, MouseRelativeType::Absolute},
        {"no position", without("kRecordedClickPositionKey"), MouseRelativeType::Absolute},
        {"no window frame", without("kRecordedClickWindowFrameKey"), MouseRelativeType::Window},
        {"no screen frame", without("kRecordedClickMainScreenFrameKey"), MouseRelativeType::Screen},
        {"relative to an image", kClickDetails, MouseRelativeType::Image},
        {"position not text", with("kRecordedClickPositionKey", QPointF(100, 100)), MouseRelativeType::Absolute},
        {"position one number", with("kRecordedClickPositionKey", "{100}"), MouseRelativeType::Mouse},
        {"position out of range", with("kRecordedClickPositionKey", "{100, 1e999}"), MouseRelativeType::Mouse},
        {"position empty", with("kRecordedClickPositionKey", ""), MouseRelativeType::Absolute},
        {"frame a point", with("kRecordedClickWindowFrameKey", "{40, 30}"), MouseRelativeType::Window},
        {"frame a number", with("kRecordedClickWindowFrameKey", 40), MouseRelativeType::Window},
        {"frame trailing text", with("kRecordedClickMainScreenFrameKey", "{{0, 0}, {1920, 1080}} x"),
         MouseRelativeType::Screen},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        double horizontal = 7, vertical = 8;
        EXPECT_FALSE(AMouseMoveAndClick::GetRecordedDetailLocation(c.details, c.relative,
                                                                   MouseRelativeCornerType::TopLeft, horizontal, vertical));
        EXPECT_EQ(horizontal, 7);
        EXPECT_EQ(vertical, 8);
    }
    // Only the frame the reference needs is read.
    double horizontal = 0, vertical = 0;
    EXPECT_TRUE(AMouseMoveAndClick::GetRecordedDetailLocation(without("kRecordedClickWindowFrameKey"),
                                                              MouseRelativeType::Screen,
                                                              MouseRelativeCornerType::TopLeft, horizontal, vertical));
}

TEST(InputActionSummary, AClickRecordedWherePointerIsReadsItsOwnDetails)
{
    auto desktop = std::make_shared<Platform::SimulatedDesktop>();
    desktop->SetMouseLocation(QPointF(300.4, 199.6));
    ScopedDesktop scoped(desktop);
    const auto click = AMouseMoveAndClick::CreateRecordedClick();
    ASSERT_TRUE(click);
    EXPECT_EQ(click->GetButton(), 0u);
    EXPECT_EQ(click->GetClickCount(), 1);
    EXPECT_EQ(click->GetModifiers(), 0u);
    EXPECT_EQ(click->GetDrag(), MouseDragType::None);
    double horizontal = 0, vertical = 0;
    ASSERT_TRUE(click->GetRecordedDetailLocation(MouseRelativeType::Absolute, MouseRelativeCornerType::TopLeft,
                                                 horizontal, vertical));
    EXPECT_EQ(QPointF(horizontal, vertical), QPointF(300, 200));
    ASSERT_TRUE(click->GetRecordedDetailLocation(MouseRelativeType::Screen, MouseRelativeCornerType::BottomRight,
                                                 horizontal, vertical));
    EXPECT_EQ(QPointF(horizontal, vertical), QPointF(300 - 1920, 200 - 1080));
}

TEST(InputActionSummary, ClickTitleAndBody)
{
    struct Case
    {
        const char* what;
        uint32_t modifiers;
        MouseDragType drag;
        const char* start;
        const char* dragLine;
    };
    const Case cases[] = {
        {"plain", 0, MouseDragType::None, "\nAt ", ""},
        {"command and control", 0x1100, MouseDragType::None, "\nWith Control&#44;Command at ", ""},
        {"all four", 0x1B00, MouseDragType::To, "\nWith Control&#44;Option&#44;Shift&#44;Command at ", "And drag to (5,6).<br />"},
        {"shift", 0x200, MouseDragType::Absolute, "\nWith Shift at ", "And drag absolute (5,6).<br />"},
        {"option", 0x800, MouseDragType::Relative, "\nWith Option at ", "And drag relative (5,6).<br />"},
        {"hold", 0, MouseDragType::Hold, "\nAt ", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AMouseMoveAndClick click;
        click.SetModifiers(c.modifiers);
        click.SetDrag(c.drag);
        click.SetDragHorizontalPos(5);
        click.SetDragVerticalPos(6);
        EXPECT_EQ(HBaseActionDescription::GetActionHTMLDescriptionString(click), click.GetActionDescriptionShortString());
        EXPECT_EQ(HBaseActionDescription::GetActionExtraHTML(click),
                  QString::fromUtf8(c.start) + qvr::encodeHTML(click.GetActionDescriptionAtString(true, true)) +
                      ".<br />\n\n\n" + QString::fromUtf8(c.dragLine) + "\n");
    }
}

TEST(InputActionSummary, AClickOnAFoundImageShowsTheImageAndItsSearch)
{
    AMouseMoveAndClick click;
    click.SetRelative(MouseRelativeType::Image);
    ActionImageSource source;
    source.SetType(ActionImageSourceType::SystemClipboard);
    click.SetImageSource(source);
    click.SetImageSelection(AFindImageSelectionType::Best);
    click.SetWaitForImage(true);
    const QString body = HBaseActionDescription::GetActionExtraHTML(click);
    EXPECT_TRUE(body.contains("\nImage from " + qvr::encodeHTML(source.GetActionDescriptionString()) +
                              " (best image). Fuzz: 15%<br />\nWait for Image.%<br />\n"))
        << body.toStdString();

    HScreenArea area;
    area.SetType(ScreenAreaType::WindowNameContaining);
    area.SetWindowName("Inbox.*");
    click.SetSearchArea(area);
    EXPECT_EQ(click.ActionCouldBeRegExStrings(), QStringList{"Inbox.*"});
    click.SetRelative(MouseRelativeType::Window);
    EXPECT_EQ(click.ActionCouldBeRegExStrings(), std::nullopt);
    // Waiting for an image only counts for a click on one.
    EXPECT_FALSE(HBaseActionDescription::GetActionExtraHTML(click).contains("Wait for Image"));
}

TEST(InputActionSummary, MenuItemTitleAndPath)
{
    struct Case
    {
        QStringList path;
        bool specific;
        std::string title;
        std::string body;
    };
    const Case cases[] = {
        {{"File", "Export", "PDF"}, false, "Select Menu Item in Front Application",
         "\nSelect: File &#8674; Export &#8674; PDF<br />\n"},
        {{"File", ""}, false, "Show Menu in Front Application", "\nShow: File<br />\n"},
        {{"View", "Zoom"}, true, "Select Menu Item in Tail", "\nSelect: View &#8674; Zoom<br />\n"},
        {{"A&B", ""}, true, "Show Menu in Tail", "\nShow: A&#38;B<br />\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        ASelectMenuItem action;
        action.SetMenuItemPath(c.path);
        if (c.specific)
        {
            ApplicationTarget target;
            target.SetKind(kApplicationTargetSpecific);
            target.SetTargetApplication(
                XApplicationIdentifier(QVariant(QVariantMap{{"Name", "Tail"}, {"BundleIdentifier", "org.example.Tail"}})));
            action.SetTarget(target);
        }
        EXPECT_EQ(HBaseActionDescription::GetActionHTMLDescriptionString(action).toStdString(), c.title);
        EXPECT_EQ(HBaseActionDescription::GetActionExtraHTML(action).toStdString(), c.body);
    }
}

TEST(InputActionSummary, MenuByNameBodyAndItsOwnWindowAfterPaste)
{
    ASelectMenuByName action;
    EXPECT_EQ(HBaseActionDescription::GetActionExtraHTML(action).toStdString(), "\n\nSorting entries.<br />\n\n");
    action.mInitialSearch = "a<b";
    action.mSort = false;
    action.mWidth = ByNameWidth::kWide;
    EXPECT_EQ(HBaseActionDescription::GetActionExtraHTML(action).toStdString(),
              "\nDefault search: a&#60;b.<br />\n\nWide window.<br />\n");

    action.mPromptUID = QStringLiteral("0F0A2D3E-0000-4000-8000-000000000001");
    std::set<QString> seen{action.mPromptUID};
    for (int paste = 0; paste < 2; ++paste)
    {
        auto copy = action.Clone();
        copy->UpdateForPasteOrAdd();
        const auto& pasted = static_cast<const ASelectMenuByName&>(*copy);
        seen.insert(pasted.mPromptUID);
        EXPECT_EQ(pasted.mInitialSearch, action.mInitialSearch);
        EXPECT_EQ(pasted.mWidth, action.mWidth);
        EXPECT_EQ(pasted.mSort, action.mSort);
    }
    EXPECT_EQ(seen.size(), 3u);
}

TEST(InputActionSummary, ButtonActionsAreNamedInAFixedOrder)
{
    const std::pair<QStringList, QStringList> cases[] = {
        {{"AXCancel", "AXPress"}, {"Press", "Cancel"}},
        {{"AXIncrement", "AXShowMenu", "AXDecrement", "AXPress", "AXCancel"},
         {"Press", "Show Menu", "Decrement", "Increment", "Cancel"}},
        {{"AXRaise", "AXConfirm"}, {}},
        {{}, {}},
        {{"AXShowMenu", "AXShowMenu"}, {"Show Menu"}},
    };
    for (const auto& [offered, shown] : cases)
        EXPECT_EQ(APressButton::ActionsToDisplayedNames(offered), shown) << offered.join(',').toStdString();
}

TEST(InputActionSummary, ANewKeyboardLayoutActionTakesTheLayoutInUse)
{
    auto layout = Platform::FixedKeyboardLayout::Compile("us,de");
    ASSERT_TRUE(layout) << layout.error().toStdString();
    ASSERT_EQ((*layout)->SelectLayoutAt(1), 0);
    Platform::KeyboardLayout::Install(*layout);
    QString name, identifier;
    Platform::KeyboardLayout::Get(&name, &identifier);
    ASSERT_FALSE(identifier.isEmpty());

    ASetKeyboardLayout action;
    action.UpdateToDefaultValues(false);
    EXPECT_EQ(action.GetLayoutName(), name);
    EXPECT_EQ(action.GetLayoutID(), identifier);
    action.SetLayoutID("fr");
    action.SetLayoutName("French");
    action.UpdateToDefaultValues(false);
    EXPECT_EQ(action.GetLayoutID(), "fr");
    action.UpdateToDefaultValues(true);
    EXPECT_EQ(action.GetLayoutID(), identifier);

    // Without a layout: "Unknown" and no identifier.
    Platform::KeyboardLayout::Install(nullptr);
    action.UpdateToDefaultValues(true);
    EXPECT_EQ(action.GetLayoutName(), "Unknown");
    EXPECT_EQ(action.GetLayoutID(), "");
}
} // namespace
