#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "Defines/QVVariables.h"
#include "FreshVariableStoreTest.h"
#include "LogTestSupport.h"
#include "Utility/Text/Completions.h"

using namespace Completions;

namespace
{
// Fixed lists, so the cases read the same on every machine.
class CompletionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPrevious = SetSources({
            [] { return QStringList{"Counter", "Counter 2", "My Var", "MyOther", "alpha"}; },
            [] {
                return QStringList{"%CurrentTime%", "%CurrentUser%", "%Calculate%1+2%", "%ClipboardText%",
                                   "%Variable%VarName%", "%Dictionary[Name,key]%"};
            },
            [] { return QStringList{"MYFUNC(x)", "ROUND|TRUNC(x)", "MAX(a, b)", "MYOTHER(a)"}; },
            [] { return QStringList{"x", "y", "width"}; },
            [] { return QStringList{"alpha", "Alpine", "beta"}; },
        });
    }
    void TearDown() override { SetSources(mPrevious); }

    Sources mPrevious;
};

std::string Show(const std::optional<QStringList>& list)
{
    return list ? ("{" + list->join("|") + "}").toStdString() : std::string("none");
}
} // namespace

TEST_F(CompletionsTest, KindNamesFromLayoutStrings)
{
    const struct
    {
        const char* text;
        FieldKind kind;
    } cases[] = {
        {"", kFieldKindUnset},           {"Unset", kFieldKindUnset},        {"none", kFieldKindNone},
        {"Calculation", kFieldKindCalculation}, {"token", kFieldKindToken}, {"TokenPath", kFieldKindTokenPath},
        {"TOKENPATH", kFieldKindTokenPath}, {"path", kFieldKindPath},     {"Variable", kFieldKindVariable},
        {"search", kFieldKindSearch},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StringToKind(QString::fromUtf8(c.text)), c.kind);
        if (c.kind != kFieldKindUnset)
        {
            EXPECT_EQ(StringToKind(KindToString(c.kind)), c.kind);
        }
    }
    EXPECT_EQ(KindToString(0), "");
    EXPECT_EQ(KindToString(8), "");
    EXPECT_EQ(KindToString(-1), "");
    EXPECT_EQ(KindToString(4), "TokenPath");

    ScopedLogPreferences log({});
    EXPECT_EQ(StringToKind("Xyz"), kFieldKindUnset);
    EXPECT_EQ(log.Lines().filter("Assertion Failed: false").size(), 1) << log.Lines().join('\n').toStdString();
}

