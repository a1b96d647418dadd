// The editor's own windows around the Macros window: the yellow banner with and without its
// button, with help and with two lines (its fill, outline and 20/10 inset probed), the About window
// in light and dark, and the main menu bar with its application menu open.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QMenuBar>

#include "App/QVAboutController.h"
#include "App/QVAppDelegate.h"
#include "EditorKit/YellowAlert.h"
#include "EditorKit/YellowAlertController.h"
#include "Defines/QVAppearance.h"
#include "Defines/QVPreferences.h"
#include "HIFramework/QVAppearancePalette.h"
#include "HIFramework/QVApplication.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVWindow.h"
#include "ScreenRegistry.h"
#include "TestSupport.h"
#include "UITestSupport.h"
#include "Utility/Colors/NamedColors.h"

using TestSupport::RunMainLoopUntil;

namespace
{
std::unique_ptr<QWidget> Picture(const QPixmap& pixmap)
{
    auto label = std::make_unique<QLabel>();
    label->setPixmap(pixmap);
    label->adjustSize();
    return label;
}

struct BannerCase
{
    const char* screen;
    const char* text;
    const char* help;
    const char* button;
};

const BannerCase kBanners[] = {
    {"YellowAlertWithButton", "Quavrel cannot type or click for your macros until it may control the desktop.",
     nullptr, "Open Settings"},
    {"YellowAlertNoButton", "Your macros could not be saved.", nullptr, nullptr},
    {"YellowAlertHelp", "Secure input is on: the engine cannot see the keys you type.", "HelpKey", nullptr},
    {"YellowAlertTwoLines", "Your macros could not be saved.\nThe support folder cannot be written.", "HelpKey",
     "Show Folder"},
};

// A 600 by 200 editor window showing the banner of `c`; the banner stays until the window goes.
struct BannerWindow
{
    std::unique_ptr<QVWindow> window;
    QRectF frame; // the banner's frame, top-down in the window's content
};

BannerWindow BuildBanner(const BannerCase& c)
{
    QVLayoutLoader::InstallToolkitClasses();
    YellowAlert::ResetForTesting();
    BannerWindow built;
    built.window = std::make_unique<QVWindow>(QRectF(100, 100, 600, 200));
    QVWindow* window = built.window.get();
    YellowAlert::SetFrontmostEditorWindowHook([window] { return window; });
    window->show();
    YellowAlert::DisplayAlert(QString::fromLatin1(c.screen), false, QString::fromUtf8(c.text),
                              c.help ? QString::fromLatin1(c.help) : QString(),
                              c.button ? QString::fromLatin1(c.button) : QString(), [] {});
    if (const YellowAlertController* banner = YellowAlert::Current())
    {
        const QRectF frame = banner->view()->frame();
        const double height = banner->view()->superview()->bounds().height();
        built.frame = QRectF(frame.x(), height - frame.y() - frame.height(), frame.width(), frame.height());
    }
    return built;
}

std::unique_ptr<QWidget> BannerPicture(const BannerCase& c)
{
    BannerWindow built = BuildBanner(c);
    const QPixmap pixmap = built.window->grab();
    built.window.reset();
    YellowAlert::ResetForTesting();
    YellowAlert::SetFrontmostEditorWindowHook({});
    return Picture(pixmap);
}

std::unique_ptr<QWidget> AboutPicture(bool dark)
{
    QVLayoutLoader::InstallToolkitClasses();
    QVAppearance::DesktopAppearanceChanged(dark);
    const QVPreferences::PreferenceID fakeVersion{QString::fromLatin1(QVPreferences::kEditorDomain),
                                                  QStringLiteral("FakeAboutVersion")};
    // A fixed version, so the picture does not change with each release.
    QVPreferences::Set(fakeVersion, QStringLiteral("1.0"));
    QVAboutController::showAboutWindow();
    QPixmap pixmap;
    if (QVAboutController* shown = QVAboutController::Shown())
    {
        shown->window()->setPalette(QVAppearancePalette::PaletteFor(dark));
        pixmap = shown->window()->grab();
        shown->window()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QVPreferences::Remove(fakeVersion);
    QVAppearance::DesktopAppearanceChanged(false);
    return Picture(pixmap);
}

// The delegate's menu bar on a window, and its application menu as it opens with the engine
// running (Quit Engine shown, Launch Engine hidden).
struct MenuPictures
{
    QPixmap bar;
    QPixmap applicationMenu;
};

MenuPictures BuildMenuPictures()
{
    QVLayoutLoader::InstallToolkitClasses();
    QVAppDelegate delegate;
    QVApplication::shared()->setDelegate(&delegate);
    QVAppDelegate::SetEngineRunsForTesting([] { return true; });
    MenuPictures pictures;
    {
        QVWindow window(QRectF(100, 100, 640, 120));
        window.setMenuBar(delegate.newMenuBar());
        window.show();
        pictures.bar = window.grab();
        if (QVMenu* menu = delegate.mainMenuNamed(QStringLiteral("applicationMenu")))
        {
            menu->popup(QPoint(100, 100));
            if (RunMainLoopUntil([menu] { return menu->isVisible(); }, 5))
                pictures.applicationMenu = menu->grab();
            menu->hide();
        }
    }
    QVAppDelegate::SetEngineRunsForTesting({});
    QVApplication::shared()->setDelegate(nullptr);
    return pictures;
}
} // namespace

QV_REGISTER_SCREEN(YellowAlertWithButton, "YellowAlertWithButton")
{
    return BannerPicture(kBanners[0]);
}

QV_REGISTER_SCREEN(YellowAlertNoButton, "YellowAlertNoButton")
{
    return BannerPicture(kBanners[1]);
}

QV_REGISTER_SCREEN(YellowAlertHelp, "YellowAlertHelp")
{
    return BannerPicture(kBanners[2]);
}

QV_REGISTER_SCREEN(YellowAlertTwoLines, "YellowAlertTwoLines")
{
    return BannerPicture(kBanners[3]);
}

QV_REGISTER_SCREEN(AboutWindow, "AboutWindow")
{
    return AboutPicture(false);
}

QV_REGISTER_SCREEN(AboutWindowDark, "AboutWindowDark")
{
    return AboutPicture(true);
}

QV_REGISTER_SCREEN(EditorMenuBar, "EditorMenuBar")
{
    return Picture(BuildMenuPictures().bar);
}

QV_REGISTER_SCREEN(EditorApplicationMenu, "EditorApplicationMenu")
{
    return Picture(BuildMenuPictures().applicationMenu);
}

// Each banner is filled with ylBackground and outlined with ylStroke inside the content's 20-point
// side and 10-point top inset, and the window's own background shows outside it.
TEST(EditorShellScreens, EachBannerIsFilledAndOutlinedInsideTheInset)
{
    const QColor fill = NamedColors::ylBackground().Resolve();
    const QColor stroke = NamedColors::ylStroke().Resolve();
    for (const BannerCase& c : kBanners)
    {
        SCOPED_TRACE(c.screen);
        BannerWindow built = BuildBanner(c);
        ASSERT_TRUE(YellowAlert::Current());
        const QImage shot = built.window->grab().toImage();
        const QRectF frame = built.frame;
        EXPECT_DOUBLE_EQ(frame.x(), 20);
        EXPECT_DOUBLE_EQ(frame.y(), 10);
        EXPECT_DOUBLE_EQ(frame.width(), built.window->contentView()->bounds().width() - 40);
        const auto at = [&](double x, double y) { return shot.pixelColor(QPoint(int(x), int(y))); };
        // Probed in the banner's top few rows, just right of its left edge and left of its right
        // one, between the rounded corners: the text and the buttons lie further in.
        const double y = frame.y() + 6;
        EXPECT_EQ(at(frame.x() + 3, y), fill);
        EXPECT_EQ(at(frame.right() - 4, y), fill);
        EXPECT_EQ(at(frame.x(), y), stroke) << "the left edge is not outlined";
        EXPECT_EQ(at(frame.right() - 1, y), stroke) << "the right edge is not outlined";
        EXPECT_NE(at(frame.x() - 3, y), fill) << "the fill reaches into the 20-point inset";
        EXPECT_NE(at(frame.right() + 3, y), fill);
        EXPECT_NE(at(frame.x() + frame.width() / 2, frame.y() - 3), fill) << "the fill reaches into the 10-point inset";
        built.window.reset();
        YellowAlert::ResetForTesting();
        YellowAlert::SetFrontmostEditorWindowHook({});
    }
}
