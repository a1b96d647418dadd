// The screen area sub-editor: the kinds its menu offers by the screens there are and its mode,
// the fields each kind shows, a picked rectangle as the stored strings, and every edit reported
// as the whole area.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "ActionEditors/ActionEditorRegistry.h"
#include "ActionEditors/Shared/ScreenAreaController.h"
#include "EditorFields/EditorFieldClasses.h"
#include "EditorFields/Numbers/NumberExpressionStepperController.h"
#include "HIFramework/FlippedView.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVWindow.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "TestSupport.h"
#include "UITestSupport.h"

namespace ScreenAreaControllerTests
{
class ScreenAreaDelegate : public ScreenAreaControllerProtocol
{
public:
    void screenAreaControllerSetScreenArea(ScreenAreaController*, const HScreenArea& area) override
    {
        reported.push_back(area);
    }
    std::vector<HScreenArea> reported;
};

class ScreenAreaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVLayoutLoader::InstallToolkitClasses();
        EditorFields::InstallClasses();
        ActionEditorRegistry::InstallActionEditors();
        Screens(1);
    }
    void TearDown() override { Platform::XDesktop::Install(nullptr); }
    void Screens(int count)
    {
        std::vector<Platform::DesktopScreen> screens;
        for (int i = 0; i < count; ++i)
            screens.push_back(Platform::DesktopScreen{QRectF(1920.0 * i, 0, 1920, 1080), i == 0});
        auto desktop = std::make_shared<Platform::SimulatedDesktop>();
        desktop->SetScreens(screens);
        Platform::XDesktop::Install(desktop);
    }
    std::unique_ptr<ScreenAreaController> Make(ScreenAreaType type, bool onlyScreens = false)
    {
        HScreenArea area;
        area.SetType(type);
        placeholder = new FlippedView(QRectF(0, 0, 560, 10));
        window.contentView()->addSubview(placeholder);
        return ScreenAreaController::Setup(&delegate, placeholder, area, onlyScreens);
    }
    static QList<qint64> Offered(const ScreenAreaController& controller)
    {
        QList<qint64> tags;
        for (const QVariant& tag : controller.areaTypePopUp()->itemTags())
            tags << tag.toLongLong();
        return tags;
    }

    QVWindow window{QRectF(100, 100, 560, 200)};
    FlippedView* placeholder = nullptr;
    ScreenAreaDelegate delegate;
};
} // namespace ScreenAreaControllerTests

using ScreenAreaControllerTests::ScreenAreaTest;

TEST_F(ScreenAreaTest, TheKindsOfferedByScreensAndMode)
{
    const QList<qint64> allButThreeScreenKinds{0, 1, 2, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16};
    const struct
    {
        int screens;
        ScreenAreaType type;
        bool onlyScreens;
        QList<qint64> offered;
        int selected; // the item index, -1 for none
    } cases[] = {
        {1, ScreenAreaType::ScreenAll, false, {0, 1, 10, 11, 12, 13, 14, 15, 16}, 0},
        {1, ScreenAreaType::ScreenSecond, false, allButThreeScreenKinds, 2},
        {2, ScreenAreaType::ScreenAll, false, allButThreeScreenKinds, 0},
        {2, ScreenAreaType::ScreenThird, false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 3},
        {3, ScreenAreaType::WindowFront, true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.screens << " screens, kind " << int(c.type));
        Screens(c.screens);
        auto controller = Make(c.type, c.onlyScreens);
        ASSERT_TRUE(controller);
        EXPECT_EQ(Offered(*controller), c.offered);
        EXPECT_EQ(controller->areaTypePopUp()->indexOfSelectedItem(), c.selected);
    }
}

TEST_F(ScreenAreaTest, EachKindShowsTheFieldsItUsesAndEditsReportTheWholeArea)
{
    auto controller = Make(ScreenAreaType::ScreenAll);
    ASSERT_TRUE(controller);
    window.show();
    ASSERT_TRUE(TestSupport::ActivateForTest(&window));
    const struct
    {
        ScreenAreaType type;
        bool index, name, rectangle;
    } cases[] = {
        {ScreenAreaType::WindowIndex, true, false, false},
        {ScreenAreaType::ScreenIndex, true, false, false},
        {ScreenAreaType::WindowName, false, true, false},
        {ScreenAreaType::Area, false, false, true},
        {ScreenAreaType::ScreenMain, false, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.type));
        delegate.reported.clear();
        ASSERT_TRUE(controller->areaTypePopUp()->selectItemWithTag(qint64(c.type)));
        controller->areaTypePopUp()->sendAction();
        ASSERT_EQ(delegate.reported.size(), 1u);
        EXPECT_EQ(delegate.reported.back().GetType(), c.type);
        EXPECT_EQ(!controller->indexNumber()->text()->isHidden(), c.index);
        EXPECT_EQ(!controller->windowNameField()->isHidden(), c.name);
        EXPECT_TRUE(TestSupport::RunMainLoopUntil(
            [&] { return !controller->areaFieldsContainer()->isHidden() == c.rectangle; }, 5));
    }

    // A field the kind does not use still goes with the area.
    delegate.reported.clear();
    QLineEdit* top = controller->rectangleNumber(1)->text()->lineEdit();
    top->setFocus();
    top->selectAll();
    QTest::keyClicks(top, u"40"_qs);
    ASSERT_FALSE(delegate.reported.empty());
    EXPECT_EQ(delegate.reported.back().GetTop(), u"40"_qs);
    EXPECT_EQ(delegate.reported.back().GetType(), ScreenAreaType::ScreenMain);
    EXPECT_EQ(delegate.reported.back().GetIndexExpression(), u"2"_qs);
}

TEST_F(ScreenAreaTest, APickedRectangleCountsANegativeSizeFromTheOtherCorner)
{
    const struct
    {
        QRectF picked;
        std::array<const char*, 4> stored;
    } cases[] = {
        {QRectF(300, 200, -100, 50.5), {"200", "200", "100", "51"}},
        {QRectF(10.5, -0.5, 0, -20), {"11", "-21", "0", "20"}},
    };
    auto controller = Make(ScreenAreaType::Area);
    ASSERT_TRUE(controller);
    for (const auto& c : cases)
    {
        delegate.reported.clear();
        controller->promptForRectGetButtonControllerGotRect(nullptr, c.picked);
        ASSERT_EQ(delegate.reported.size(), 1u);
        const HScreenArea& area = delegate.reported.back();
        EXPECT_EQ((std::array<QString, 4>{area.GetLeft(), area.GetTop(), area.GetWidth(), area.GetHeight()}),
                  (std::array<QString, 4>{QString::fromLatin1(c.stored[0]), QString::fromLatin1(c.stored[1]),
                                          QString::fromLatin1(c.stored[2]), QString::fromLatin1(c.stored[3])}));
        EXPECT_EQ(controller->rectangleNumber(0)->text()->stringValue(), QString::fromLatin1(c.stored[0]));
    }
}
