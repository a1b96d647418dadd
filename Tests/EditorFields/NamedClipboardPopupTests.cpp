// The named clipboard pop-up over a clipboard store of fixture clipboards: what it lists for
// each owner, which item each choice selects, and what reaches the owner, opened and chosen
// through the real menu path.
#include <gtest/gtest.h>

#include "EditorFields/Popups/NamedClipboardPopupMenuController.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVView.h"
#include "HIFramework/QVWindow.h"
#include "Preferences/PreferencesClipboardsController.h"
#include "LogTestSupport.h"
#include "MFramework/CSClipboardDataSet.h"
#include "MFramework/CSClipboardDomain.h"
#include "MFramework/XClipboardDataSet.h"
#include "Platform/Pasteboard.h"
#include "Platform/QVFormat.h"
#include "PopupsTestSupport.h"
#include "TestSupport.h"
#include "UITestSupport.h"
#include "Utility/Text/QVBasicStringExtension.h"

using TestSupport::MenuDriver;
using TestSupport::RunMainLoopUntil;

namespace
{
QString ClipTitle(const char* key)
{
    return qvr::localized(QString::fromLatin1(key));
}

class ClipboardPopupOwner : public QObject, public NamedClipboardPopupMenuProtocol
{
public:
    bool namedClipboardPopupMenuDisplay(NamedClipboardPopupMenuController*, int32_t display) override
    {
        return shown.contains(display);
    }
    void namedClipboardPopupMenuSelectNamedClipboard(NamedClipboardPopupMenuController*,
                                                     const QString& uid) override
    {
        chosen << uid;
    }
    QList<int32_t> shown;
    QStringList chosen;
};

class NamedClipboardPopup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QV_REQUIRE_PRIVATE_BUS();
        NamedClipboardPopupMenuController::SetNewClipboardHook(&PreferencesClipboardsController::newClipboard);
        CSClipboardDomain::Start();
        while (CSClipboardDomain::ClipListSize() > 0)
            CSClipboardDomain::DeleteClipDataSetAt(0);
        mWindow = new QVWindow(QRectF(100, 100, 420, 200));
        ASSERT_TRUE(TestSupport::ActivateForTest(mWindow));
        mButton = new QVPopUpButton(QRectF(10, 10, 200, 24));
        mWindow->contentView()->addSubview(mButton);
        mPopup = std::make_unique<NamedClipboardPopupMenuController>(mButton, &mOwner);
    }
    void TearDown() override
    {
        mPopup.reset();
        delete mWindow;
        CSClipboardDomain::Stop();
        NamedClipboardPopupMenuController::SetNewClipboardHook({});
    }
    void AddClip(const QString& name, const QString& uid)
    {
        CSClipboardDomain::InsertClipDataSet(
            CSClipboardDataSet::MakeShared(name, XClipboardDataSet::MakeShared(QVStyledText::FromPlain(name)),
                                           uid),
            QString());
    }
    QStringList Open(MenuDriver& driver)
    {
        mButton->performClick(nullptr);
        QStringList titles;
        if (!RunMainLoopUntil([&] { return mButton->menu()->isVisible(); }, 5))
            ADD_FAILURE() << "the pop-up did not open";
        for (const MenuDriver::Item& item : driver.Items())
            titles << (item.separator ? QStringLiteral("-") : item.title);
        return titles;
    }

    QVWindow* mWindow = nullptr;
    QVPopUpButton* mButton = nullptr;
    ClipboardPopupOwner mOwner;
    std::unique_ptr<NamedClipboardPopupMenuController> mPopup;
};
} // namespace

