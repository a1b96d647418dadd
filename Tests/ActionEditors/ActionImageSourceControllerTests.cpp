// The image source sub-editor: each kind shows only its control and the view ends below it, each
// edit reports a fresh source of one kind, the other kinds' values wait in their controls, the
// screen area appears below the pop-up, and the image well takes PNG or TIFF pictures pasted or
// dropped within the bound and nothing else.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDropEvent>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

#include "ActionEditors/ActionEditorRegistry.h"
#include "ActionEditors/Shared/ActionImageSourceController.h"
#include "EditorFields/EditorFieldClasses.h"
#include "EditorFields/Files/FileReferenceButtonController.h"
#include "HIFramework/FlippedView.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVWindow.h"
#include "Platform/Pasteboard.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "TestSupport.h"
#include "UITestSupport.h"

namespace ActionImageSourceControllerTests
{
class ImageSourceDelegate : public ActionImageSourceProtocol
{
public:
    void actionImageSourceControllerSetSource(ActionImageSourceController*,
                                              const ActionImageSource& source) override
    {
        reported.push_back(source);
    }
    std::vector<ActionImageSource> reported;
};

class ClickPointDelegate : public ImageSourceDelegate
{
public:
    std::optional<IconClickWhere>
    actionImageSourceControllerGetClickWhere(ActionImageSourceController*) override
    {
        return IconClickWhere{3, 1.5f, -2.0f};
    }
};

QByteArray EncodedPicture(const char* format, int side = 8)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return buffer.data();
}

class ActionImageSourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVLayoutLoader::InstallToolkitClasses();
        EditorFields::InstallClasses();
        ActionEditorRegistry::InstallActionEditors();
        auto desktop = std::make_shared<Platform::SimulatedDesktop>();
        desktop->SetScreens({Platform::DesktopScreen{QRectF(0, 0, 1920, 1080), true}});
        Platform::XDesktop::Install(desktop);
    }
    void TearDown() override
    {
        controller.reset();
        Platform::XDesktop::Install(nullptr);
    }
    void Make(const ActionImageSource& source, ActionImageSourceProtocol* owner = nullptr)
    {
        container = new FlippedView(QRectF(0, 0, 560, 10));
        window.contentView()->addSubview(container);
        controller = ActionImageSourceController::Setup(owner ? owner : &delegate, container, source);
        ASSERT_TRUE(controller);
        window.show();
        ASSERT_TRUE(TestSupport::ActivateForTest(&window));
    }
    void Choose(ActionImageSourceType type)
    {
        controller->sourceMenu()->selectItemAtIndex(int(type));
        controller->sourceMenu()->sendAction();
    }
    // The view slides to its height.
    ::testing::AssertionResult HeightBecomes(double height)
    {
        if (TestSupport::RunMainLoopUntil([&] { return controller->view()->frame().height() == height; }, 5))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "height " << controller->view()->frame().height() << ", not " << height;
    }
    double SourceMenuBottom() const
    {
        return controller->sourceMenu()->frame().y() + controller->sourceMenu()->frame().height();
    }
    static ActionImageSource Source(ActionImageSourceType type)
    {
        ActionImageSource source;
        source.SetType(type);
        return source;
    }

    QVWindow window{QRectF(100, 300, 560, 100)};
    FlippedView* container = nullptr;
    ImageSourceDelegate delegate;
    std::unique_ptr<ActionImageSourceController> controller;
};
} // namespace ActionImageSourceControllerTests

using ActionImageSourceControllerTests::ActionImageSourceTest;
using ActionImageSourceControllerTests::EncodedPicture;

