// The collection framework: the loading factory with its second and legacy type names, lists
// that keep what they cannot read, and the lazy hand-over from one collection to the next.
#include <gtest/gtest.h>

#include <deque>

#include "Collections/CCollectionList.h"
#include "Collections/CUnreadableCollection.h"
#include "LogTestSupport.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
// A collection that answers from a script; "?" stands for "not yet".
class ScriptedCollection : public CBaseCollection
{
public:
    explicit ScriptedCollection(QStringList script, int* starts = nullptr)
        : mScript(std::move(script)), mStarts(starts)
    {
    }
    ScriptedCollection(const ScriptedCollection& other)
        : CBaseCollection(other), mScript(other.mScript), mStarts(other.mStarts)
    {
    }

    std::unique_ptr<CBaseCollection> Clone() const override
    {
        return std::make_unique<ScriptedCollection>(*this);
    }
    CollectionType GetCollectionType() const override { return CollectionType::Range; }
    void CollectionTestStart() override
    {
        mPending.assign(mScript.begin(), mScript.end());
        if (mStarts)
            ++*mStarts;
    }
    CollectionAnswer CollectionGetNext() override
    {
        if (mPending.empty())
            return CollectionAnswer::Nothing();
        QString next = mPending.front();
        mPending.pop_front();
        return next == QLatin1StringView("?") ? CollectionAnswer::NotYet() : CollectionAnswer::Item(next);
    }
    QString GetDescription() const override { return QStringLiteral("scripted"); }
    QString GetCollectionTypeDescription() const override { return mTypeDescription; }

    QString mTypeDescription = QStringLiteral("Scripted Collection");

private:
    QStringList mScript;
    std::deque<QString> mPending;
    int* mStarts;
};

std::unique_ptr<CBaseCollection> Scripted(QStringList script, int* starts = nullptr)
{
    return std::make_unique<ScriptedCollection>(std::move(script), starts);
}

// Every answer until nothing, "?" for "not yet" (at most `limit` answers).
QStringList Drain(CCollectionList& list, int limit = 100)
{
    QStringList answers;
    for (int i = 0; i < limit; ++i)
    {
        CollectionAnswer answer = list.CollectionGetNext();
        if (answer.IsNothing())
            break;
        answers << (answer.IsNotYet() ? QStringLiteral("?") : answer.Text());
    }
    return answers;
}

QString LoadFailure(const QVariant& value)
{
    try
    {
        CBaseCollection::CreateFromPropertyList(value);
    }
    catch (const XException& exception)
    {
        return exception.Message();
    }
    return QStringLiteral("(loaded)");
}

QVariantMap Typed(const QVariant& type, const QVariantMap& more = {})
{
    QVariantMap dictionary = more;
    dictionary.insert(QStringLiteral("CollectionType"), type);
    return dictionary;
}
} // namespace

TEST(CollectionFactory, ChoosesTheTypeFromTheStoredNames)
{
    const struct
    {
        QVariantMap dictionary;
        CollectionType type;
    } cases[] = {
        {Typed(QStringLiteral("Range")), CollectionType::Range},
        {Typed(QStringLiteral("FoundImages")), CollectionType::FoundImages},
        {Typed(QStringLiteral("")), CollectionType::PastClipboards},
        {Typed(QStringLiteral("LinesInFile")), CollectionType::LinesIn},
        {Typed(QStringLiteral("LinesInClipboard")), CollectionType::LinesIn},
        {Typed(QStringLiteral("LinesInVariable")), CollectionType::LinesIn},
        {Typed(QStringLiteral("Range"), {{QStringLiteral("CollectionType2"), QStringLiteral("JSON")}}),
         CollectionType::JSON},
        // A second name that names nothing leaves the first one in charge.
        {Typed(QStringLiteral("Volumes"), {{QStringLiteral("CollectionType2"), QStringLiteral("json")}}),
         CollectionType::Volumes},
        {QVariantMap{{QStringLiteral("CollectionType2"), QStringLiteral("Files")}}, CollectionType::Files},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(QVFormat("%@", c.dictionary).toStdString());
        const std::unique_ptr<CBaseCollection> collection =
            CBaseCollection::CreateFromPropertyList(c.dictionary);
        ASSERT_TRUE(collection);
        EXPECT_EQ(collection->GetCollectionType(), c.type);
    }
}

TEST(CollectionFactory, RefusesWhatNamesNoType)
{
    EXPECT_EQ(LoadFailure(QVariant()), QStringLiteral("dictionary && dictionary->IsCorrectTypeID()"));
    EXPECT_EQ(LoadFailure(QVariantList{}), QStringLiteral("dictionary && dictionary->IsCorrectTypeID()"));
    EXPECT_EQ(LoadFailure(Typed(QStringLiteral("range"))), QStringLiteral("good"));
    EXPECT_EQ(LoadFailure(Typed(QStringLiteral("LinesInSomething"))), QStringLiteral("good"));
    EXPECT_EQ(LoadFailure(Typed(qint64(0))), QStringLiteral("good"));
    EXPECT_EQ(LoadFailure(QVariantMap{}), QStringLiteral("good"));
    EXPECT_FALSE(CBaseCollection::Create(CollectionType(13)));
    EXPECT_FALSE(CBaseCollection::Create(CollectionType(-1)));
}