TEST_F(NamedClipboardPopup, ListsWhatTheOwnerOffersAndSelectsTheCurrentChoice)
{
    const QString newItem = ClipTitle("kNamedClipboardNewClipboard");
    const QString screen = ClipTitle("kNamedClipboardScreen");
    const QString system = ClipTitle("kNamedClipboardSystemClipboard");
    const QString trigger = ClipTitle("kNamedClipboardTriggerClipboard");
    struct Case
    {
        const char* name;
        QList<int32_t> shown;
        bool clips;
        QString uid;
        QStringList titles;
        int selected;
        QString closedTitle;
    };
    const Case cases[] = {
        // Listed by title whatever the store's order, with no leading separator.
        {"no specials", {}, true, QStringLiteral("UID-BETA"), {"Alpha", "beta", "-", newItem}, 1, "beta"},
        // A UID naming no clipboard shows as unnamed while closed; opening selects the separator.
        {"no specials, no clipboards",
         {},
         false,
         QStringLiteral("UID-GONE"),
         {"-", newItem},
         0,
         ClipTitle("UnnamedClipboardName")},
        {"every special",
         {0, 1, 2},
         true,
         QStringLiteral("TriggerClipboard"),
         {screen, system, trigger, "-", "Alpha", "beta", "-", newItem},
         2,
         trigger},
        {"a deleted clipboard",
         {1},
         true,
         QStringLiteral("UID-GONE"),
         {system, "-", "Alpha", "beta", "-", newItem},
         2,
         ClipTitle("UnnamedClipboardName")},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        while (CSClipboardDomain::ClipListSize() > 0)
            CSClipboardDomain::DeleteClipDataSetAt(0);
        if (test.clips)
        {
            AddClip(QStringLiteral("beta"), QStringLiteral("UID-BETA"));
            AddClip(QStringLiteral("Alpha"), QStringLiteral("UID-ALPHA"));
        }
        mOwner.shown = test.shown;
        mPopup->setNamedClipboardUID(test.uid);
        EXPECT_EQ(mButton->itemTitles(), QStringList{test.closedTitle});
        MenuDriver driver(mButton->menu());
        EXPECT_EQ(Open(driver), test.titles);
        EXPECT_EQ(mButton->indexOfSelectedItem(), test.selected);
        if (test.shown.size() == 3)
            PopupsTest::SaveScreen(mButton->menu(), QStringLiteral("NamedClipboardMenu"));
        driver.Close();
        // The stored choice stays until the user chooses.
        EXPECT_EQ(mPopup->namedClipboardUID(), test.uid);
    }
}

TEST_F(NamedClipboardPopup, AChoiceReachesTheOwnerAndLeavesOneItem)
{
    AddClip(QStringLiteral("beta"), QStringLiteral("UID-BETA"));
    AddClip(QStringLiteral("Alpha"), QStringLiteral("UID-ALPHA"));
    mOwner.shown = {1};
    mPopup->setNamedClipboardUID(QStringLiteral("SystemClipboard"));
    MenuDriver driver(mButton->menu());
    Open(driver);
    ASSERT_TRUE(driver.Choose(QStringLiteral("Alpha")));
    EXPECT_EQ(mOwner.chosen, QStringList{QStringLiteral("UID-ALPHA")});
    EXPECT_EQ(mPopup->namedClipboardUID(), QStringLiteral("UID-ALPHA"));
    EXPECT_EQ(mButton->itemTitles(), QStringList{QStringLiteral("Alpha")});
    // A renamed clipboard shows as it is now at the next opening.
    CSClipboardDomain::GetClipDataSetByUID(QStringLiteral("UID-ALPHA"))
        ->SetDisplayName(QStringLiteral("Zulu"));
    EXPECT_EQ(Open(driver).mid(2, 2), QStringList({QStringLiteral("beta"), QStringLiteral("Zulu")}));
    EXPECT_EQ(mButton->titleOfSelectedItem(), QStringLiteral("Zulu"));
}

