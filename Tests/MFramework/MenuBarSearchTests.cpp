// The menu-bar searches over a seeded accessibility tree shaped as applications give it (an item
// that opens a menu has that menu as its one child), with what a real toolkit cannot express:
// untitled items known by their description, glyph key equivalents, odd modifier values, a
// cyclic tree. The same searches against a real application run in the X11 tests.
#include <gtest/gtest.h>

#include "MFramework/XAXMenuBar.h"
#include "MFramework/XAXMenuItemElement.h"
#include "Platform/Simulated/SimulatedAccessibility.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "TestSupport.h"
#include "XCAF/XRunningApplicationsList.h"

using Platform::AccessibleElement;
using Platform::SimulatedAccessibility;

namespace
{

const QString kMenuBarSearchRole = QStringLiteral("AXRole");
const QString kMenuBarSearchTitle = QStringLiteral("AXTitle");

class MenuBarSearch : public testing::Test
{
protected:
    void SetUp() override
    {
        mTree = std::make_shared<SimulatedAccessibility>();
        Platform::Accessibility::Install(mTree);
        const AccessibleElement application = mTree->AddApplication(77, {{kMenuBarSearchTitle, QStringLiteral("Editor")}});
        mMenuBar = XAXMenuBar(mTree->AddElement(application, {{kMenuBarSearchRole, QStringLiteral("AXMenuBar")}}));

        const AccessibleElement file =
            Menu(mMenuBar.Element(), QStringLiteral("File"), QStringLiteral("AXMenuBarItem"));
        Item(file, QStringLiteral("Save…"), {{QStringLiteral("AXMenuItemCmdChar"), QStringLiteral("S")}});
        Item(file, QStringLiteral("Export..."));
        Item(file, QStringLiteral("Open…"));
        const AccessibleElement recent = Menu(file, QStringLiteral("Open Recent"));
        Item(recent, QStringLiteral("Alpha"));
        // Untitled, known by its description only.
        Item(file, std::nullopt, {{QStringLiteral("AXDescription"), QStringLiteral("Search")}});
        const AccessibleElement revert =
            Menu(file, QStringLiteral("Revert To"), QStringLiteral("AXMenuItem"), false);
        Item(revert, QStringLiteral("Last Saved"));
        Item(file, QStringLiteral("Reload"),
             {{QStringLiteral("AXMenuItemCmdGlyph"), qint64(0x6E + 5)}, // F5
              {QStringLiteral("AXMenuItemCmdModifiers"), qint64(8)}});
        Item(file, QStringLiteral("Odd Key"), {{QStringLiteral("AXMenuItemCmdGlyph"), qint64(0xFE)}});

        const AccessibleElement format =
            Menu(mMenuBar.Element(), QStringLiteral("Format"), QStringLiteral("AXMenuBarItem"));
        const AccessibleElement font = Menu(format, QStringLiteral("Font"));
        Item(font, QStringLiteral("Bigger"));
        Item(font, QStringLiteral("Show Fonts"));
        Item(font, QStringLiteral("^Show F.*"));
        Item(format, QStringLiteral("Close Tab"),
             {{QStringLiteral("AXMenuItemCmdChar"), QStringLiteral("W")},
              {QStringLiteral("AXMenuItemCmdModifiers"), qint64(3)}});
        Item(format, QStringLiteral("Editor Settings"));
        // A menu-bar item without a menu is a leaf itself.
        Item(mMenuBar.Element(), QStringLiteral("Help"), {{kMenuBarSearchRole, QStringLiteral("AXMenuBarItem")}});
    }
    void TearDown() override { Platform::Accessibility::Install(nullptr); }

    // An item with its menu; answers the menu.
    AccessibleElement Menu(const AccessibleElement& parent, const QString& title,
                           const QString& role = QStringLiteral("AXMenuItem"), bool enabled = true)
    {
        const AccessibleElement item = mTree->AddElement(
            parent, {{kMenuBarSearchRole, role}, {kMenuBarSearchTitle, title}, {QStringLiteral("AXEnabled"), enabled}});
        mItems.insert(title, item);
        return mTree->AddElement(item, {{kMenuBarSearchRole, QStringLiteral("AXMenu")}});
    }
    AccessibleElement Item(const AccessibleElement& parent, const std::optional<QString>& title,
                           QVariantMap more = {})
    {
        if (!more.contains(kMenuBarSearchRole))
            more.insert(kMenuBarSearchRole, QStringLiteral("AXMenuItem"));
        if (title)
            more.insert(kMenuBarSearchTitle, *title);
        const AccessibleElement item = mTree->AddElement(parent, more, {QStringLiteral("AXPress")});
        mItems.insert(title.value_or(more.value(QStringLiteral("AXDescription")).toString()), item);
        return item;
    }
    // The title of what a search found, "" for nothing.
    static QString Found(const AccessibleElement& element)
    {
        return element.IsEmpty() ? QString()
                                 : XAXUIElement(element).GetTitle(QStringLiteral("(untitled)")).value();
    }

