// The status menu's sections as rows: the macro section in its three arrangements, the paste
// submenu and the merge that keeps the cancel submenu's rows in place.
#include <gtest/gtest.h>

#include "StatusItem/StatusMenuSections.h"

using namespace StatusMenuSections;

namespace
{

// One line per row: "-" a separator, "[Group]" a header, "Group>" a submenu (its children
// follow indented), otherwise the title with the tag, ">" per indent level and "E" for edit.
QStringList Describe(const std::vector<Row>& rows, const QString& indent = QString())
{
    QStringList lines;
    for (const Row& row : rows)
    {
        switch (row.kind)
        {
        case Row::kSeparator:
            lines << indent + QStringLiteral("-");
            break;
        case Row::kGroupHeader:
            lines << indent + QStringLiteral("[%1]").arg(row.title);
            break;
        case Row::kGroupSubmenu:
            lines << indent + row.title + QStringLiteral(">");
            lines << Describe(row.children, indent + QStringLiteral("  "));
            break;
        case Row::kItem:
            lines << indent + QString(row.indent, QLatin1Char('>')) + row.title +
                         QStringLiteral("#%1").arg(row.tag) + (row.enabled ? QString() : QStringLiteral("(off)"));
            break;
        }
    }
    return lines;
}

std::vector<Macro> TwoGroups()
{
    return {
        {QStringLiteral("Beta"), QStringLiteral("02)Work"), 7, {}, false},
        {QStringLiteral("Alpha"), QStringLiteral("02)Work"), 9, {}, false},
        {QStringLiteral("Zed"), QStringLiteral("01)Home"), 3, {}, false},
        {QStringLiteral("01)-"), QStringLiteral("01)Home"), 4, {}, false},
        {QStringLiteral("-"), QStringLiteral("01)Home"), 5, {}, false},
    };
}

struct MacroCase
{
    const char* label;
    std::optional<QString> displayName;
    bool edit;
    QStringList expect;
};

TEST(StatusMenuMacroSection, ArrangesMacrosPerDisplayType)
{
    // Sorted by group then full name: "-" before "01)-" before "Zed".
    const MacroCase cases[] = {
        {"by group (absent)", std::nullopt, false,
         {"[Home]", ">-#0", "-", ">Zed#2", "[Work]", ">Alpha#3", ">Beta#4"}},
        {"unknown name is by group", QStringLiteral("Flat"), false,
         {"[Home]", ">-#0", "-", ">Zed#2", "[Work]", ">Alpha#3", ">Beta#4"}},
        {"hierarchical", QStringLiteral("Hierarchical"), false,
         {"Home>", "  -#0", "  -", "  Zed#2", "Work>", "  Alpha#3", "  Beta#4"}},
        {"alphabetical", QStringLiteral("Alphabetical"), false, {"-#0", "-", "Alpha#2", "Beta#3", "Zed#4"}},
        {"edit mode keeps separators and shows full names", QStringLiteral("ByGroup"), true,
         {"[Home]", ">Edit: -#0", "-", ">Edit: Zed#2", "[Work]", ">Edit: Alpha#3", ">Edit: Beta#4"}},
    };
    for (const MacroCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        std::vector<Macro> macros = TwoGroups();
        const int32_t type = DisplayTypeFromName(c.displayName);
        Sort(macros, type);
        EXPECT_EQ(Describe(MacroRows(macros, type, c.edit, QStringLiteral("None"))), c.expect);
    }
}

TEST(StatusMenuMacroSection, EqualNamesFollowSerialNumbersAndEditShowsThePrefix)
{
    std::vector<Macro> macros = {
        {QStringLiteral("03)Same"), QStringLiteral("G"), 12, {}, false},
        {QStringLiteral("03)Same"), QStringLiteral("G"), 2, {}, false},
        {QStringLiteral("03)Same"), QStringLiteral("G"), 8, {}, false},
    };
    Sort(macros, kAlphabetical);
    EXPECT_EQ(macros[0].serialNumber, 2u);
    EXPECT_EQ(macros[1].serialNumber, 8u);
    EXPECT_EQ(macros[2].serialNumber, 12u);
    EXPECT_EQ(Describe(MacroRows(macros, kAlphabetical, true, {})),
              QStringList({"Edit: 03)Same#0", "Edit: 03)Same#1", "Edit: 03)Same#2"}));
}

TEST(StatusMenuMacroSection, NoMacrosGiveTheDisabledEmptyItem)
{
    EXPECT_EQ(Describe(MacroRows({}, kByGroup, false, QStringLiteral("No Macros"))),
              QStringList({"No Macros#-1(off)"}));
}

TEST(StatusMenuMacroSection, AmpersandsAreNeverMnemonics)
{
    EXPECT_EQ(LiteralTitle(QStringLiteral("Save & &Quit")), QStringLiteral("Save && &&Quit"));
}

Clipboard Text(const QString& text, const QString& md5, bool concealed = false, bool transient = false)
{
    return {text, transient, concealed, md5};
}

struct PasteCase
{
    const char* label;
    std::vector<Clipboard> history;
    int limit;
    int64_t count;
    QStringList expect;
};

TEST(StatusMenuPasteSection, ListsPastClipboardsOnceWithTheirOtherForms)
{
    const QString bullets6 = QString(6, QChar(0x25CF));
    const PasteCase cases[] = {
        {"history disabled", {Text("a", "1")}, 0, 30, {"Clipboard History Disabled#-1(off)"}},
        {"count 0: switcher only, no separator", {Text("a", "1")}, 100, 0, {"Switcher#-1"}},
        {"duplicate summaries once, transient and empty skipped",
         {Text("same", "1"), Text("same", "2"), Text("gone", "3", false, true), Text("", "4"), Text("other", "5")},
         100,
         30,
         {"same#1", "other#1", "-", "Switcher#-1"}},
        {"concealed keeps two characters", {Text("secret12", "1", true)}, 100, 30,
         {"se" + bullets6 + "#1", "-", "Switcher#-1"}},
        {"leading blanks become an ellipsis", {Text("  x", "1")}, 100, 30, {"…x#1", "-", "Switcher#-1"}},
        {"count bounds the list", {Text("a", "1"), Text("b", "2"), Text("c", "3")}, 100, 2,
         {"a#1", "b#1", "-", "Switcher#-1"}},
        {"negative count lists none", {Text("a", "1")}, 100, -5, {"Switcher#-1"}},
    };
    for (const PasteCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Describe(PasteRows(c.history, c.limit, c.count, QStringLiteral("Switcher"))), c.expect);
    }
}