TEST_F(ActionImageSourceTest, EachKindShowsItsControlAndTheViewEndsBelowIt)
{
    ActionImageSource file = Source(ActionImageSourceType::File);
    file.SetPath(u"~/Pictures/a.png"_qs);
    Make(file);
    EXPECT_FALSE(controller->fileReferenceButtonController()->isHidden());
    EXPECT_EQ(controller->fileReferenceButtonController()->path(), u"~/Pictures/a.png"_qs);
    EXPECT_EQ(container->frame().height(), controller->view()->frame().height());

    const double pop = SourceMenuBottom();
    const struct
    {
        ActionImageSourceType type;
        bool well, icon, clipboard, file;
        double height; // 0: the bottom of the screen area
    } cases[] = {
        {ActionImageSourceType::SystemClipboard, false, false, false, false, pop + 5},
        {ActionImageSourceType::TriggerClipboard, false, false, false, false, pop + 5},
        {ActionImageSourceType::Image, true, false, false, false, 136},
        {ActionImageSourceType::Icon, false, true, false, false, 100},
        {ActionImageSourceType::NamedClipboard, false, false, true, false, pop + 5},
        {ActionImageSourceType::File, false, false, false, true, pop + 5},
        {ActionImageSourceType::Screen, false, false, false, false, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.type));
        delegate.reported.clear();
        Choose(c.type);
        ASSERT_EQ(delegate.reported.size(), 1u);
        const ActionImageSource& reported = delegate.reported.back();
        EXPECT_EQ(reported.GetType(), c.type);
        // Only the kind's own value goes with the source.
        EXPECT_EQ(reported.GetPath(),
                  c.type == ActionImageSourceType::File ? u"~/Pictures/a.png"_qs : QString());
        EXPECT_EQ(!controller->imageWell()->isHidden(), c.well);
        EXPECT_EQ(!controller->iconView()->isHidden(), c.icon);
        EXPECT_EQ(!controller->namedClipboardPopUp()->isHidden(), c.clipboard);
        EXPECT_EQ(!controller->fileReferenceButtonController()->isHidden(), c.file);
        EXPECT_EQ(controller->screenAreaPlaceholder()->parent() != nullptr,
                  c.type == ActionImageSourceType::Screen);
        const QVView* placeholder = controller->screenAreaPlaceholder();
        EXPECT_TRUE(
            HeightBecomes(c.height ? c.height : placeholder->frame().y() + placeholder->frame().height()));
    }
}

TEST_F(ActionImageSourceTest, TheScreenAreaAppearsBelowThePopUpFocusedAndKeepsItsValues)
{
    // A rectangle, so that the area has fields to focus.
    ActionImageSource source = Source(ActionImageSourceType::SystemClipboard);
    HScreenArea rectangle;
    rectangle.SetType(ScreenAreaType::Area);
    source.SetScreenArea(rectangle);
    Make(source);
    EXPECT_EQ(controller->screenAreaPlaceholder()->parent(), nullptr);
    Choose(ActionImageSourceType::Screen);
    QVView* placeholder = controller->screenAreaPlaceholder();
    ASSERT_EQ(placeholder->parent(), controller->view());
    EXPECT_EQ(placeholder->frame(), QRectF(0, SourceMenuBottom(), controller->view()->bounds().width(), 60));
    ASSERT_TRUE(controller->screenAreaController()->desiredFirstResponder());
    EXPECT_EQ(window.firstResponder(), controller->screenAreaController()->desiredFirstResponder());
    EXPECT_TRUE(HeightBecomes(SourceMenuBottom() + 60));

    // An edit of the area reports a screen source with it; away and back, the area is still there.
    controller->screenAreaController()->promptForRectGetButtonControllerGotRect(nullptr,
                                                                                QRectF(5, 6, 70, 80));
    ASSERT_FALSE(delegate.reported.empty());
    EXPECT_EQ(delegate.reported.back().GetType(), ActionImageSourceType::Screen);
    EXPECT_EQ(delegate.reported.back().GetScreenArea().GetWidth(), u"70"_qs);
    Choose(ActionImageSourceType::File);
    EXPECT_EQ(placeholder->parent(), nullptr);
    EXPECT_EQ(window.firstResponder(), controller->fileReferenceButtonController()->desiredFirstResponder());
    Choose(ActionImageSourceType::Screen);
    EXPECT_EQ(delegate.reported.back().GetScreenArea().GetWidth(), u"70"_qs);
    EXPECT_EQ(delegate.reported.back().GetPath(), QString());
}