TEST_F(CompletionsTest, TheWordToComplete)
{
    const struct
    {
        FieldKind kind;
        const char* text;
        QVRange proposed;
        QVRange expected;
    } cases[] = {
        {kFieldKindToken, "Hello %Cur", {7, 3}, {6, 4}},
        {kFieldKindToken, "%Variable%My", {10, 2}, {0, 12}},
        {kFieldKindToken, "%variable%my", {10, 2}, {0, 12}},
        {kFieldKindToken, "%Variable%Variable%", {19, 0}, {19, 0}},
        {kFieldKindToken, "plain word", {6, 4}, {6, 4}},
        {kFieldKindUnset, "%Calculate%MY", {11, 2}, {11, 2}},
        {kFieldKindToken, "%Calculate%my var", {14, 3}, {11, 6}},
        {kFieldKindToken, "%Calculate%my var", {17, 0}, {17, 0}},
        {kFieldKindCalculation, "1 + my var", {7, 3}, {4, 6}},
        {kFieldKindCalculation, "", {0, 0}, {0, 0}},
        {kFieldKindNone, "anything", {0, 8}, {kQVNotFound, 0}},
        {kFieldKindPath, "/Users/x/Doc", {9, 3}, {9, 3}},
        {kFieldKindPath, "/Users/x/", {9, 0}, {9, 0}},
        {kFieldKindPath, "~/%Var%/x", {8, 1}, {8, 1}},
        {kFieldKindPath, "no slash", {3, 5}, {3, 5}},
        {kFieldKindTokenPath, "/tmp/fo", {5, 2}, {5, 2}},
        {kFieldKindTokenPath, "/tmp/%Cur", {6, 3}, {5, 4}},
        {kFieldKindVariable, "Counter", {0, 7}, {0, 7}},
        {kFieldKindVariable, "My Var", {3, 3}, {0, 6}},
        {kFieldKindSearch, "⌘⇧S", {2, 1}, {0, 3}},
        {kFieldKindSearch, "a:b", {2, 1}, {1, 2}},
        {kFieldKindSearch, "⌘", {1, 0}, {1, 0}},
        {kFieldKindToken, "text", {kQVNotFound, 0}, {kQVNotFound, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " " << c.text);
        const QVRange range = RangeForCompletion(c.kind, QString::fromUtf8(c.text), c.proposed);
        EXPECT_EQ(range.location, c.expected.location);
        EXPECT_EQ(range.length, c.expected.length);
    }
}

TEST_F(CompletionsTest, TheListsByKind)
{
    const struct
    {
        FieldKind kind;
        const char* text;
        QVRange range;
        std::optional<QStringList> expected;
    } cases[] = {
        {kFieldKindToken, "Hello %Cur", {6, 4}, QStringList{"%CurrentTime%", "%CurrentUser%"}},
        {kFieldKindToken, "Hello %cur", {6, 4}, QStringList{"%CurrentTime%", "%CurrentUser%"}},
        {kFieldKindUnset, "%Cal", {0, 4}, QStringList{"%Calculate%1%"}},
        // The variable store's order, not sorted.
        {kFieldKindToken, "%Variable%My", {0, 12}, QStringList{"%Variable%My Var%", "%Variable%MyOther%"}},
        {kFieldKindToken, "%Variable%", {0, 10},
         QStringList{"%Variable%Counter%", "%Variable%Counter 2%", "%Variable%My Var%", "%Variable%MyOther%",
                     "%Variable%alpha%"}},
        // Functions: upper-case and case-sensitive, alternatives after "|" dropped.
        {kFieldKindToken, "%Calculate%MY", {11, 2}, QStringList{"MYFUNC(x)", "MYOTHER(a)"}},
        {kFieldKindCalculation, "RO", {0, 2}, QStringList{"ROUND(x)"}},
        // No function begins with "CO": the variables are asked instead, ignoring case.
        {kFieldKindCalculation, "CO", {0, 2}, QStringList{"Counter", "Counter 2"}},
        {kFieldKindToken, "%Calculate%my var", {11, 6}, QStringList{"My Var"}},
        {kFieldKindCalculation, "Counter.", {8, 0}, QStringList{"x", "y", "width"}},
        {kFieldKindCalculation, "Counter.w", {8, 1}, QStringList{"width"}},
        {kFieldKindCalculation, "zz", {0, 2}, std::nullopt},
        {kFieldKindCalculation, "1", {0, 1}, std::nullopt},
        {kFieldKindVariable, "Counter", {0, 7}, QStringList{"Counter 2"}},
        {kFieldKindVariable, "", {0, 0}, QStringList{"alpha", "Counter", "Counter 2", "My Var", "MyOther"}},
        {kFieldKindVariable, "  ", {0, 2}, QStringList{"alpha", "Counter", "Counter 2", "My Var", "MyOther"}},
        {kFieldKindVariable, "1abc", {0, 4}, std::nullopt},
        {kFieldKindSearch, "al", {0, 2}, QStringList{"alpha", "Alpine"}},
        {kFieldKindSearch, "", {0, 0}, QStringList{"alpha", "Alpine", "beta"}},
        {kFieldKindNone, "%Cur", {0, 4}, std::nullopt},
        {FieldKind(42), "%Cur", {0, 4}, std::nullopt},
        {kFieldKindToken, "plain", {0, 5}, std::nullopt},
        // A single completion equal to the word offers nothing.
        {kFieldKindToken, "%CurrentTime%", {0, 13}, std::nullopt},
        {kFieldKindSearch, "ALP", {0, 3}, QStringList{"alpha", "Alpine"}},
        // The term typed in full is not offered again.
        {kFieldKindSearch, "Alpine", {0, 6}, QStringList{}},
        {kFieldKindPath, "~/%Var%/x", {8, 1}, std::nullopt},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " " << c.text);
        EXPECT_EQ(Show(ForTextView(c.kind, QString::fromUtf8(c.text), c.range)), Show(c.expected));
    }
}

