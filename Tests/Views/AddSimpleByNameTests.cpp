// The pick-by-name window from its layout, through a subclass with a table of entries: when the
// search field searches (on the test clock), what it shows beside the typed text, what the
// keys do, how matches are ordered and which are selected, how the window grows and shrinks,
// and how it ends. Keys are typed into the field as a user types them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "HIFramework/QVWindow.h"
#include "LogTestSupport.h"
#include "MFramework/ScreenInfo.h"
#include "Platform/Clock.h"
#include "Platform/Desktop.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "TestSupport.h"
#include "UITestSupport.h"
#include "Utility/Colors/NamedColors.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Text/StringSearcher.h"
#include "Views/AddSimpleByName.h"
#include "Views/SpotlightLikeDisplayWindow.h"
#include "Views/SpotlightLikeWindow.h"
#include "Views/TriggerByNameController.h"
#include <QFontMetricsF>
#include <QWindow>
#include <cmath>
#include <map>

using TestSupport::RunMainLoopUntil;

namespace AddSimpleByNameTesting
{
class Entry : public AddSimpleByNameEntryProtocol
{
public:
    explicit Entry(QString name, std::optional<QString> trigger = std::nullopt)
        : mName(std::move(name)), mTrigger(std::move(trigger))
    {
    }
    bool matches(const StringSearcher& searcher) const override
    {
        StringSearchee searchee;
        searchee.Add(mName);
        searchee.AddName(mName);
        return searcher.Matches(searchee);
    }
    QString byNameText() const override { return mName; }
    QString byNameInfo() const override { return QStringLiteral("About ") + mName; }
    QString wikiURL() const override { return QString(); }
    std::optional<QString> triggerText() const override { return mTrigger; }

private:
    QString mName;
    std::optional<QString> mTrigger;
};

struct Options
{
    bool multiple = false;
    bool showAll = false;
    bool sort = true;
    QString key = QStringLiteral("TestByName");
};

class TestByName : public AddSimpleByName
{
public:
    TestByName(AddSimpleByNameEntries entries, Options options)
        : mEntries(std::move(entries)), mOptions(options)
    {
    }

    AddSimpleByNameEntries getAllEntries() override { return mEntries; }
    QStringList getOrderedMapping(const QString& search) override { return learned.value(search); }
    void addOrderedMapping(const QString& search, const QString& text) override
    {
        record->learned << search + QStringLiteral("→") + text;
    }
    std::optional<QString> emptyLabelStringValue() override { return QStringLiteral("Type a name"); }
    bool allowMultiple() override { return mOptions.multiple; }
    bool sort() override { return mOptions.sort; }
    bool showAllForUselessSearch() override { return mOptions.showAll; }
    QString initialSearchSaveKey() override { return mOptions.key; }
    void commitWithEntries(const AddSimpleByNameEntries& entries, bool edit) override
    {
        QStringList names;
        for (const auto& entry : entries)
            names << entry->byNameText();
        record->commits.push_back({names, edit});
    }
    void spotlightLikeSearch(SpotlightLikeSearchController* sender, const QString& search) override
    {
        record->searches << search;
        AddSimpleByName::spotlightLikeSearch(sender, search);
    }
    void windowWillClose() override
    {
        record->closed = true;
        AddSimpleByName::windowWillClose();
    }