TEST(StatusMenuPasteSection, EachClipboardCarriesThePlainAndSetOnlyForms)
{
    const std::vector<Row> rows = PasteRows({Text("hello", "abc")}, 10, 30, QStringLiteral("S"));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(Describe(rows[0].children), QStringList({"Paste Plain “hello”#3", "Set Clipboard to “hello”#0",
                                                       "Set Clipboard to Plain “hello”#2"}));
    for (const Row& row : rows[0].children)
        EXPECT_EQ(row.represented, QStringLiteral("abc"));
    EXPECT_EQ(rows[0].represented, QStringLiteral("abc"));
}

TEST(StatusMenuPasteSection, LongTextIsSummarised)
{
    const QString title = PasteTitle(Text(QString(200, QLatin1Char('x')), "1"));
    EXPECT_LE(title.size(), kPasteSummaryCharacters + 1);
    EXPECT_TRUE(title.startsWith(QLatin1String("xxxx")));
}

struct MergeCase
{
    const char* label;
    std::vector<int> current;
    std::vector<int> wanted;
    QStringList operations;
};

TEST(StatusMenuCancelMerge, KeepsRowsOfMacrosThatStillRun)
{
    const MergeCase cases[] = {
        {"a macro ends: only its row goes", {1, 2, 3}, {1, 3}, {"remove 1"}},
        {"one starts in the middle", {1, 3}, {1, 2, 3}, {"insert 1"}},
        {"from nothing", {}, {4, 5}, {"insert 0", "insert 1"}},
        {"all end", {4, 5}, {}, {"remove 0", "remove 0"}},
        {"unchanged", {1, 2}, {1, 2}, {}},
        {"replaced at the end", {1, 2}, {1, 3}, {"remove 1", "insert 1"}},
    };
    for (const MergeCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        std::vector<int> current = c.current;
        QStringList operations;
        MergeSorted<int>(
            current, c.wanted, [](int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); },
            [&](size_t index) { operations << QStringLiteral("remove %1").arg(index); },
            [&](size_t index, size_t) { operations << QStringLiteral("insert %1").arg(index); });
        EXPECT_EQ(operations, c.operations);
        EXPECT_EQ(current, c.wanted);
    }
}

} // namespace

TEST(StatusMenuWarnings, TheSecureInputTitleNamesItsHolderWhenKnown)
{
    const struct
    {
        const char* label;
        QString format;
        std::optional<QString> who;
        QString expect;
    } cases[] = {
        {"holder named", QStringLiteral("Secure Input Is On (by %@)"), QStringLiteral("Terminal"),
         QStringLiteral("Secure Input Is On (by Terminal)")},
        {"holder unknown", QStringLiteral("Secure Input Is On (by %@)"), std::nullopt,
         QStringLiteral("Secure Input Is On…")},
        {"empty name is unknown", QStringLiteral("Secure Input Is On (by %@)"), QString(),
         QStringLiteral("Secure Input Is On…")},
        {"cut at the first bracket", QStringLiteral("On (a) (by %@)"), std::nullopt, QStringLiteral("On…")},
        {"no bracket to cut", QStringLiteral("Secure Input %@"), std::nullopt, QStringLiteral("Secure Input %@")},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(SecureInputTitle(c.format, c.who), c.expect);
    }
}