TEST(CollectionFactory, EveryTypeSavesItsFirstNameOnly)
{
    for (int32_t i = 0; i < kCollectionTypeCount; ++i)
    {
        SCOPED_TRACE(kCollectionTypeNames[i]);
        const QVariantMap stored =
            Typed(QStringLiteral("LinesInFile"),
                  {{QStringLiteral("CollectionType2"), QString::fromLatin1(kCollectionTypeNames[i])}});
        const std::unique_ptr<CBaseCollection> collection = CBaseCollection::CreateFromPropertyList(stored);
        ASSERT_TRUE(collection);
        const QVariantMap saved = collection->CopyToPropertyList();
        EXPECT_EQ(saved.value(QStringLiteral("CollectionType")),
                  QString::fromLatin1(kCollectionTypeNames[i]));
        EXPECT_FALSE(saved.contains(QStringLiteral("CollectionType2")));
        // Saved and read again, it is the same collection.
        const std::unique_ptr<CBaseCollection> again = CBaseCollection::CreateFromPropertyList(saved);
        EXPECT_EQ(again->Compare(*collection), 0);
        EXPECT_TRUE(PlistEqual(again->CopyToPropertyList(), saved));
    }
}

TEST(CollectionList, LoadsInOrderAndKeepsWhatItCannotRead)
{
    const QVariantMap unknown =
        Typed(QStringLiteral("Sundries"), {{QStringLiteral("Path"), QStringLiteral("~/x")}});
    const QVariantMap stored{
        {QStringLiteral("CollectionList"),
         QVariantList{Typed(QStringLiteral("Volumes"), {{QStringLiteral("AsPath"), true}}), unknown,
                      QStringLiteral("not a dictionary"), Typed(QStringLiteral("Applications"))}}};
    CCollectionList list;
    list.LoadFromPropertyList(stored);
    ASSERT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list.GetCollection(0).GetCollectionType(), CollectionType::Volumes);
    EXPECT_EQ(list.GetCollection(1).GetCollectionType(), kUnreadableCollectionType);
    EXPECT_EQ(list.GetCollection(2).GetCollectionType(), kUnreadableCollectionType);
    EXPECT_EQ(list.GetCollection(3).GetCollectionType(), CollectionType::Applications);
    // What could not be read goes back exactly as it came.
    EXPECT_TRUE(PlistEqual(list.CopyToPropertyList(), stored));
    // A copy is a deep copy.
    const CCollectionList copy(list);
    EXPECT_TRUE(PlistEqual(copy.CopyToPropertyList(), stored));

    for (const QVariant& notAList :
         {QVariant(), QVariant(QVariantList{}), QVariant(QVariantMap{{QStringLiteral("CollectionList"), 3}})})
    {
        list.LoadFromPropertyList(notAList);
        EXPECT_EQ(list.GetCount(), 0);
    }
}

TEST(CollectionList, HandsOverLazilyAndPassesNotYetThrough)
{
    {
        CCollectionList empty;
        empty.CollectionTestStart();
        EXPECT_TRUE(empty.CollectionGetNext().IsNothing());
    }
    int firstStarts = 0, secondStarts = 0, thirdStarts = 0;
    CCollectionList list;
    list.AppendCollection(Scripted({}, &firstStarts));
    list.AppendCollection(
        Scripted({QStringLiteral("a"), QStringLiteral("?"), QStringLiteral("b")}, &secondStarts));
    list.AppendCollection(Scripted({QStringLiteral("c")}, &thirdStarts));
    list.CollectionTestStart();
    EXPECT_EQ(firstStarts, 1);
    EXPECT_EQ(secondStarts, 0);
    // The empty first collection hands over within the first call.
    CollectionAnswer first = list.CollectionGetNext();
    ASSERT_TRUE(first.IsItem());
    EXPECT_EQ(first.Text(), QStringLiteral("a"));
    EXPECT_EQ(secondStarts, 1);
    // "Not yet" stays with the collection that said it.
    EXPECT_TRUE(list.CollectionGetNext().IsNotYet());
    EXPECT_EQ(thirdStarts, 0);
    EXPECT_EQ(Drain(list), (QStringList{QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(thirdStarts, 1);
    EXPECT_TRUE(list.CollectionGetNext().IsNothing());

    // A new start begins again at the first item.
    list.CollectionTestStart();
    EXPECT_EQ(Drain(list), (QStringList{QStringLiteral("a"), QStringLiteral("?"), QStringLiteral("b"),
                                        QStringLiteral("c")}));
}

TEST(CollectionBase, WikiNameDropsTheWordCollectionAndApostrophes)
{
    ScriptedCollection collection({});
    collection.mTypeDescription = QStringLiteral("Finder's Selected Items Collection");
    EXPECT_EQ(collection.WikiName(), QStringLiteral("Finders_Selected_Items"));
    collection.mTypeDescription = QString::fromUtf8("Someone\u2019s Past Clipboards Collection");
    EXPECT_EQ(collection.WikiName(), QStringLiteral("Someones_Past_Clipboards"));
}

TEST(CollectionBase, ArrayBackedIterationStartsAfreshEachTime)
{
    class Fixed : public CBaseCollection
    {
    public:
        std::unique_ptr<CBaseCollection> Clone() const override { return std::make_unique<Fixed>(*this); }
        CollectionType GetCollectionType() const override { return CollectionType::Variables; }
        QStringList CollectionTestGetResults() override { return {QStringLiteral("x"), QStringLiteral("y")}; }
        QString GetDescription() const override { return {}; }
    };
    Fixed fixed;
    fixed.CollectionTestStart();
    EXPECT_EQ(fixed.CollectionGetNext().Text(), QStringLiteral("x"));
    fixed.CollectionTestStart();
    EXPECT_EQ(fixed.CollectionGetNext().Text(), QStringLiteral("x"));
    EXPECT_EQ(fixed.CollectionGetNext().Text(), QStringLiteral("y"));
    EXPECT_TRUE(fixed.CollectionGetNext().IsNothing());
    fixed.CollectionTestStart();
    fixed.CollectionTestAbort();
    EXPECT_TRUE(fixed.CollectionGetNext().IsNothing());
}
