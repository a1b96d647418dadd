#include <gtest/gtest.h>

#include <algorithm>

#include "Actions/Sources/ClipboardReference.h"
#include "Actions/Sources/VariableContainer.h"
#include "MFramework/CSClipboardDataSet.h"
#include "MFramework/CSClipboardDomain.h"
#include "Platform/Platform.h"
#include "XCAF/XPropertyList.h"
#include "LogTestSupport.h"

namespace ReferenceTests
{
// Each test starts with an empty store of named clipboards.
class ClipboardReferenceTest : public ::testing::Test
{
protected:
    void SetUp() override { CSClipboardDomain::Stop(); }
    void TearDown() override { CSClipboardDomain::Stop(); }

    static QVariantMap Entry(const QVariant& uid, const QVariant& name)
    {
        QVariantMap dictionary;
        if (uid.isValid())
            dictionary.insert("UID", uid);
        if (name.isValid())
            dictionary.insert("Name", name);
        return dictionary;
    }
    static ClipboardReference Loaded(const QVariantMap& dictionary)
    {
        ClipboardReference reference;
        reference.InitializeFromDictionary(dictionary, "UID", "Name");
        return reference;
    }
};

TEST(VariableContainer, LoadsTheDefaultForMissingOrMistypedNames)
{
    VariableContainer variable;
    variable.LoadFromDictionary({}, "Variable", "VarName");
    EXPECT_EQ(variable.GetName(), "VarName");
    variable.LoadFromDictionary({{"Variable", qint64(3)}}, "Variable", "VarName");
    EXPECT_EQ(variable.GetName(), "VarName");
    variable.LoadFromDictionary({{"Variable", "Local Name"}}, "Variable", "VarName");
    EXPECT_EQ(variable.GetName(), "Local Name");
    QVariantMap saved;
    variable.SaveToDictionary(saved, "Variable");
    EXPECT_TRUE(PlistEqual(saved, QVariantMap{{"Variable", "Local Name"}}));
}

// The editor counts the spellings of variable names in use; every way a container comes to hold
// a name counts it, and letting it go releases exactly that name.
TEST(VariableContainer, TheEditorCountsEveryNameAContainerHolds)
{
    const Platform::ProcessRole previous = Platform::GetProcessRole();
    Platform::SetProcessRole(Platform::ProcessRole::Editor);
    ScopedLogPreferences log({});
    const auto spellings = [](const char* name) { return VariableContainer::SpellingsInUse(QString::fromLatin1(name)); };
    {
        VariableContainer first(QStringLiteral("Count Alpha"));
        first = QStringLiteral("Count Beta");
        EXPECT_TRUE(spellings("Count Alpha").isEmpty()) << "a name taken in place of another releases the old one";
        EXPECT_EQ(spellings("count beta"), QStringList{QStringLiteral("Count Beta")});
        VariableContainer second(first);
        second = QStringLiteral("COUNT BETA");
        EXPECT_EQ(spellings("Count Beta"), (QStringList{QStringLiteral("COUNT BETA"), QStringLiteral("Count Beta")}));
        second = second.GetName();
        second.LoadFromDictionary({{"Variable", "Count Gamma"}}, "Variable", "VarName");
        first = second;
        EXPECT_TRUE(spellings("Count Beta").isEmpty());
        EXPECT_EQ(spellings("Count Gamma"), QStringList{QStringLiteral("Count Gamma")});
    }
    EXPECT_TRUE(spellings("Count Gamma").isEmpty());
    EXPECT_TRUE(log.Lines().filter(QStringLiteral("Assertion Failed")).isEmpty()) << log.Lines().join(u'\n').toStdString();
    Platform::SetProcessRole(previous);
}

TEST_F(ClipboardReferenceTest, UnnamedAndDeprecatedNamesLoadAsTheUnnamedClipboard)
{
    for (const QVariant& name : {QVariant(ClipboardReference::DeprecatedDefaultName()), QVariant(QString("")),
                                 QVariant(), QVariant(qint64(1))})
    {
        const ClipboardReference reference = Loaded(Entry(QString(""), name));
        EXPECT_EQ(reference.GetClipboardUID(), "");
        EXPECT_EQ(reference.GetClipboardName(), ClipboardReference::UnnamedClipboardName());
    }
    EXPECT_EQ(CSClipboardDomain::ClipListSize(), 0) << "nothing is created for the unnamed clipboard";
}

TEST_F(ClipboardReferenceTest, UnknownPairRecreatesTheClipboardOnce)
{
    const ClipboardReference first = Loaded(Entry(QString("CLIP-UID-1"), QString("Snippets")));
    EXPECT_EQ(first.GetClipboardUID(), "CLIP-UID-1");
    ASSERT_EQ(CSClipboardDomain::ClipListSize(), 1);
    EXPECT_EQ(CSClipboardDomain::StrictGetClipboardNameByUID("CLIP-UID-1"), QString("Snippets"));

    const ClipboardReference second = Loaded(Entry(QString("CLIP-UID-1"), QString("Snippets")));
    EXPECT_EQ(second.GetClipboardUID(), "CLIP-UID-1");
    EXPECT_EQ(CSClipboardDomain::ClipListSize(), 1) << "the second reference attaches to the same clipboard";

    // Another UID with a name that exists attaches to that clipboard by name.
    const ClipboardReference third = Loaded(Entry(QString("CLIP-UID-OTHER"), QString("Snippets")));
    EXPECT_EQ(third.GetClipboardUID(), "CLIP-UID-1");
    EXPECT_EQ(CSClipboardDomain::ClipListSize(), 1);

    // A name without a UID gets a clipboard with a UID of its own, never an empty one.
    const ClipboardReference named = Loaded(Entry(QString(""), QString("Fresh")));
    EXPECT_FALSE(named.GetClipboardUID().isEmpty());
    EXPECT_EQ(CSClipboardDomain::GetClipDataSetByUID(named.GetClipboardUID())->GetDisplayName(), "Fresh");
}

TEST_F(ClipboardReferenceTest, RenamedClipboardIsReportedAndSavedByItsNewName)
{
    const auto clip = CSClipboardDataSet::MakeShared("Old Name", "CLIP-UID-2");
    CSClipboardDomain::InsertClipDataSet(clip, QString());
    const ClipboardReference reference = Loaded(Entry(QString("CLIP-UID-2"), QString("Old Name")));
    clip->SetDisplayName("New Name");
    EXPECT_EQ(reference.GetClipboardName(), "New Name");
    QVariantMap saved;
    reference.SaveToDictionary(saved, "UID", "Name");
    EXPECT_TRUE(PlistEqual(saved, QVariantMap{{"UID", "CLIP-UID-2"}, {"Name", "New Name"}}));
}

TEST_F(ClipboardReferenceTest, UseCountsFollowLiveReferences)
{
    const auto clip = CSClipboardDataSet::MakeShared("Counted", "CLIP-UID-3");
    CSClipboardDomain::InsertClipDataSet(clip, QString());
    {
        ClipboardReference a;
        a.SetClipboardUID("CLIP-UID-3");
        EXPECT_EQ(a.GetClipboardName(), "Counted");
        {
            ClipboardReference b(a);
            EXPECT_EQ(ClipboardReference::UseCount("CLIP-UID-3"), 2);
            ClipboardReference c;
            c = b;
            EXPECT_EQ(ClipboardReference::UseCount("CLIP-UID-3"), 3);
            c.SetFromCSClipboardDataSet(CSClipboardDataSet::MakeShared("Elsewhere", "CLIP-UID-4"));
            EXPECT_EQ(ClipboardReference::UseCount("CLIP-UID-3"), 2);
            EXPECT_EQ(ClipboardReference::UseCount("CLIP-UID-4"), 1);
        }
        EXPECT_EQ(ClipboardReference::UseCount("CLIP-UID-3"), 1);
        EXPECT_EQ(ClipboardReference::UseCount("CLIP-UID-4"), 0);
    }
    EXPECT_EQ(ClipboardReference::UseCount("CLIP-UID-3"), 0);
    EXPECT_EQ(ClipboardReference::UseCount(QString("")), 0);
}

TEST_F(ClipboardReferenceTest, SortsByNameThenUID)
{
    for (const auto& [name, uid] : {std::pair{"item 10", "U3"}, {"Item 9", "U2"}, {"item 10", "U1"}})
        CSClipboardDomain::InsertClipDataSet(CSClipboardDataSet::MakeShared(name, uid), QString());
    std::vector<ClipboardReference> references(3);
    references[0].SetClipboardUID("U3");
    references[1].SetClipboardUID("U2");
    references[2].SetClipboardUID("U1");
    std::sort(references.begin(), references.end(),
              [](const ClipboardReference& a, const ClipboardReference& b) { return a.CompareWithSame(b) < 0; });
    QStringList order;
    for (const auto& reference : references)
        order << reference.GetClipboardUID();
    EXPECT_EQ(order, (QStringList{"U2", "U1", "U3"}));
}

} // namespace ReferenceTests