    // What the window did; it outlives the controller, which is freed once its window closed.
    struct Record
    {
        QStringList searches;
        QStringList learned;
        std::vector<std::pair<QStringList, bool>> commits;
        bool closed = false;
    };
    QHash<QString, QStringList> learned;
    std::shared_ptr<Record> record = std::make_shared<Record>();

private:
    AddSimpleByNameEntries mEntries;
    Options mOptions;
};

AddSimpleByNameEntries Entries(const QStringList& names)
{
    AddSimpleByNameEntries entries;
    for (const QString& name : names)
        entries.push_back(std::make_shared<Entry>(name));
    return entries;
}

const QStringList kNames = {"Alpha", "Beta", "Gamma", "Foo Bar", "Format Basics", "Bar fool", "Delta"};

QStringList Names(const AddSimpleByNameEntries& entries)
{
    QStringList names;
    for (const auto& entry : entries)
        names << entry->byNameText();
    return names;
}

class AddSimpleByNameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mDesktop = std::make_shared<Platform::SimulatedDesktop>();
        Platform::XDesktop::Install(mDesktop);
        AddSimpleByName::InitialStrings().clear();
        SpotlightLikeSearchController::SetBeepHook([this] { ++beeps; });
    }
    void TearDown() override
    {
        for (const QPointer<TestByName>& window : mWindows)
            if (window)
            {
                window->Abandon();
                RunMainLoopUntil([&] { return window.isNull(); }, 5);
            }
        SpotlightLikeSearchController::SetBeepHook(nullptr);
        Platform::XDesktop::Install(nullptr);
    }

    TestByName* Open(const QStringList& names, const QString& initial = QString(), Options options = {})
    {
        return Open(Entries(names), initial, options);
    }
    TestByName* Open(AddSimpleByNameEntries entries, const QString& initial = QString(), Options options = {})
    {
        auto* window = new TestByName(std::move(entries), options);
        mWindows.push_back(window);
        if (!window->SetupWithName(QStringLiteral("Pick"), initial))
        {
            ADD_FAILURE() << "the window could not be set up";
            return window;
        }
        // Key for the window list, and active for Qt, which then gives the field the keys.
        EXPECT_TRUE(RunMainLoopUntil(
            [window]
            { return window->window()->isKeyWindow() && QApplication::activeWindow() == window->window(); },
            5));
        return window;
    }

    static QPlainTextEdit* Field(TestByName* window) { return window->searchField()->textEdit(); }
    static void Type(TestByName* window, const QString& text) { QTest::keyClicks(Field(window), text); }
    static void Key(TestByName* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(Field(window), key, modifiers);
    }
    static void Advance(double seconds)
    {
        static_cast<Platform::TestClock&>(Platform::Clock::Get()).Advance(seconds);
    }
    // Past the search delay.
    static void Settle() { Advance(0.31); }
    static bool WaitClosed(const std::shared_ptr<TestByName::Record>& record)
    {
        return RunMainLoopUntil([record] { return record->closed; }, 5);
    }
    static QStringList Selected(TestByName* window) { return Names(window->selectedEntries()); }
    static double Height(TestByName* window) { return window->window()->frame().height(); }

    std::shared_ptr<Platform::SimulatedDesktop> mDesktop;
    std::vector<QPointer<TestByName>> mWindows;
    int beeps = 0;
};

TEST_F(AddSimpleByNameTest, TypingSearchesOnceAfterTheLastKeyAndReturnSearchesAtOnce)
{
    TestByName* window = Open(kNames);
    const auto record = window->record;
    Type(window, QStringLiteral("al"));
    Advance(0.2);
    Type(window, QStringLiteral("p"));
    Advance(0.29);
    EXPECT_TRUE(record->searches.isEmpty()) << "searched before typing paused";
    Advance(0.02);
    EXPECT_EQ(record->searches, QStringList{"alp"});
    // The timer the search restarted finds the text unchanged.
    Advance(1);
    EXPECT_EQ(record->searches, QStringList{"alp"});

    Type(window, QStringLiteral("h"));
    Key(window, Qt::Key_Return);
    EXPECT_EQ(record->searches, (QStringList{"alp", "alph"}));
    ASSERT_TRUE(RunMainLoopUntil([record] { return !record->commits.empty(); }, 5));
    EXPECT_EQ(record->commits.front().first, QStringList{"Alpha"});
    EXPECT_FALSE(record->commits.front().second);
    EXPECT_EQ(record->learned, QStringList{"alph→Alpha"});
    EXPECT_TRUE(WaitClosed(record));
}

TEST_F(AddSimpleByNameTest, ReturnWithoutAMatchAndTabBeepAndLeaveTheWindowOpen)
{
    TestByName* window = Open(kNames);
    Type(window, QStringLiteral("zzz"));
    Settle();
    EXPECT_TRUE(window->noResults());
    EXPECT_EQ(Height(window), AddSimpleByName::kCollapsedHeight);
    EXPECT_EQ(window->spotlightLikeSearchDisplayMatch(window->spotlightLikeSearchController()),
              std::optional<QString>(QStringLiteral("No Results")));
    Key(window, Qt::Key_Return);
    EXPECT_EQ(beeps, 1);
    Key(window, Qt::Key_Tab);
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(window->searchValue(), QStringLiteral("zzz"));
    // A later key is handled as usual: nothing was pending behind the beeps.
    Key(window, Qt::Key_Backspace);
    EXPECT_EQ(window->searchValue(), QStringLiteral("zz"));
    EXPECT_TRUE(window->record->commits.empty());
    EXPECT_FALSE(window->isClosing());
}