    std::shared_ptr<SimulatedAccessibility> mTree;
    XAXMenuBar mMenuBar;
    QMap<QString, AccessibleElement> mItems;
};

TEST_F(MenuBarSearch, PathsAndTitleSearchesFindTheItemsTheirRulesName)
{
    const struct
    {
        QStringList path;
        const char* expected;
    } paths[] = {
        {{"File", "Save..."}, "Save…"},                  // "..." is the ellipsis
        {{"File", "Export…"}, "Export..."},              // and the reverse
        {{"Format", "Font", "^Show F.*"}, "Show Fonts"}, // a pattern in a path
        {{"File", "Open|Open…"}, "Open…"},               // alternatives
        {{"File", "open recent", "Alpha"}, ""},          // case counts
        {{"File", "Open Recent", "Alpha"}, "Alpha"},
        {{"File", "[Search]"}, "(untitled)"},                // an untitled item by its description
        {{"File", "Revert To", "Last Saved"}, "Last Saved"}, // paths ignore enabled state
        {{"File", "Save…", "More"}, ""},                     // a leaf has no menu to descend into
        {{"Help"}, "Help"},
        {{"Format", "Editor Settings"}, "Editor Settings"},
        {{}, ""},
    };
    for (const auto& c : paths)
    {
        SCOPED_TRACE(c.path.join(" > ").toStdString());
        EXPECT_EQ(Found(mMenuBar.CopyMenuItemWithPath(c.path)), QString::fromUtf8(c.expected));
    }
    EXPECT_TRUE(mMenuBar.CopyMenuItemWithPath(QVariant(QStringLiteral("File"))).IsEmpty()) << "not an array";
    EXPECT_TRUE(mMenuBar.CopyMenuItemWithPath(QVariant()).IsEmpty());
    EXPECT_EQ(
        Found(mMenuBar.CopyMenuItemWithPath(QVariantList{QStringLiteral("File"), QStringLiteral("Open…")})),
        QStringLiteral("Open…"));

    const struct
    {
        CopyMenuItemMatchStyle style;
        const char* text;
        const char* expected;
    } titles[] = {
        {kCMI_Title, "Save…", "Save…"},
        {kCMI_Title, "Export…", "Export..."},
        {kCMI_Title, "^Show F.*", "^Show F.*"}, // no pattern here: the literal title
        {kCMI_Title, "Nothing|Bigger", "Bigger"},
        {kCMI_Title, "File", ""},        // a menu-bar item with a menu is never an answer
        {kCMI_Title, "Open Recent", ""}, // nor is a submenu item
        {kCMI_Title, "Help", "Help"},    // a menu-bar item without one is
        {kCMI_Title, "Last Saved", "Last Saved"},
        {kCMI_TitleContaining, "Fonts", "Show Fonts"},
        {kCMI_TitleContaining, "port...", "Export..."},
        {kCMI_TitleContaining, "", ""},
        {kCMI_TitleMatching, "^Show F", "Show Fonts"},
        {kCMI_TitleMatching, "Al.ha$", "Alpha"},
    };
    for (const auto& c : titles)
    {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        const AccessibleElement found = c.style == kCMI_Title ? mMenuBar.CopyMenuItemWithTitle(text)
                                        : c.style == kCMI_TitleContaining
                                            ? mMenuBar.CopyMenuItemWithTitleContaining(text)
                                            : mMenuBar.CopyMenuItemWithTitleMatching(text);
        EXPECT_EQ(Found(found), QString::fromUtf8(c.expected));
    }
    // An empty menu bar finds nothing.
    EXPECT_TRUE(XAXMenuBar().CopyMenuItemWithTitle(QStringLiteral("Bigger")).IsEmpty());
    EXPECT_TRUE(XAXMenuBar().CopyMenuItemWithPath(QStringList{QStringLiteral("File")}).IsEmpty());
}

TEST_F(MenuBarSearch, KeyEquivalentsAndShortcutSearch)
{
    const struct
    {
        QVariant flags;
        uint32_t expected;
    } modifiers[] = {
        {QVariant(), 0x0100},          {qint64(0), 0x0100}, {qint64(8), 0},
        {qint64(3), 0x0B00},           {qint64(4), 0x1100}, {qint64(0x10), 0x0100}, // higher bits ignored
        {qint64(1) << 33, 0x0100},     // beyond 32 bits counts as 0
        {QStringLiteral("3"), 0x0100}, // not a number
    };
    const XAXMenuItemElement item(mItems.value(QStringLiteral("Bigger")));
    for (const auto& c : modifiers)
    {
        SCOPED_TRACE(c.flags.toString().toStdString());
        mTree->SetAttribute(item.Element(), QStringLiteral("AXMenuItemCmdModifiers"), c.flags);
        EXPECT_EQ(item.GetMenuKeyModifiers(), c.expected);
    }

    uint32_t mask = 77;
    char16_t character = 0;
    QString shortcut;
    const XAXMenuItemElement save(mItems.value(QStringLiteral("Save…")));
    EXPECT_TRUE(save.GetMenuKeyCommand(mask, character));
    EXPECT_EQ(character, u'S');
    EXPECT_EQ(mask, 0x0100u);
    const XAXMenuItemElement reload(mItems.value(QStringLiteral("Reload")));
    EXPECT_FALSE(reload.GetMenuKeyCommand(mask, character)) << "a glyph is no character";
    EXPECT_EQ(mask, 0u);
    EXPECT_TRUE(reload.GetMenuKeyShortcut(mask, shortcut));
    EXPECT_EQ(shortcut, QStringLiteral("F5"));
    EXPECT_EQ(mask, 0u);
    EXPECT_TRUE(
        XAXMenuItemElement(mItems.value(QStringLiteral("Odd Key"))).GetMenuKeyShortcut(mask, shortcut));
    EXPECT_EQ(shortcut, QStringLiteral("0xFE")) << "a glyph without a name";
    mask = 5;
    EXPECT_FALSE(
        XAXMenuItemElement(mItems.value(QStringLiteral("Alpha"))).GetMenuKeyShortcut(mask, shortcut));
    EXPECT_EQ(mask, 0u);

    EXPECT_EQ(Found(mMenuBar.CopyMenuItemWithShortcut(0x0100, QStringLiteral("s"))), QStringLiteral("Save…"));
    EXPECT_TRUE(mMenuBar.CopyMenuItemWithShortcut(0x0300, QStringLiteral("s")).IsEmpty());
    EXPECT_EQ(Found(mMenuBar.CopyMenuItemWithShortcut(0x0B00, QStringLiteral("w"))),
              QStringLiteral("Close Tab"));
    EXPECT_EQ(Found(mMenuBar.CopyMenuItemWithShortcut(0, QStringLiteral("F5"))), QStringLiteral("Reload"));
}

TEST_F(MenuBarSearch, AllPathsLeaveOutDisabledAndUntitledItemsAndPathsLeadBack)
{
    QList<QStringList> expected;
    for (const char* path : {"File>Save…", "File>Export...", "File>Open…", "File>Open Recent>Alpha",
                             "File>Reload", "File>Odd Key", "Format>Font>Bigger", "Format>Font>Show Fonts",
                             "Format>Font>^Show F.*", "Format>Close Tab", "Format>Editor Settings", "Help"})
        expected << QString::fromUtf8(path).split('>');
    EXPECT_EQ(mMenuBar.FindAllMenuPaths(), expected);

    // Every item's path finds it again, the untitled one by its description; only a title that
    // reads as a pattern may find a sibling first.
    for (const auto& [name, element] : mItems.asKeyValueRange())
    {
        SCOPED_TRACE(name.toStdString());
        if (name.startsWith('^'))
            continue;
        const std::optional<QStringList> path = XAXMenuItemElement(element).CopyPath();
        ASSERT_TRUE(path);
        EXPECT_EQ(mMenuBar.CopyMenuItemWithPath(*path), element) << path->join(" > ").toStdString();
    }
    EXPECT_EQ(XAXMenuItemElement(mItems.value(QStringLiteral("Search"))).CopyPath(),
              (QStringList{QStringLiteral("File"), QStringLiteral("[Search]")}));
    // Outside a menu bar there is no path.
    const AccessibleElement window =
        mTree->AddElement(mTree->ApplicationElement(77), {{kMenuBarSearchRole, QStringLiteral("AXWindow")}});
    const AccessibleElement button =
        mTree->AddElement(window, {{kMenuBarSearchRole, QStringLiteral("AXMenuItem")}, {kMenuBarSearchTitle, QStringLiteral("x")}});
    EXPECT_FALSE(XAXMenuItemElement(button).CopyPath());

    // A menu bar with no menus has no paths.
    const AccessibleElement other = mTree->AddApplication(78, {});
    EXPECT_FALSE(
        XAXMenuBar(mTree->AddElement(other, {{kMenuBarSearchRole, QStringLiteral("AXMenuBar")}})).FindAllMenuPaths());
}

TEST_F(MenuBarSearch, APPLICATIONStandsForTheFrontApplicationsName)
{
    auto desktop = std::make_shared<Platform::SimulatedDesktop>();
    Platform::XDesktop::Install(desktop);
    desktop->LaunchInFront({0, QStringLiteral("org.example.editor"), QStringLiteral("/usr/bin/editor"),
                            QStringLiteral("Editor.app")});
    XRunningApplicationsList::Start();
    TestSupport::RunPendingEvents();
    EXPECT_EQ(Found(mMenuBar.CopyMenuItemWithTitle(QStringLiteral("APPLICATION Settings"))),
              QStringLiteral("Editor Settings"));
    EXPECT_EQ(Found(mMenuBar.CopyMenuItemWithPath(
                  QStringList{QStringLiteral("Format"), QStringLiteral("APPLICATION Settings")})),
              QStringLiteral("Editor Settings"));
    XRunningApplicationsList::Stop();
    Platform::XDesktop::Install(nullptr);
    // Without a front application the text stays as it is.
    EXPECT_TRUE(mMenuBar.CopyMenuItemWithTitle(QStringLiteral("APPLICATION Settings")).IsEmpty());
}

// A tree whose menus hold themselves and whose parents go round: every walk ends.
class CyclicAccessibility : public Platform::Accessibility
{
public:
    QString Name() const override { return QStringLiteral("cyclic"); }
    QVariant CopyAttributeValue(const AccessibleElement& element, const QString& attribute) override
    {
        const AccessibleElement bar{QStringLiteral(":c"), QStringLiteral("/bar")};
        const AccessibleElement item{QStringLiteral(":c"), QStringLiteral("/item")};
        const AccessibleElement menu{QStringLiteral(":c"), QStringLiteral("/menu")};
        if (attribute == QLatin1String("AXChildren"))
            return QVariantList{QVariant::fromValue(element == bar ? item : element == item ? menu : item)};
        if (attribute == QLatin1String("AXParent"))
            return QVariant::fromValue(element == item ? menu : item);
        if (attribute == QLatin1String("AXTitle"))
            return QStringLiteral("Loop");
        if (attribute == QLatin1String("AXRole"))
            return element == item ? QStringLiteral("AXMenuItem") : QStringLiteral("AXMenu");
        return {};
    }
};

TEST(MenuBarSearchCycles, WalksOverACyclicTreeEnd)
{
    Platform::Accessibility::Install(std::make_shared<CyclicAccessibility>());
    const XAXMenuBar bar(AccessibleElement{QStringLiteral(":c"), QStringLiteral("/bar")});
    const auto paths = bar.FindAllMenuPaths();
    EXPECT_FALSE(paths) << "no item below the loop is a leaf";
    EXPECT_TRUE(bar.CopyMenuItemWithTitle(QStringLiteral("Loop")).IsEmpty());
    EXPECT_FALSE(
        XAXMenuItemElement(AccessibleElement{QStringLiteral(":c"), QStringLiteral("/item")}).CopyPath());
    // A path goes only as deep as it is long.
    EXPECT_EQ(bar.CopyMenuItemWithPath(QStringList(40, QStringLiteral("Loop"))),
              (AccessibleElement{QStringLiteral(":c"), QStringLiteral("/item")}));
    Platform::Accessibility::Install(nullptr);
}

} // namespace