TEST_F(CompletionsTest, PathsListTheFolderWithoutHiddenEntries)
{
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const QDir dir(temporary.path());
    for (const char* folder : {"Documents", "Downloads", "Other", ".Dotfolder"})
        ASSERT_TRUE(dir.mkdir(folder));
    for (const char* file : {"docs.txt", "readme", ".Doc"})
    {
        QFile f(dir.filePath(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QFile deeper(dir.filePath("Documents/doc inside"));
    ASSERT_TRUE(deeper.open(QIODevice::WriteOnly));

    const QString base = temporary.path() + "/";
    const struct
    {
        FieldKind kind;
        QString text;
        std::optional<QStringList> expected;
    } cases[] = {
        {kFieldKindPath, base + "Do", QStringList{"docs.txt", "Documents/", "Downloads/"}},
        {kFieldKindPath, base + "dOC", QStringList{"docs.txt", "Documents/"}},
        {kFieldKindPath, base, QStringList{"docs.txt", "Documents/", "Downloads/", "Other/", "readme"}},
        {kFieldKindPath, base + "Documents/", QStringList{"doc inside"}},
        {kFieldKindTokenPath, base + "Ot", QStringList{"Other/"}},
        {kFieldKindPath, base + "zz", QStringList{}},
        // A relative folder has nothing to be relative to.
        {kFieldKindPath, "relative/Do", std::nullopt},
        {kFieldKindPath, base + "missing/x", QStringList{}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text.toStdString());
        const QVRange range = RangeForCompletion(c.kind, c.text, PartialWordRange(c.text, c.text.size()));
        EXPECT_EQ(Show(ForTextView(c.kind, c.text, range)), Show(c.expected));
    }
}

TEST_F(CompletionsTest, APopupListsAtMostTheLimit)
{
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    for (int i = 0; i < kMaximumCompletions + 100; ++i)
    {
        QFile f(temporary.filePath(QString("f%1").arg(i)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString text = temporary.path() + "/f";
    const auto list = ForTextView(kFieldKindPath, text, RangeForCompletion(kFieldKindPath, text, {text.size() - 1, 1}));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->size(), kMaximumCompletions);

    QStringList many;
    for (int i = 0; i < kMaximumCompletions + 10; ++i)
        many.append(QString("v%1").arg(i, 5, 10, QChar('0')));
    SetSources({[many] { return many; }, {}, {}, {}, {}});
    const auto variables = ForTextView(kFieldKindVariable, "", {0, 0});
    ASSERT_TRUE(variables);
    EXPECT_EQ(variables->size(), kMaximumCompletions);
    EXPECT_EQ(variables->first(), "v00000");
}

TEST_F(CompletionsTest, PartialWordBeforeTheCaret)
{
    EXPECT_EQ(PartialWordRange("Hello %Cur", 10), QVRange(7, 3));
    EXPECT_EQ(PartialWordRange("a_b1 c", 4), QVRange(0, 4));
    EXPECT_EQ(PartialWordRange("/x/", 3), QVRange(3, 0));
    EXPECT_EQ(PartialWordRange("", 0), QVRange(0, 0));
    EXPECT_EQ(PartialWordRange("abc", 99), QVRange(0, 3));
}

// From the store itself: variable names in the order of its list for display (case ignored,
// numbers by value), whether all of them are offered or only those beginning with the word.
class StoreCompletionsTest : public FreshVariableStoreTest
{
protected:
    void SetUp() override
    {
        FreshVariableStoreTest::SetUp();
        mPrevious = SetSources({});
    }
    void TearDown() override
    {
        SetSources(mPrevious);
        FreshVariableStoreTest::TearDown();
    }

    Sources mPrevious;
};

TEST_F(StoreCompletionsTest, VariableNamesComeInTheStoresDisplayOrder)
{
    for (const char* name : {"Var10", "var2", "Apple", "Var1", "Other", "VAR"})
        ASSERT_TRUE(QVVariables::Set(VariableInstanceInformation(), QString::fromLatin1(name), QStringLiteral("x"),
                                     QVVariables::kFromEngineUnitTest));
    const QStringList all{"Apple", "Other", "VAR", "Var1", "var2", "Var10"};
    ASSERT_EQ(QVVariables::List(VariableInstanceInformation(), QVVariables::IncludeLocalVariables::Yes), all);
    const auto tokens = [](const QStringList& names) {
        QStringList result;
        for (const QString& name : names)
            result.append("%Variable%" + name + "%");
        return result;
    };
    struct Case
    {
        FieldKind kind;
        const char* text;
        std::optional<QStringList> expected;
    };
    const Case cases[] = {
        {kFieldKindToken, "%Variable%", tokens(all)},
        {kFieldKindToken, "%Variable%va", tokens({"VAR", "Var1", "var2", "Var10"})},
        {kFieldKindToken, "%Variable%VAR1", tokens({"Var1", "Var10"})},
        {kFieldKindToken, "%Variable%none", QStringList()},
        {kFieldKindVariable, "va", QStringList{"VAR", "Var1", "Var10", "var2"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(Show(ForTextView(c.kind, text, {0, text.size()})), Show(c.expected));
    }
}
