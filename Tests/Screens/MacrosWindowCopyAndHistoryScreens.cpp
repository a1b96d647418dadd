// What Copy as Image puts on the clipboard for a fixture page of the Macros window, set beside the
// page as the detail view draws it, and the back and forward menus of the edited-macro history.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPainter>

#include "EditorFields/EditorFieldClasses.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVSegmentedControl.h"
#include "HIFramework/QVWindow.h"
#include "Macros/MMacroDomain.h"
#include "MacrosWindow/DetailWebView.h"
#include "MacrosWindow/MacroHistoryController.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "Platform/Platform.h"
#include "ScreenRegistry.h"
#include "TestSupport.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "UITestSupport.h"
#include "Utility/Images/QVImage.h"
#include "Utility/Images/QVImageExtensions.h"

namespace
{
const char* const kCopiedPageFragment =
    "<div class=\"MacroEntry Macro\"><h1>Open Mail</h1>"
    "<p>Activates the mail program and opens a new message.</p>"
    "<ul><li>Activate Mail</li><li>Type the Cmd-N Keystroke</li><li>Pause for 0.5 Seconds</li></ul></div>";

// A Macros window at a size of use, showing the fixture page; the window owns its controller.
struct CopiedPageWindow
{
    CopiedPageWindow()
    {
        QVLayoutLoader::InstallToolkitClasses();
        EditorFields::InstallClasses();
        MacrosWindowController::InstallClasses();
        controller = MacrosWindowController::Create(
            {{QStringLiteral("SplitView"), QVariantList{220.0, 560.0}},
             {QStringLiteral("WindowPositionAndSize"), QStringLiteral("{{100, 100}, {1100, 640}}")}});
        if (!controller)
            return;
        controller->displayDetailWebContent(QString::fromUtf8(kCopiedPageFragment));
        window.reset(controller->window());
        controller->setWindow(nullptr);
        controller->setParent(window.get());
    }
    std::unique_ptr<QVWindow> window;
    MacrosWindowController* controller = nullptr;
};

// The copied picture beside the page as the window shows it.
class CopiedPageSheet : public QWidget
{
public:
    CopiedPageSheet()
    {
        CopiedPageWindow shown;
        if (!shown.controller)
            return;
        shown.window->show();
        mShown = shown.controller->detailWebView()->viewport()->grab().toImage();
        if (const std::optional<QVImage> copied = shown.controller->getAsImage())
            mCopied = qvr::copyAsImageRef(*copied);
        resize(mShown.width() + mCopied.width() + 30, std::max(mShown.height(), mCopied.height()) + 20);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(200, 200, 200));
        painter.drawImage(QPoint(10, 10), mShown);
        painter.drawImage(QPoint(mShown.width() + 20, 10), mCopied);
    }

private:
    QImage mShown;
    QImage mCopied;
};