// New… makes a named clipboard of what is on the clipboard now, named after its text (or
// numbered when it has none), saves the store, and hands the new clipboard to the owner.
TEST_F(NamedClipboardPopup, NewMakesANamedClipboardOfTheCurrentClipboard)
{
    Platform::XPasteboard::Install(nullptr);
    AddClip(QStringLiteral("Alpha"), QStringLiteral("UID-ALPHA"));
    mOwner.shown = {1};
    mPopup->setNamedClipboardUID(QStringLiteral("UID-ALPHA"));
    struct Case
    {
        const char* what;
        Platform::PasteboardContents clipboard;
        QString name;
        std::optional<QString> text;
    } cases[] = {
        // The first line of the text, trimmed.
        {"text", {{Platform::Utf8TextMimeType(), "  Shopping list\nmilk\n"}}, QStringLiteral("Shopping list"),
         QStringLiteral("  Shopping list\nmilk\n")},
        // No text: numbered after the clipboards there are (Alpha and the one above).
        {"an image", {{QStringLiteral("image/png"), QByteArray("\x89PNG\r\n\x1a\n", 8)}},
         QVFormat(qvr::localized(QStringLiteral("csNewClipboardTitleFormat")), qint64(3)), std::nullopt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Platform::XPasteboard::Current().Write(c.clipboard).ok());
        const long before = CSClipboardDomain::ClipListSize();
        const qsizetype told = mOwner.chosen.size();
        MenuDriver driver(mButton->menu());
        Open(driver);
        ASSERT_TRUE(driver.Choose(ClipTitle("kNamedClipboardNewClipboard")));
        ASSERT_EQ(CSClipboardDomain::ClipListSize(), before + 1);
        const std::shared_ptr<CSClipboardDataSet> made = CSClipboardDomain::GetClipDataSet(before);
        ASSERT_TRUE(made);
        EXPECT_EQ(made->GetDisplayName(), c.name);
        // Holding what the clipboard held.
        EXPECT_EQ(made->GetClipboardDataSet()->PlainText(), c.text);
        EXPECT_FALSE(made->GetClipboardDataSet()->IsNoFlavors());
        ASSERT_EQ(mOwner.chosen.size(), told + 1);
        EXPECT_EQ(mOwner.chosen.last(), made->GetUID());
        EXPECT_EQ(mPopup->namedClipboardUID(), made->GetUID());
        EXPECT_EQ(mButton->itemTitles(), QStringList{c.name});
    }
    // Saved to the store's file, as the pane saves, so the engine reads them too: a fresh load
    // has both.
    CSClipboardDomain::Stop();
    CSClipboardDomain::Start();
    EXPECT_TRUE(CSClipboardDomain::GetClipDataSetByDisplayName(QStringLiteral("Shopping list")));
    EXPECT_EQ(CSClipboardDomain::ClipListSize(), 3);
    Platform::XPasteboard::Install(nullptr);
}

TEST_F(NamedClipboardPopup, TheSystemClipboardNotOfferedStillShowsWhenChosen)
{
    mOwner.shown = {};
    mPopup->setNamedClipboardUID(QStringLiteral("SystemClipboard"));
    EXPECT_EQ(mButton->itemTitles(), QStringList{ClipTitle("kNamedClipboardSystemClipboard")});
    EXPECT_FALSE(TestSupport::LogLines().filter(QStringLiteral("self.displaySystemClipboard")).isEmpty());
}

TEST_F(NamedClipboardPopup, NothingShowsBeforeTheOwnerGivesAChoiceAndAGoneOwnerHearsNothing)
{
    mButton->setItemTitles({QStringLiteral("layout title")});
    mPopup->updateTitle();
    EXPECT_EQ(mButton->itemTitles(), QStringList{QStringLiteral("layout title")});

    AddClip(QStringLiteral("Alpha"), QStringLiteral("UID-ALPHA"));
    auto owner = std::make_unique<ClipboardPopupOwner>();
    NamedClipboardPopupMenuController popup(mButton, owner.get());
    popup.setNamedClipboardUID(QStringLiteral("UID-ALPHA"));
    owner.reset();
    EXPECT_FALSE(popup.displayScreen());
    MenuDriver driver(mButton->menu());
    mPopup.reset();
    EXPECT_EQ(Open(driver),
              QStringList({QStringLiteral("Alpha"), "-", ClipTitle("kNamedClipboardNewClipboard")}));
    ASSERT_TRUE(driver.Choose(QStringLiteral("Alpha")));
    EXPECT_EQ(popup.namedClipboardUID(), QStringLiteral("UID-ALPHA"));
}
