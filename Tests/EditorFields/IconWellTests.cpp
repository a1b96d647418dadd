// The icon well: what copy puts on the clipboard and paste takes from it, Delete and the menu,
// focus, clicks and the Quick Look preview. The clipboard is the in-memory one.
#include <gtest/gtest.h>

#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include "EditorFields/Icons/IconChooserImageView.h"
#include "EditorFields/Icons/ImageViewWithQuickLook.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QuickLookController.h"
#include "Platform/Pasteboard.h"
#include "Platform/Platform.h"
#include "TestSupport.h"
#include "UITestSupport.h"
#include "XCAF/XErrorHandler.h"

namespace IconWellTest
{
// The owner of the wells: records each icon it is handed and each action.
class WellOwner : public QObject, public IconChooserImageViewProtocol
{
    Q_OBJECT
public:
    void iconChooserImageViewChooseXIcon(IconChooserImageView* well, const XIcon& icon) override
    {
        chosen.push_back({well, icon});
    }
    bool respondsToDoubleClick() const override { return doubleClicks; }
    void iconChooserImageViewDidDoubleClick(IconChooserImageView*) override { ++doubleClicked; }
    Q_INVOKABLE void clicked(QObject*) { ++actions; }

    struct Choice
    {
        IconChooserImageView* well;
        XIcon icon;
    };
    std::vector<Choice> chosen;
    bool doubleClicks = false;
    int doubleClicked = 0;
    int actions = 0;
};

XIcon ImageIcon()
{
    QImage pixels(16, 16, QImage::Format_ARGB32);
    pixels.fill(QColor(200, 40, 40));
    return XIcon(*QVImage::FromQImage(pixels));
}

class IconWells : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Platform::XPasteboard::Install(nullptr);
        window = std::make_unique<QVWindow>(QRectF(100, 100, 240, 120));
        for (IconChooserImageView*& well : wells)
        {
            well = new IconChooserImageView(QRectF(20 + 110 * (&well - wells), 30, 64, 64));
            well->setTarget(&owner);
            well->setAction("clicked:");
            window->contentView()->addSubview(well);
        }
        ASSERT_TRUE(TestSupport::ActivateForTest(window.get()));
    }
    void TearDown() override
    {
        if (QuickLookController* panel = QuickLookController::controller())
            panel->close();
        window.reset();
    }

    // Two presses a millisecond apart, as the pointer delivers them (the test kit spaces its
    // clicks apart so that they never make a double click).
    void DoubleClick(QWidget* well)
    {
        const QPointF centre = QRectF(well->rect()).center();
        const QPointF global = well->mapToGlobal(centre);
        static quint64 time = 100000;
        time += 10000;
        for (int i = 0; i < 2; ++i)
            for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            {
                QMouseEvent event(type, centre, global, Qt::LeftButton,
                                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                  Qt::NoModifier);
                event.setTimestamp(++time);
                QCoreApplication::sendEvent(well, &event);
            }
    }
    void Focus(IconChooserImageView* well) { ASSERT_TRUE(window->makeFirstResponder(well)); }
    void PutText(const QString& text)
    {
        ASSERT_TRUE(
            Platform::XPasteboard::Current().Write({{Platform::Utf8TextMimeType(), text.toUtf8()}}).ok());
    }
    bool Validates(IconChooserImageView* well, const char* action)
    {
        QVMenuItem item(QStringLiteral("item"), action);
        return well->validateMenuItem(&item);
    }

    std::unique_ptr<QVWindow> window;
    IconChooserImageView* wells[2] = {};
    WellOwner owner;
};