TEST_F(AddSimpleByNameTest, EscapeClearsTheTextThenClosesWithoutACommit)
{
    TestByName* window = Open(kNames);
    Type(window, QStringLiteral("al"));
    Settle();
    EXPECT_EQ(Height(window), AddSimpleByName::ExpandedHeight());
    Key(window, Qt::Key_Escape);
    EXPECT_EQ(window->searchValue(), QString());
    EXPECT_EQ(Height(window), AddSimpleByName::kCollapsedHeight);
    EXPECT_FALSE(window->searchField()->isHidden());
    EXPECT_FALSE(window->emptyLabel()->isHidden());
    EXPECT_FALSE(window->isClosing());
    const auto record = window->record;
    Key(window, Qt::Key_Escape);
    EXPECT_TRUE(WaitClosed(record));
    EXPECT_TRUE(record->commits.empty());
}

TEST_F(AddSimpleByNameTest, ChangingOnlyTheCaseSearchesNoMore)
{
    TestByName* window = Open(kNames);
    Type(window, QStringLiteral("alp"));
    Settle();
    Field(window)->selectAll();
    Type(window, QStringLiteral("ALP"));
    Settle();
    EXPECT_EQ(window->record->searches, QStringList{"alp"});
    Type(window, QStringLiteral("h"));
    Settle();
    EXPECT_EQ(window->record->searches, (QStringList{"alp", "ALPh"}));
}