QString HistoryScreenUID(int n)
{
    return QStringLiteral("5C4EE000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

// A history over five macros with two behind the current one and two ahead, its past and future
// menus drawn side by side as they open.
class HistoryMenusSheet : public QWidget, public MacroHistoryControllerProtocol
{
public:
    HistoryMenusSheet()
    {
        Platform::SetProcessRole(Platform::ProcessRole::Editor);
        TTriggerManagerDomain::CreateTriggerManagers();
        const QStringList names{QStringLiteral("Open Mail"), QStringLiteral("Backup Documents"),
                                QStringLiteral("Calendar Today"), QStringLiteral("Deploy Site"),
                                QStringLiteral("Empty Trash")};
        QVariantList macros;
        for (int n = 1; n <= names.size(); ++n)
            macros.append(QVariantMap{{QStringLiteral("UID"), HistoryScreenUID(n)},
                                      {QStringLiteral("Name"), names[n - 1]},
                                      {QStringLiteral("Actions"), QVariantList()},
                                      {QStringLiteral("Triggers"), QVariantList()}});
        {
            MMacroDomain domain;
            domain.LoadFromPropertyList(
                QVariantMap{{QStringLiteral("MacroGroups"),
                             QVariantList{QVariantMap{{QStringLiteral("UID"), HistoryScreenUID(100)},
                                                      {QStringLiteral("Name"), QStringLiteral("Work")},
                                                      {QStringLiteral("Macros"), macros}}}}},
                std::nullopt);
            QVSegmentedControl control;
            control.setSegmentCount(2);
            MacroHistoryController history(&control, this);
            history.awakeFromNib();
            // Past Open Mail, Backup Documents; current Calendar Today; next Deploy Site.
            history.restoreFromSettings(
                QVariantMap{{QStringLiteral("Past"), QVariantList{HistoryScreenUID(1), HistoryScreenUID(2)}},
                            {QStringLiteral("Current"), HistoryScreenUID(3)},
                            {QStringLiteral("Future"), QVariantList{HistoryScreenUID(5), HistoryScreenUID(4)}}});
            for (QVMenu* menu : {history.pastMenu(), history.futureMenu()})
            {
                history.forwardBackwardMenuNeedsUpdate(menu);
                menu->adjustSize();
                QStringList titles;
                for (const QVMenuItem* item : menu->items())
                    titles << item->title();
                mTitles << titles;
                mMenus << menu->grab().toImage();
            }
        }
        TTriggerManagerDomain::Terminate();
        Platform::SetProcessRole(Platform::ProcessRole::Engine);
        int width = 10, height = 0;
        for (const QImage& menu : mMenus)
        {
            width += menu.width() + 10;
            height = std::max(height, menu.height());
        }
        resize(width, height + 20);
    }
    void macroHistoryControllerSelectMacroUID(const QString&) override {}

    const QList<QStringList>& titles() const { return mTitles; }
    const QList<QImage>& menus() const { return mMenus; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(200, 200, 200));
        int x = 10;
        for (const QImage& menu : mMenus)
        {
            painter.drawImage(QPoint(x, 10), menu);
            x += menu.width() + 10;
        }
    }

private:
    QList<QStringList> mTitles;
    QList<QImage> mMenus;
};

// The rows of `image` holding ink: pixels far from the colour at its top-left corner.
int InkRows(const QImage& image)
{
    const int ground = image.pixelColor(image.width() / 2, 2).lightness();
    int rows = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (std::abs(image.pixelColor(x, y).lightness() - ground) > 80)
            {
                ++rows;
                break;
            }
    return rows;
}
} // namespace

QV_REGISTER_SCREEN(MacrosWindowCopiedPageImage, "MacrosWindowCopiedPageImage")
{
    return std::make_unique<CopiedPageSheet>();
}

QV_REGISTER_SCREEN(MacrosWindowHistoryMenus, "MacrosWindowHistoryMenus")
{
    return std::make_unique<HistoryMenusSheet>();
}

TEST(MacrosWindowCopyScreens, TheCopiedPageIsThePageAsTheDetailViewDrawsIt)
{
    CopiedPageWindow shown;
    ASSERT_TRUE(shown.controller);
    shown.window->show();
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return shown.window->isVisible(); }));
    const QImage view = shown.controller->detailWebView()->viewport()->grab().toImage().convertToFormat(
        QImage::Format_ARGB32);
    const std::optional<QVImage> copied = shown.controller->getAsImage();
    ASSERT_TRUE(copied);
    const QImage picture = qvr::copyAsImageRef(*copied).convertToFormat(QImage::Format_ARGB32);

    // What the view shows, cut to its ink with 10 points all round.
    const QRgb ground = view.pixel(view.width() - 1, view.height() - 1);
    QRect ink;
    for (int y = 0; y < view.height(); ++y)
        for (int x = 0; x < view.width(); ++x)
            if (view.pixel(x, y) != ground)
                ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty()) << "the page shows nothing";
    ASSERT_EQ(picture.size(), ink.size() + QSize(20, 20));
    int differing = 0;
    for (int y = 0; y < ink.height(); ++y)
        for (int x = 0; x < ink.width(); ++x)
            differing += view.pixel(ink.x() + x, ink.y() + y) != picture.pixel(10 + x, 10 + y) ? 1 : 0;
    EXPECT_LE(differing, ink.width() * ink.height() / 100) << "the copy is not the page as shown";
    // The margin is the picture's ground.
    EXPECT_EQ(picture.pixel(3, 3), picture.pixel(picture.width() - 3, picture.height() - 3));
}

TEST(MacrosWindowCopyScreens, TheHistoryMenusListEachDirectionNearestFirst)
{
    const HistoryMenusSheet sheet;
    ASSERT_EQ(sheet.titles().size(), 2);
    EXPECT_EQ(sheet.titles()[0], (QStringList{QStringLiteral("Backup Documents"), QStringLiteral("Open Mail")}));
    EXPECT_EQ(sheet.titles()[1], (QStringList{QStringLiteral("Deploy Site"), QStringLiteral("Empty Trash")}));
    // Each menu draws its two items: two bands of text.
    for (const QImage& menu : sheet.menus())
    {
        EXPECT_GT(menu.height(), 20);
        EXPECT_GE(InkRows(menu), 2 * 6);
    }
}