TEST_F(IconWells, ACopiedIconPastesIntoAnotherWellInItsSavedForm)
{
    struct Case
    {
        const char* what;
        XIcon icon;
        XIconSaveFormat pasted;
    } cases[] = {
        {"a character icon", XIcon::PlainTextIcon(), XIconSaveFormat::kCustomCharacter},
        // Without a text form only the image travels.
        {"an image icon", ImageIcon(), XIconSaveFormat::kImage},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        owner.chosen.clear();
        wells[0]->setIcon(c.icon, true);
        ASSERT_TRUE(Validates(wells[0], "copy:"));
        wells[0]->copy(nullptr);
        const QVResult<QStringList> types = Platform::XPasteboard::Current().Types();
        ASSERT_TRUE(types.ok());
        EXPECT_TRUE(types->contains(QStringLiteral("image/tiff")));
        EXPECT_EQ(*Platform::XPasteboard::Current().Read(IconChooserImageView::kHasXIconImageType),
                  QByteArray("1"));
        EXPECT_EQ(types->contains(IconChooserImageView::kXIconType),
                  c.icon.GetSavedData(OnlySimpleSavedData::kTextFormsOnly).isValid());

        Focus(wells[1]);
        EXPECT_TRUE(Validates(wells[1], "paste:"));
        wells[1]->paste(nullptr);
        ASSERT_EQ(owner.chosen.size(), 1u);
        EXPECT_EQ(owner.chosen[0].well, wells[1]);
        EXPECT_EQ(owner.chosen[0].icon.GetSaveFormat(), c.pasted);
        if (c.pasted == XIconSaveFormat::kCustomCharacter)
        {
            EXPECT_EQ(owner.chosen[0].icon.GetSavedData(), c.icon.GetSavedData());
        }
    }
}

TEST_F(IconWells, OneGraphemeBecomesACharacterIconAndTwoCharactersAreRefused)
{
    Platform::SetProcessRole(Platform::ProcessRole::Editor);
    QStringList alerts;
    XErrorHandler::SetEditorAlertHook([&](const QString&, const QString& text) { alerts << text; });
    // An existing character icon keeps its shape and colours.
    const XIcon styled = XIcon::FromSavedData(
        QStringLiteral("QVEC=Circle=QVCOLOR:10,200,30,255=Z=120=0=0=0=QVCOLOR:0,0,0,255"));
    ASSERT_TRUE(styled.IsCustomShapeIcon());
    struct Case
    {
        const char* what;
        QString text;
        XIcon current;
        std::optional<QString> savedPrefix;
    } cases[] = {
        {"a flag: two code points, one sequence", QString::fromUtf8("\U0001F1EF\U0001F1F5"), XIcon(),
         QStringLiteral("QVEC=Rounded=")},
        {"one accented letter over a character icon", QString::fromUtf8("e\u0301"), styled,
         QStringLiteral("QVEC=Circle=QVCOLOR:10,200,30,255=")},
        {"two letters", QStringLiteral("ab"), XIcon(), std::nullopt},
        {"nothing", QString(), XIcon(), std::nullopt},
    };
    Focus(wells[0]);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        owner.chosen.clear();
        alerts.clear();
        wells[0]->setIcon(c.current, true);
        PutText(c.text);
        EXPECT_EQ(Validates(wells[0], "paste:"), c.savedPrefix.has_value());
        wells[0]->paste(nullptr);
        if (c.savedPrefix)
        {
            ASSERT_EQ(owner.chosen.size(), 1u);
            const XIcon& icon = owner.chosen[0].icon;
            EXPECT_TRUE(icon.IsCustomShapeIcon());
            EXPECT_TRUE(icon.GetSavedData().toString().startsWith(*c.savedPrefix))
                << icon.GetSavedData().toString().toStdString();
            XIcon::CharacterParameters parameters;
            ASSERT_TRUE(XIcon::GetSavedDataFromCharacterString(icon.GetSavedData().toString(), parameters));
            EXPECT_EQ(parameters.text, c.text);
        }
        else
        {
            EXPECT_TRUE(owner.chosen.empty());
            EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return !alerts.isEmpty(); }));
            EXPECT_EQ(alerts, QStringList{QStringLiteral("Could not paste into icon well")});
        }
    }
    XErrorHandler::SetEditorAlertHook(nullptr);
    Platform::SetProcessRole(Platform::ProcessRole::Engine);
}

TEST_F(IconWells, AnUnfocusedWellFindsThePasteButChangesNothing)
{
    // (The window's first focus may have gone to a well, which Tab reaches.)
    ASSERT_TRUE(window->makeFirstResponder(nullptr));
    PutText(QStringLiteral("x"));
    wells[0]->paste(nullptr);
    EXPECT_TRUE(owner.chosen.empty());
}