TEST_F(ActionImageSourceTest, ShowingASourceMovesTheFocusOnlyToAControlThatAppears)
{
    Make(Source(ActionImageSourceType::Image));
    auto* elsewhere = new QVTextField(QRectF(0, 80, 100, 22));
    window.contentView()->addSubview(elsewhere);
    ActionImageSource screen = Source(ActionImageSourceType::Screen);
    HScreenArea windowName;
    windowName.SetType(ScreenAreaType::WindowName);
    screen.SetScreenArea(windowName);
    ActionImageSource file = Source(ActionImageSourceType::File);
    file.SetPath(u"/tmp/b.tiff"_qs);

    const struct
    {
        const char* name;
        const ActionImageSource& source;
        bool moves;
    } cases[] = {
        {"the file button appears", file, true},
        {"the file button stays", file, false},
        {"the screen area appears", screen, true},
        {"the screen area stays", screen, false},
        {"the clipboard", Source(ActionImageSourceType::SystemClipboard), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(window.makeFirstResponder(elsewhere));
        controller->setSource(c.source);
        EXPECT_EQ(window.firstResponder() != elsewhere, c.moves);
    }
    EXPECT_TRUE(delegate.reported.empty());
}

TEST_F(ActionImageSourceTest, ThePopUpListsNamedClipboardsOnlyAndTheClickPointComesFromTheOwner)
{
    Make(Source(ActionImageSourceType::NamedClipboard));
    NamedClipboardPopupMenuController* popup = controller->namedClipboardPopupMenuController();
    EXPECT_FALSE(popup->displayScreen());
    EXPECT_FALSE(popup->displaySystemClipboard());
    EXPECT_FALSE(popup->displayTriggerClipboard());
    const IconClickWhere none = controller->getClickWhere();
    EXPECT_EQ((std::tuple{none.clickWhere, none.xoff, none.yoff}), (std::tuple{0, 0.0f, 0.0f}));

    // The open panel offers image files alone; folders are not chosen.
    EXPECT_TRUE(controller->fileReferenceButtonShouldShowFilename(nullptr, u"/tmp/a.png"_qs));
    EXPECT_FALSE(controller->fileReferenceButtonShouldShowFilename(nullptr, u"/tmp/a.txt"_qs));
    EXPECT_FALSE(controller->fileReferenceButtonCanChooseDirectory(nullptr));

    ActionImageSourceControllerTests::ClickPointDelegate marking;
    controller.reset();
    Make(Source(ActionImageSourceType::Image), &marking);
    const IconClickWhere where = controller->getClickWhere();
    EXPECT_EQ((std::tuple{where.clickWhere, where.xoff, where.yoff}), (std::tuple{3, 1.5f, -2.0f}));
}

TEST_F(ActionImageSourceTest, TheWellTakesPastedPicturesWithinTheBoundAndNothingElse)
{
    Make(Source(ActionImageSourceType::Image));
    ImageViewWithQuickLook* well = controller->imageWell();
    const QByteArray png = EncodedPicture("PNG");
    const struct
    {
        const char* name;
        Platform::PasteboardContents contents;
        bool taken;
    } cases[] = {
        {"png", {{u"image/png"_qs, png}}, true},
        {"tiff", {{u"image/tiff"_qs, EncodedPicture("TIFF")}}, true},
        {"png preferred over tiff",
         {{u"image/tiff"_qs, QByteArray("not a picture")}, {u"image/png"_qs, png}},
         true},
        {"text", {{u"text/plain"_qs, QByteArray("hello")}}, false},
        {"jpeg", {{u"image/jpeg"_qs, EncodedPicture("JPEG")}}, false},
        {"damaged png", {{u"image/png"_qs, png.left(20)}}, false},
        {"over 64 MiB",
         {{u"image/png"_qs, png + QByteArray(ImageViewWithQuickLook::kMaximumImageBytes, '\0')}},
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        well->setImage(std::nullopt);
        delegate.reported.clear();
        ASSERT_TRUE(Platform::XPasteboard::Current().Write(c.contents));
        window.makeFirstResponder(well);
        QTest::keySequence(well, QKeySequence::Paste);
        EXPECT_EQ(delegate.reported.size(), c.taken ? 1u : 0u);
        EXPECT_EQ(well->image().has_value(), c.taken);
        if (c.taken && !delegate.reported.empty())
        {
            EXPECT_EQ(delegate.reported.back().GetType(), ActionImageSourceType::Image);
            ASSERT_TRUE(delegate.reported.back().GetImage());
            EXPECT_EQ(delegate.reported.back().GetImage()->PixelSize(), QSize(8, 8));
        }
    }
}

TEST_F(ActionImageSourceTest, TheWellTakesDroppedPicturesOfTheTwoTypes)
{
    Make(Source(ActionImageSourceType::Image));
    ImageViewWithQuickLook* well = controller->imageWell();
    const struct
    {
        const char* type;
        QByteArray data;
        bool taken;
    } cases[] = {
        {"image/png", EncodedPicture("PNG", 5), true},
        {"image/tiff", EncodedPicture("TIFF", 5), true},
        {"image/bmp", EncodedPicture("BMP", 5), false},
        {"image/png", QByteArray("PNG?"), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        well->setImage(std::nullopt);
        delegate.reported.clear();
        QMimeData data;
        data.setData(QString::fromLatin1(c.type), c.data);
        const QPointF at(well->width() / 2.0, well->height() / 2.0);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(well, &enter);
        EXPECT_EQ(enter.isAccepted(), std::string_view(c.type) != "image/bmp");
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(well, &drop);
        EXPECT_EQ(drop.isAccepted(), c.taken);
        ASSERT_EQ(delegate.reported.size(), c.taken ? 1u : 0u);
        if (c.taken)
        {
            EXPECT_EQ(delegate.reported.back().GetImage()->PixelSize(), QSize(5, 5));
        }
    }
}
