// Select Menu by Name's window: what each menu path shows, that every title of a path is
// searched, when an empty search lists the paths, and what a commit hands back.
#include "ByNameWindowTestSupport.h"

#include "Views/SelectMenuByName.h"

using namespace ByNameWindowTesting;

namespace SelectMenuByNameTests
{
const QList<QStringList> kPaths = {
    {"File", "Export", "PDF"},
    {"File", "Print", "PDF"},
    {"File", "Open…"},
    {"Edit", "Copy"},
};

class SelectMenuByNameTest : public ByNameWindowTest
{
protected:
    std::unique_ptr<HSelectMenuByNameController> Open(const QList<QStringList>& paths, bool fullPath,
                                                      SelectMenuByName** shown,
                                                      ByNameWidth::Type width = ByNameWidth::kNormal)
    {
        *shown = Shown(SelectMenuByName::newSelectMenuByName(paths, QString(), width, true, fullPath,
                                                             QStringLiteral("menu-prompt")));
        return *shown ? (*shown)->NewHandle() : nullptr;
    }
};

TEST_F(SelectMenuByNameTest, APathShowsWholeOrAsItsItemAndItemsOfTheSameTitleStaySeparate)
{
    struct Case
    {
        bool fullPath;
        QStringList shown;
    } cases[] = {
        {true, {"File➤Export➤PDF", "File➤Print➤PDF"}},
        {false, {"PDF", "PDF"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fullPath ? "full path" : "item alone");
        SelectMenuByName* window = nullptr;
        auto handle = Open(kPaths, c.fullPath, &window);
        ASSERT_TRUE(window);
        Type(window, QStringLiteral("pdf"));
        Settle();
        EXPECT_EQ(Names(window->matchingEntries()), c.shown);
        // The second of two alike-looking items is still its own path.
        Key(window, Qt::Key_Down);
        Key(window, Qt::Key_Return);
        ASSERT_TRUE(WaitComplete(handle));
        ASSERT_TRUE(handle->Good());
        EXPECT_EQ(handle->AnswerMenuPath(), (QStringList{"File", "Print", "PDF"}));
        EXPECT_EQ(handle->AnswerText(), QStringLiteral("pdf"));
    }
}

TEST_F(SelectMenuByNameTest, WordsOfTheMenusAndOfTheItemFindItTogether)
{
    SelectMenuByName* window = nullptr;
    auto handle = Open(kPaths, false, &window);
    ASSERT_TRUE(window);
    Type(window, QStringLiteral("export pdf"));
    Settle();
    ASSERT_EQ(window->matchingEntries().size(), 1u);
    Key(window, Qt::Key_Return);
    ASSERT_TRUE(WaitComplete(handle));
    EXPECT_EQ(handle->AnswerMenuPath(), (QStringList{"File", "Export", "PDF"}));
}

TEST_F(SelectMenuByNameTest, AnEmptySearchListsThePathsOnlyBelow550)
{
    for (int count : {549, 550})
    {
        SCOPED_TRACE(count);
        QList<QStringList> paths;
        for (int i = 0; i < count; ++i)
            paths << QStringList{QStringLiteral("Menu"), QStringLiteral("Item %1").arg(i)};
        SelectMenuByName* window = nullptr;
        auto handle = Open(paths, true, &window);
        ASSERT_TRUE(window);
        Settle();
        EXPECT_EQ(window->matchingEntries().size(), count < 550 ? size_t(count) : 0u);
        Key(window, Qt::Key_Escape);
        ASSERT_TRUE(WaitComplete(handle));
        EXPECT_FALSE(handle->Good());
    }
}

TEST_F(SelectMenuByNameTest, TheListColumnTakesTheWindowsWidthOfItsKind)
{
    struct Case
    {
        ByNameWidth::Type kind;
        float width;
    } cases[] = {{ByNameWidth::kNarrow, 300}, {ByNameWidth::kNormal, 500}, {ByNameWidth::kWide, 750}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.width);
        SelectMenuByName* window = nullptr;
        auto handle = Open(kPaths, true, &window, c.kind);
        ASSERT_TRUE(window);
        EXPECT_EQ(window->windowWidth(), c.width);
        EXPECT_EQ(window->columnWidth(), c.width);
        EXPECT_EQ(window->window()->frame().width(), c.width);
        handle->ActionDestroyed();
        ASSERT_TRUE(WaitComplete(handle));
        EXPECT_FALSE(handle->Good());
    }
}

} // namespace SelectMenuByNameTests