TEST_F(IconWells, DeleteIsDisabledWhereTheOwnerForbidsItButTheKeyStillSendsTheEmptyIcon)
{
    struct Case
    {
        bool canDelete;
        bool menuEnabled;
    } cases[] = {{false, false}, {true, true}};
    Focus(wells[0]);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.canDelete ? "may delete" : "may not delete");
        owner.chosen.clear();
        wells[0]->setIcon(XIcon::PlainTextIcon(), c.canDelete);
        EXPECT_EQ(Validates(wells[0], "delete:"), c.menuEnabled);
        EXPECT_FALSE(Validates(wells[0], "selectAll:")) << "every other action is disabled";
        QTest::keyClick(wells[0], Qt::Key_Backspace);
        ASSERT_EQ(owner.chosen.size(), 1u);
        EXPECT_FALSE(owner.chosen[0].icon.Defined());
        EXPECT_EQ(owner.chosen[0].icon.GetSaveFormat(), XIconSaveFormat::kRegistry);
    }
    wells[0]->setIcon(XIcon(), true);
    EXPECT_FALSE(Validates(wells[0], "delete:")) << "no image, nothing to delete";
    EXPECT_FALSE(Validates(wells[0], "copy:"));
}

TEST_F(IconWells, SpaceTogglesQuickLookAndLeavingClosesOnlyThePanelTheWellOpened)
{
    wells[0]->setIcon(ImageIcon(), true);
    Focus(wells[0]);
    QTest::keyClick(wells[0], Qt::Key_Space);
    ASSERT_TRUE(QuickLookController::controller());
    EXPECT_TRUE(QuickLookController::controller()->image().has_value());
    Focus(wells[1]);
    EXPECT_FALSE(QuickLookController::controller()) << "the well that opened the panel closes it";

    // Open before the well took the focus: leaving keeps it open.
    QuickLookController::controllerCreating()->show();
    Focus(wells[0]);
    EXPECT_TRUE(wells[0]->quickLookWasOpen());
    Focus(wells[1]);
    EXPECT_TRUE(QuickLookController::controller());

    // Space on a shown panel closes it.
    Focus(wells[0]);
    QTest::keyClick(wells[0], Qt::Key_Space);
    EXPECT_FALSE(QuickLookController::controller());
}

TEST_F(IconWells, ADoubleClickIsAClickUnlessTheOwnerTakesIt)
{
    for (const bool takes : {false, true})
    {
        SCOPED_TRACE(takes ? "owner takes double clicks" : "owner does not");
        owner.doubleClicks = takes;
        owner.actions = 0;
        owner.doubleClicked = 0;
        // A well of its own each: the second pair must not count on from the first.
        IconChooserImageView* well = wells[takes ? 1 : 0];
        DoubleClick(well);
        TestSupport::RunPendingEvents();
        EXPECT_EQ(owner.doubleClicked, takes ? 1 : 0);
        EXPECT_EQ(owner.actions, takes ? 1 : 2) << "the first click of the two is a click";
        EXPECT_TRUE(well->connected());
    }
}

TEST(ImageViewQuickLook, SpaceTogglesThePreviewAndStillReachesTheView)
{
    QVWindow window(QRectF(100, 100, 120, 120));
    auto* view = new ImageViewWithQuickLook(QRectF(10, 10, 64, 64));
    view->setImage(ImageIcon().GetImageForDisplay());
    window.contentView()->addSubview(view);
    ASSERT_TRUE(TestSupport::ActivateForTest(&window));
    ASSERT_TRUE(window.makeFirstResponder(view));
    QTest::keyClick(view, Qt::Key_Space);
    ASSERT_TRUE(QuickLookController::controller());
    EXPECT_TRUE(QuickLookController::controller()->image().has_value());
    ASSERT_TRUE(window.makeFirstResponder(nullptr));
    EXPECT_FALSE(QuickLookController::controller());
}
} // namespace IconWellTest

#include "IconWellTests.moc"