// The room right of the typed text decides what the field shows of the match: an inline
// completion needs more than 20 points (with 3 of slack), an answer more than 50.
TEST_F(AddSimpleByNameTest, TheMatchShowsOnlyWhereThereIsRoomForIt)
{
    struct Case
    {
        const char* name;
        QString typed;
        double room; // the field's width beyond ceil(typed width)
        bool inlineShown;
        bool answerShown;
    } cases[] = {
        {"a prefix with 18 points", "al", 18, true, false},
        {"a prefix with 17 points", "al", 17, false, false},
        {"another match with 51 points", "pha", 51, false, true},
        {"another match with 50 points", "pha", 50, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestByName* window = Open(kNames);
        Type(window, c.typed);
        Settle();
        ASSERT_EQ(Selected(window), QStringList{"Alpha"});
        const double typed = std::ceil(QFontMetricsF(Field(window)->font()).horizontalAdvance(c.typed));
        const QRectF field = window->searchField()->frame();
        window->searchField()->setFrame(QRectF(field.x(), field.y(), typed + c.room, field.height()));
        window->spotlightLikeSearchController()->setDisplay();
        EXPECT_EQ(!window->matchingAnswerLabel()->isHidden(), c.inlineShown);
        EXPECT_EQ(!window->answerLabel()->isHidden(), c.answerShown);
        if (c.inlineShown)
        {
            EXPECT_EQ(window->matchingAnswerLabel()->stringValue(), c.typed + QStringLiteral("pha"));
        }
        if (c.answerShown)
        {
            EXPECT_EQ(window->answerLabel()->stringValue(), QStringLiteral(" \u2013 Alpha"));
            EXPECT_EQ(window->answerLabel()->frame().width(), c.room);
        }
        window->Abandon();
    }
}

TEST_F(AddSimpleByNameTest, OptionReturnEditsAndCommandReturnCommitsOnlyWhereTheWindowAsks)
{
    struct Case
    {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        bool removeCommandReturn;
        std::optional<bool> committedWithEdit; // none: no commit
    } cases[] = {
        {"Option-Return", Qt::AltModifier, false, true},
        {"Command-Return in a plain window", Qt::ControlModifier, false, std::nullopt},
        {"Command-Return where the window removes Command", Qt::ControlModifier, true, false},
        {"Return", Qt::NoModifier, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestByName* window = Open(kNames);
        const auto record = window->record;
        static_cast<SpotlightLikeWindow*>(window->window())
            ->setRemoveCommandReturnModifier(c.removeCommandReturn);
        Type(window, QStringLiteral("be"));
        Key(window, Qt::Key_Return, c.modifiers);
        if (!c.committedWithEdit)
        {
            // Whatever the key did, it is over once a plain Escape's cancel has come through.
            Key(window, Qt::Key_Escape);
            Key(window, Qt::Key_Escape);
            ASSERT_TRUE(WaitClosed(record));
            EXPECT_TRUE(record->commits.empty());
            EXPECT_EQ(beeps, 0);
            continue;
        }
        ASSERT_TRUE(RunMainLoopUntil([record] { return !record->commits.empty(); }, 5));
        EXPECT_EQ(record->commits.front().first, QStringList{"Beta"});
        EXPECT_EQ(record->commits.front().second, *c.committedWithEdit);
        EXPECT_TRUE(WaitClosed(record));
    }
}

TEST_F(AddSimpleByNameTest, TheWindowIsBorderlessWhateverStyleIsAsked)
{
    SpotlightLikeWindow titled(QRectF(100, 100, 300, 200), Qt::Window | Qt::WindowTitleHint |
                                                               Qt::WindowCloseButtonHint |
                                                               Qt::WindowMinMaxButtonsHint);
    const Qt::WindowFlags flags = titled.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(flags.testFlag(Qt::NoDropShadowWindowHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(titled.canBecomeKeyWindow());
    EXPECT_FALSE(titled.canBecomeMainWindow());
    EXPECT_EQ(titled.frame(), QRectF(100, 100, 300, 200));

    SpotlightLikeDisplayWindow display(QRectF(100, 100, 300, 200), Qt::Window | Qt::WindowTitleHint);
    EXPECT_TRUE(display.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(display.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_FALSE(display.canBecomeKeyWindow());
}

TEST_F(AddSimpleByNameTest, AnInitialSearchThatMatchesShowsTheListWithTheBestEntrySelected)
{
    TestByName* window = Open(kNames, QStringLiteral("de"));
    EXPECT_EQ(window->record->searches, QStringList{"de"});
    EXPECT_EQ(Height(window), AddSimpleByName::ExpandedHeight());
    EXPECT_EQ(Selected(window), QStringList{"Delta"});
    EXPECT_EQ(window->titleDisplay()->stringValue(), QStringLiteral("Delta"));
    EXPECT_EQ(window->titleInfo()->stringValue(), QStringLiteral("About Delta"));
    // The whole initial text is selected: the first key replaces it.
    Type(window, QStringLiteral("g"));
    EXPECT_EQ(window->searchValue(), QStringLiteral("g"));
}

TEST_F(AddSimpleByNameTest, TheWindowOpensCollapsedOnTheScreenUnderThePointer)
{
    mDesktop->SetScreens({Platform::DesktopScreen(QRectF(0, 0, 1920, 1080), true),
                          Platform::DesktopScreen(QRectF(1920, 0, 1280, 1024), false)});
    mDesktop->SetMouseLocation(QPointF(2500, 500));
    TestByName* window = Open(kNames);
    // The second screen is 1280 × 1024 at (1920, 56) bottom-up; the expanded window (420 high)
    // would be centred 67 % up it.
    EXPECT_EQ(window->window()->frame(), QRectF(2208, 899, 704, 53));
    Type(window, QStringLiteral("a"));
    Settle();
    EXPECT_EQ(window->window()->frame(), QRectF(2208, 899 + 53 - 420, 704, 420));
}

TEST_F(AddSimpleByNameTest, MatchesAreOrderedByLearnedUseThenByName)
{
    struct Case
    {
        const char* name;
        QString typed;
        QHash<QString, QStringList> learned;
        bool sort;
        QStringList matches;
        QStringList selected;
    } cases[] = {
        {"by name, the first prefix match selected",
         "fo",
         {},
         true,
         {"Bar fool", "Foo Bar", "Format Basics"},
         {"Foo Bar"}},
        {"the learned entry first and selected over a prefix match",
         "fo",
         {{"fo", {"Format Basics"}}},
         true,
         {"Format Basics", "Bar fool", "Foo Bar"},
         {"Format Basics"}},
        {"several learned entries by rank",
         "a",
         {{"a", {"Gamma", "Delta"}}},
         true,
         {"Gamma", "Delta", "Alpha", "Bar fool", "Beta", "Foo Bar", "Format Basics"},
         {"Gamma"}},
        {"unsorted: the entries' own order and no learned list",
         "a",
         {{"a", {"Gamma"}}},
         false,
         {"Alpha", "Beta", "Gamma", "Foo Bar", "Format Basics", "Bar fool", "Delta"},
         {"Alpha"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Options options;
        options.sort = c.sort;
        TestByName* window = Open(kNames, QString(), options);
        window->learned = c.learned;
        Type(window, c.typed);
        Settle();
        EXPECT_EQ(Names(window->matchingEntries()), c.matches);
        EXPECT_EQ(Selected(window), c.selected);
        window->Abandon();
    }
}

TEST_F(AddSimpleByNameTest, TypingOnKeepsTheSelectedEntryUnlessABetterOneTurnsUp)
{
    TestByName* window = Open(QStringList{"Alpha", "Alps", "Balpha"});
    Type(window, QStringLiteral("alp"));
    Settle();
    ASSERT_EQ(Selected(window), QStringList{"Alpha"});
    Key(window, Qt::Key_Down);
    ASSERT_EQ(Selected(window), QStringList{"Alps"});
    // The selection took the whole text: the next key starts again, so type past it.
    Field(window)->moveCursor(QTextCursor::End);
    Type(window, QStringLiteral("s"));
    Settle();
    EXPECT_EQ(Selected(window), QStringList{"Alps"});
    Field(window)->selectAll();
    Type(window, QStringLiteral("bal"));
    Settle();
    EXPECT_EQ(Selected(window), QStringList{"Balpha"});
}

TEST_F(AddSimpleByNameTest, AFieldTermKeepsTheSelectionWithoutPrefixOrPatternSteps)
{
    TestByName* window = Open(QStringList{"Beta", "name:eagle", "Zed"});
    Type(window, QStringLiteral("bet"));
    Settle();
    ASSERT_EQ(Selected(window), QStringList{"Beta"});
    ASSERT_TRUE(StringSearcher(QStringLiteral("name:e")).HasSpecial());
    Field(window)->selectAll();
    Type(window, QStringLiteral("name:e"));
    Settle();
    EXPECT_EQ(Names(window->matchingEntries()), (QStringList{"Beta", "name:eagle", "Zed"}));
    // Without the field term, the entry whose name begins with the text would be chosen.
    EXPECT_EQ(Selected(window), QStringList{"Beta"});
}

TEST_F(AddSimpleByNameTest, TwoWordsSelectTheNamesWithTheFirstFollowedByTheSecond)
{
    struct Case
    {
        const char* name;
        bool multiple;
        QStringList selected;
    } cases[] = {
        {"one selected", false, {"Foo Bar"}},
        {"all selected where several may be", true, {"Foo Bar", "Format Basics"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Options options;
        options.multiple = c.multiple;
        TestByName* window = Open(kNames, QString(), options);
        Type(window, QStringLiteral("fo ba"));
        Settle();
        EXPECT_EQ(Names(window->matchingEntries()), (QStringList{"Bar fool", "Foo Bar", "Format Basics"}));
        EXPECT_EQ(Selected(window), c.selected);
        const std::optional<QString> shown =
            window->spotlightLikeSearchDisplayMatch(window->spotlightLikeSearchController());
        EXPECT_EQ(shown, c.multiple ? QStringLiteral("Multiple Results") : QStringLiteral("Foo Bar"));
        window->Abandon();
    }
}

TEST_F(AddSimpleByNameTest, OnlySpacesLeaveThePreviousMatchesUnlessTheWindowShowsAll)
{
    for (const bool showAll : {false, true})
    {
        SCOPED_TRACE(showAll ? "shows all" : "keeps the matches");
        Options options;
        options.showAll = showAll;
        TestByName* window = Open(kNames, QString(), options);
        Type(window, QStringLiteral("be"));
        Settle();
        ASSERT_EQ(Names(window->matchingEntries()), QStringList{"Beta"});
        Field(window)->selectAll();
        Type(window, QStringLiteral("  "));
        Settle();
        EXPECT_EQ(window->record->searches.last(), QStringLiteral("  "));
        EXPECT_EQ(Names(window->matchingEntries()).size(), showAll ? kNames.size() : 1);
        EXPECT_EQ(Height(window), AddSimpleByName::ExpandedHeight());
        window->Abandon();
    }
}

TEST_F(AddSimpleByNameTest, TheArrowsMoveTheSelectionAndStopAtTheEnds)
{
    Options multiple;
    multiple.multiple = true;
    struct Case
    {
        const char* name;
        bool multiple;
        std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
        QStringList selected;
    } cases[] = {
        {"down", false, {{Qt::Key_Down, Qt::NoModifier}}, {"Alps"}},
        {"up from the first row", false, {{Qt::Key_Up, Qt::NoModifier}}, {"Alpha"}},
        {"down past the last row",
         false,
         {{Qt::Key_Down, {}}, {Qt::Key_Down, {}}, {Qt::Key_Down, {}}},
         {"Alto"}},
        {"shift extends only where several may be", false, {{Qt::Key_Down, Qt::ShiftModifier}}, {"Alps"}},
        {"shift-down twice",
         true,
         {{Qt::Key_Down, Qt::ShiftModifier}, {Qt::Key_Down, Qt::ShiftModifier}},
         {"Alpha", "Alps", "Alto"}},
        {"up from the first of several collapses to it",
         true,
         {{Qt::Key_Down, Qt::ShiftModifier}, {Qt::Key_Down, Qt::ShiftModifier}, {Qt::Key_Up, {}}},
         {"Alpha"}},
        {"down from the last of several collapses to it",
         true,
         {{Qt::Key_Down, {}}, {Qt::Key_Down, {}}, {Qt::Key_Up, Qt::ShiftModifier}, {Qt::Key_Down, {}}},
         {"Alto"}},
        {"to the bottom", false, {{Qt::Key_Down, Qt::ControlModifier}}, {"Alto"}},
        {"to the top extending",
         true,
         {{Qt::Key_Down, {}}, {Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier}},
         {"Alpha", "Alps"}},
        {"to the bottom extending",
         true,
         {{Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier}},
         {"Alpha", "Alps", "Alto"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Options options;
        options.multiple = c.multiple;
        TestByName* window = Open(QStringList{"Alpha", "Alps", "Alto"}, QStringLiteral("al"), options);
        ASSERT_EQ(Selected(window), QStringList{"Alpha"});
        for (const auto& [key, modifiers] : c.keys)
            Key(window, key, modifiers);
        EXPECT_EQ(Selected(window), c.selected);
        EXPECT_EQ(Names(window->recordedSelectedEntries()), c.selected);
        window->Abandon();
    }
}

TEST_F(AddSimpleByNameTest, ARowOutsideTheMatchesAssertsAndChangesNothing)
{
    ScopedLogPreferences logging({});
    TestByName* window = Open(kNames, QStringLiteral("al"));
    const QStringList before = Selected(window);
    window->selectRow(99, false);
    window->selectRow(-1, false);
    window->selectRowToRow(1, 0, false, 0);
    EXPECT_EQ(Selected(window), before);
    EXPECT_TRUE(
        TestSupport::LogLines().join('\n').contains(QStringLiteral("row within the matching entries")));
    EXPECT_TRUE(
        TestSupport::LogLines().join('\n').contains(QStringLiteral("a range within the matching entries")));
}

TEST_F(AddSimpleByNameTest, ExpandingAndCollapsingKeepTheTopEdgeAndOnlyChangeWhatNeedsIt)
{
    TestByName* window = Open(kNames);
    QVWindow* shown = window->window();
    const double top = shown->frame().bottom();
    window->setFrameExpanded(false);
    EXPECT_EQ(Height(window), 53);
    window->setFrameExpanded(true);
    EXPECT_EQ(Height(window), AddSimpleByName::ExpandedHeight());
    EXPECT_EQ(shown->frame().bottom(), top);
    window->setFrameExpanded(true);
    EXPECT_EQ(Height(window), AddSimpleByName::ExpandedHeight());
    window->setFrameExpanded(false);
    EXPECT_EQ(Height(window), 53);
    EXPECT_EQ(shown->frame().bottom(), top);
    // Already taller than 63: expanding leaves it.
    shown->setFrame(QRectF(shown->frame().x(), shown->frame().y(), shown->frame().width(), 100));
    window->setFrameExpanded(true);
    EXPECT_EQ(Height(window), 100);
}

TEST_F(AddSimpleByNameTest, TheAutomaticWidthFollowsTheWidestNameWithinItsLimits)
{
    EXPECT_EQ(Open(QStringList{})->automaticWidth(), 200);
    EXPECT_EQ(Open(QStringList{"a"})->automaticWidth(), 200);
    EXPECT_EQ(Open(QStringList{"a", QString(400, QChar('W'))})->automaticWidth(), 900);
    const int middle = Open(QStringList{"a", QString(30, QChar('W'))})->automaticWidth();
    EXPECT_GT(middle, 200);
    EXPECT_LT(middle, 900);
}

TEST_F(AddSimpleByNameTest, ACommittedSearchIsOfferedAgainToTheNextWindowWithAnEmptyInitialSearch)
{
    TestByName* first = Open(kNames);
    const auto record = first->record;
    Type(first, QStringLiteral("gam"));
    Key(first, Qt::Key_Return);
    ASSERT_TRUE(WaitClosed(record));
    ASSERT_EQ(record->commits.size(), 1u);

    TestByName* again = Open(kNames);
    EXPECT_EQ(again->searchValue(), QStringLiteral("gam"));
    EXPECT_EQ(Selected(again), QStringList{"Gamma"});
    again->Abandon();

    TestByName* given = Open(kNames, QStringLiteral("be"));
    EXPECT_EQ(given->searchValue(), QStringLiteral("be"));
    given->Abandon();

    Options other;
    other.key = QStringLiteral("Another");
    EXPECT_EQ(Open(kNames, QString(), other)->searchValue(), QString());
}

TEST_F(AddSimpleByNameTest, LosingKeyStatusCancelsAlsoWithASearchPending)
{
    TestByName* window = Open(kNames);
    const auto record = window->record;
    Type(window, QStringLiteral("al"));
    ASSERT_TRUE(window->spotlightLikeSearchController()->completionPending());
    QVWindow elsewhere(QRectF(50, 50, 200, 100));
    ASSERT_TRUE(TestSupport::ActivateForTest(&elsewhere));
    ASSERT_TRUE(WaitClosed(record));
    Advance(1);
    EXPECT_TRUE(record->searches.isEmpty());
    EXPECT_TRUE(record->commits.empty());
}

TEST_F(AddSimpleByNameTest, RowsShowTheNameCutToOneLineAndTheTriggerTextOnlyWhereItFits)
{
    AddSimpleByNameEntries entries{
        std::make_shared<Entry>(QStringLiteral("Short one"), QStringLiteral("⌘K")),
        std::make_shared<Entry>(QStringLiteral("Some very long name that fills the row to its end ") +
                                    QString(20, QChar('W')),
                                QStringLiteral("⌘L")),
        std::make_shared<Entry>(QStringLiteral("Some lines\n") + QString(100000, QChar('x'))),
    };
    TestByName* window = Open(entries, QStringLiteral("o"));
    ASSERT_EQ(window->matchingEntries().size(), 3u);
    QVTableView* list = window->matchingAnswers();
    std::map<QString, AddSimpleByNameTableCellView*> cells;
    for (int row : list->realisedRows())
    {
        auto* cell = qobject_cast<AddSimpleByNameTableCellView*>(list->rowViewAtRow(row)->cell());
        ASSERT_NE(cell, nullptr);
        cells[cell->textField()->stringValue().left(10)] = cell;
    }
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells["Short one"]->triggerField()->stringValue(), QStringLiteral("⌘K"));
    EXPECT_FALSE(cells["Short one"]->triggerField()->isHidden());
    EXPECT_EQ(cells["Some very "]->triggerField()->stringValue(), QString());
    EXPECT_EQ(cells["Some lines"]->textField()->stringValue(), QStringLiteral("Some lines"));
    EXPECT_TRUE(cells["Some lines"]->triggerField()->isHidden());
    // Entries without icons give the name the icon's place.
    EXPECT_TRUE(cells["Short one"]->imageView()->isHidden());
    EXPECT_EQ(cells["Short one"]->textField()->frame().x(), cells["Short one"]->imageView()->frame().x());
}

TEST_F(AddSimpleByNameTest, TheListRealisesOnlyTheRowsNearWhatShows)
{
    QStringList names;
    for (int i = 0; i < 2000; ++i)
        names << QStringLiteral("Entry %1").arg(i, 4, 10, QChar('0'));
    TestByName* window = Open(names, QStringLiteral("entry"));
    ASSERT_EQ(window->matchingEntries().size(), 2000u);
    QVTableView* list = window->matchingAnswers();
    EXPECT_LT(list->realisedRows().size(), 30u);
    Key(window, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(Selected(window), QStringList{"Entry 1999"});
    const std::vector<int> rows = list->realisedRows();
    EXPECT_LT(rows.size(), 30u);
    EXPECT_TRUE(std::find(rows.begin(), rows.end(), 1999) != rows.end());
}

TEST_F(AddSimpleByNameTest, AQueryThatIsNoValidPatternYieldsNoPatternMatch)
{
    TestByName* window = Open(QStringList{"x a[b", "a[b"});
    Type(window, QStringLiteral("a[b"));
    Settle();
    EXPECT_EQ(Names(window->matchingEntries()), (QStringList{"a[b", "x a[b"}));
    EXPECT_EQ(Selected(window), QStringList{"a[b"});
    Field(window)->selectAll();
    Type(window, QStringLiteral("[b"));
    Settle();
    // Neither name begins with it and "[b" is no pattern: the first match stays chosen.
    EXPECT_EQ(Selected(window), QStringList{"a[b"});
}

TEST_F(AddSimpleByNameTest, TheBackgroundIsFilledAndFramedInItsNamedColours)
{
    TestByName* window = Open(kNames);
    QVWindow* shown = window->window();
    const QImage image = shown->grab().toImage();
    const QColor stroke = NamedColors::slBackgroundStroke().Resolve();
    const QColor fill = NamedColors::slBackground().Resolve();
    const int right = image.width() - 1;
    const int bottom = image.height() - 1;
    for (const QPoint& corner : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom),
                                 QPoint(right / 2, 0), QPoint(0, bottom / 2)})
        EXPECT_EQ(image.pixelColor(corner).rgb(), stroke.rgb()) << corner.x() << "," << corner.y();
    EXPECT_EQ(image.pixelColor(right - 4, 4).rgb(), fill.rgb());
    EXPECT_EQ(image.pixelColor(right - 1, 1).rgb(), fill.rgb());
}

TEST_F(AddSimpleByNameTest, AClickSelectsARowAndLeavesTheKeyboardInTheFieldAndADoubleClickCommits)
{
    TestByName* window = Open(QStringList{"Alpha", "Alps", "Alto"}, QStringLiteral("al"));
    const auto record = window->record;
    QVTableView* list = window->matchingAnswers();
    QVTableRowView* second = list->rowViewAtRow(1);
    ASSERT_NE(second, nullptr);
    QWindow* handle = window->window()->windowHandle();
    // Through the window system's path, as a pointer's clicks come.
    QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier,
                      second->mapTo(window->window(), QPoint(40, 10)));
    EXPECT_EQ(Selected(window), QStringList{"Alps"});
    EXPECT_EQ(QApplication::focusWidget(), Field(window));
    // The click took the whole text, so the next key starts a new search.
    EXPECT_EQ(Field(window)->textCursor().selectedText(), QStringLiteral("al"));
    EXPECT_EQ(window->titleDisplay()->stringValue(), QStringLiteral("Alps"));

    QVTableRowView* third = list->rowViewAtRow(2);
    ASSERT_NE(third, nullptr);
    QTest::mouseDClick(handle, Qt::LeftButton, Qt::AltModifier,
                       third->mapTo(window->window(), QPoint(40, 10)));
    ASSERT_TRUE(RunMainLoopUntil([record] { return !record->commits.empty(); }, 5));
    EXPECT_EQ(record->commits.front().first, QStringList{"Alto"});
    EXPECT_TRUE(record->commits.front().second) << "an Option double-click edits";
    EXPECT_TRUE(WaitClosed(record));
}

TEST_F(AddSimpleByNameTest, PageAndDocumentKeysScrollTheListAndKeepTheSelection)
{
    QStringList names;
    for (int i = 0; i < 100; ++i)
        names << QStringLiteral("Item %1").arg(i, 3, 10, QChar('0'));
    TestByName* window = Open(names, QStringLiteral("item"));
    QVScrollView* scroll = window->matchingAnswersScroll();
    const auto top = [&] { return scroll->documentVisibleRect().top(); };
    ASSERT_EQ(top(), 0);
    Key(window, Qt::Key_PageDown);
    EXPECT_GT(top(), 0);
    Key(window, Qt::Key_End);
    const double bottom = top();
    EXPECT_GT(bottom, 2000);
    Key(window, Qt::Key_PageUp);
    EXPECT_LT(top(), bottom);
    Key(window, Qt::Key_Home);
    EXPECT_EQ(top(), 0);
    EXPECT_EQ(Selected(window), QStringList{"Item 000"});
    EXPECT_EQ(window->searchValue(), QStringLiteral("item"));
}

TEST(TriggerByNameValue, TheTriggerValueIsTheTrimmedTextAfterTheFirstDoubleSlash)
{
    struct Case
    {
        QString typed;
        QString value;
    } cases[] = {
        {"say hel // 42", "42"},
        {"say hello", "say hello"},
        {"a //b // c", "b // c"},
        {"x //\n 7 \t", "7"},
        {"//", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TriggerByNameController::searchStringValueComponent(c.typed), c.value)
            << c.typed.toStdString();
}

} // namespace AddSimpleByNameTesting
