#include <QDir>

#include <gtest/gtest.h>

#include "Support/TestSupport.h"
#include "Utility/Collections/CaseInsensitiveMutableDictionary.h"
#include "Utility/Collections/CaseInsensitiveMutableSet.h"
#include "Utility/Collections/QVCollectionExtension.h"

TEST(CollectionExtension, ListOperations)
{
    const QList<int> numbers{1, 2, 3, 4};
    EXPECT_EQ(qvr::arrayByMapingWithBlock(numbers,
                                          [](int n) { return n % 2 ? std::optional<int>(n * 10) : std::nullopt; }),
              (QList<int>{10, 30}));
    EXPECT_EQ(qvr::arrayByMapingWithBlockWithIndex(numbers, [](qsizetype i, int n) { return std::optional<int>(int(i) + n); }),
              (QList<int>{1, 3, 5, 7}));
    // Empty, nil and two-element results give those two elements.
    int call = 0;
    EXPECT_EQ(qvr::arrayByMapingWithBlockToArray(QList<int>{1, 2, 3},
                                                 [&](int) -> std::optional<QList<int>> {
                                                     switch (call++)
                                                     {
                                                         case 0: return QList<int>{};
                                                         case 1: return std::nullopt;
                                                         default: return QList<int>{8, 9};
                                                     }
                                                 }),
              (QList<int>{8, 9}));
    EXPECT_EQ(qvr::arrayBySelectingWithBlock(numbers, [](int n) { return n > 2; }), (QList<int>{3, 4}));
    EXPECT_EQ(qvr::firstBySelectingWithBlock(numbers, [](int n) { return n > 2; }), 3);
    EXPECT_EQ(qvr::firstBySelectingWithBlock(numbers, [](int n) { return n > 9; }), std::nullopt);

    bool called = false;
    EXPECT_EQ(qvr::bestByComparingWithBlock(QList<int>{5}, [&](int a, int) { called = true; return a; }), 5);
    EXPECT_FALSE(called);
    EXPECT_EQ(qvr::bestByComparingWithBlock(QList<int>{}, [](int a, int) { return a; }), std::nullopt);
    EXPECT_EQ(qvr::bestByComparingWithBlock(QList<int>{3, 9, 2}, [](int a, int b) { return std::max(a, b); }), 9);
    EXPECT_EQ(qvr::reduceWithBlock(QList<int>{}, 42, [](int a, int b) { return a + b; }), 42);
    EXPECT_EQ(qvr::reduceWithBlock(numbers, 0, [](int a, int b) { return a + b; }), 10);

    EXPECT_EQ(qvr::arrayByRemovingObjectAtIndex(QList<int>{7}, 0), QList<int>{});
    EXPECT_EQ(qvr::arrayByRemovingObjectAtIndex(numbers, 9), numbers);
    EXPECT_EQ(qvr::reversedArray(numbers), (QList<int>{4, 3, 2, 1}));
    EXPECT_TRUE(qvr::containsArray(numbers, QList<int>{}));
    EXPECT_TRUE(qvr::containsArray(numbers, QList<int>{4, 1}));
    EXPECT_FALSE(qvr::containsArray(numbers, QList<int>{4, 5}));
    EXPECT_TRUE(qvr::intersectsArray(numbers, QList<int>{9, 2}));
    EXPECT_FALSE(qvr::intersectsArray(numbers, QList<int>{}));

    for (int size = 0; size < 6; ++size)
    {
        QList<int> list;
        for (int i = 0; i < size; ++i)
            list.append(i);
        QList<int> reversed = list;
        qvr::reverse(reversed);
        EXPECT_EQ(reversed, qvr::reversedArray(list)) << size;
    }

    QList<int> removing{1, 2, 2, 3, 2};
    int seen = 0;
    qvr::removeObjectsMatchedByBlock(removing, [&](int n) { ++seen; return n == 2; });
    EXPECT_EQ(removing, (QList<int>{1, 3}));
    EXPECT_EQ(seen, 5);

    QVariantList appended;
    for (const QVariant& v : {QVariant(), PlistNullMarker(), QVariant(QString()), QVariant(QVariantList{}),
                              QVariant(QStringLiteral("a")), QVariant(0)})
        qvr::safeAppendNonEmptyString(appended, v);
    EXPECT_TRUE(PlistEqual(appended, QVariantList{QStringLiteral("a"), 0}));
}

TEST(CollectionExtension, SetOperations)
{
    const QSet<int> set{1, 2, 3};
    EXPECT_EQ(qvr::minusSet(set, QSet<int>{2, 9}), (QSet<int>{1, 3}));
    EXPECT_EQ(qvr::setByRemovingObject(set, 3), (QSet<int>{1, 2}));
    EXPECT_EQ(qvr::setBySelectingWithBlock(set, [](int n) { return n != 2; }), (QSet<int>{1, 3}));
    EXPECT_EQ(qvr::setByMapingWithBlock(set, [](int n) { return n == 1 ? std::nullopt : std::optional<int>(n % 2); }),
              (QSet<int>{0, 1}));
    EXPECT_EQ(qvr::bestByComparingWithBlock(set, [](int a, int b) { return std::min(a, b); }), 1);
    EXPECT_EQ(qvr::reduceWithBlock(set, 0, [](int a, int b) { return a + b; }), 6);
    QSet<int> draining = set;
    int count = 0;
    while (qvr::removeAnyObject(draining))
        ++count;
    EXPECT_EQ(count, 3);
    EXPECT_EQ(qvr::removeAnyObject(draining), std::nullopt);
}

TEST(CollectionExtension, TypedDictionaryReads)
{
    const QVariantMap d{{"yes", true},        {"one", 1},  {"zero", 0}, {"half", 2.5}, {"textYES", QStringLiteral("YES")},
                        {"text12", QStringLiteral("12")}, {"text", QStringLiteral("t")}, {"list", QVariantList{}}};
    EXPECT_TRUE(qvr::getBooleanForKey(d, "yes", false));
    EXPECT_TRUE(qvr::getBooleanForKey(d, "one", false));
    EXPECT_FALSE(qvr::getBooleanForKey(d, "zero", true));
    EXPECT_TRUE(qvr::getBooleanForKey(d, "textYES", true));
    EXPECT_FALSE(qvr::getBooleanForKey(d, "textYES", false));
    EXPECT_FALSE(qvr::getBooleanForKey(d, "missing", false));
    EXPECT_EQ(qvr::getIntegerForKey(d, "text12", -1), -1);
    EXPECT_EQ(qvr::getIntegerForKey(d, "half", -1), 2);
    EXPECT_EQ(qvr::getIntegerForKey(d, "yes", -1), 1);
    EXPECT_EQ(qvr::getIntegerForKey(d, "list", -1), -1);
    EXPECT_EQ(qvr::getStringForKey(d, "text", "d"), QStringLiteral("t"));
    EXPECT_EQ(qvr::getStringForKey(d, "one", "d"), QStringLiteral("d"));

    const char* const table[] = {"First", "Second", "Third", nullptr};
    EXPECT_EQ(DictionaryExtensions::GetEnumeratedValue(QStringLiteral("Second"), table, 0), 1);
    EXPECT_EQ(DictionaryExtensions::GetEnumeratedValue(QStringLiteral("second"), table, 2), 2);
    const char* const empty[] = {nullptr};
    EXPECT_EQ(DictionaryExtensions::GetEnumeratedValue(QStringLiteral("First"), empty, 5), 5);

    EXPECT_TRUE(NumberIsBoolean(QVariant(true)));
    EXPECT_TRUE(NumberIsBoolean(PlistDictionary(*PlistFromData(*PlistToData(d)))->value("yes")));
    EXPECT_FALSE(NumberIsBoolean(QVariant(0)));
    EXPECT_TRUE(IsNSNumber(QVariant(true)));
    EXPECT_FALSE(IsNSNumber(QVariant(QStringLiteral("1"))));
    EXPECT_TRUE(PlistEqual(NonNullNumber(QVariant()), 0));
}

TEST(CollectionExtension, PropertyListTextsFilesAndCopies)
{
    const QVariantMap d{{"a", QVariantList{QStringLiteral("x"), QStringLiteral("y")}}, {"b", true}};
    const QString xml = qvr::toXMLString(d);
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<?xml")));
    EXPECT_TRUE(PlistEqual(*qvr::dictionaryFromXMLString(xml), d));
    EXPECT_FALSE(qvr::arrayFromXMLString(xml));
    EXPECT_FALSE(qvr::dictionaryFromXMLString(std::nullopt));
    EXPECT_FALSE(qvr::dictionaryFromXMLString(QStringLiteral("nonsense")));
    EXPECT_TRUE(PlistEqual(*qvr::arrayFromXMLString(qvr::toXMLString(QVariantList{1, 2})), QVariantList{1, 2}));

    const QString folder = TestSupport::TestRoot() + QStringLiteral("/collections");
    QDir().mkpath(folder);
    ASSERT_TRUE(qvr::writeToBinaryFile(d, folder + QStringLiteral("/d.plist")));
    EXPECT_TRUE(PlistEqual(*qvr::propertyListWithContentsOfFile(folder + QStringLiteral("/d.plist")), d));
    ASSERT_TRUE(PlistWriteFile(QVariantList{1}, folder + QStringLiteral("/a.plist")));
    EXPECT_TRUE(PlistEqual(*qvr::propertyListWithContentsOfFile(folder + QStringLiteral("/a.plist")), QVariantList{1}));
    ASSERT_TRUE(PlistWriteFile(QStringLiteral("text"), folder + QStringLiteral("/s.plist")));
    EXPECT_FALSE(qvr::propertyListWithContentsOfFile(folder + QStringLiteral("/s.plist")));
    EXPECT_FALSE(qvr::propertyListWithContentsOfFile(folder + QStringLiteral("/missing.plist")));
    EXPECT_FALSE(qvr::writeToBinaryFile(QVariantMap{{"n", PlistNullMarker()}}, folder + QStringLiteral("/n.plist")));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/n.plist")));

    // A copy changed at a nested level leaves the original as it was.
    for (QVariantMap copy : {qvr::copyDeepMutable(d), qvr::copyMutableDeep(d), qvr::copyDeep(d)})
    {
        QVariantList nested = copy["a"].toList();
        nested[0] = QStringLiteral("changed");
        copy["a"] = nested;
        EXPECT_TRUE(PlistEqual(d["a"], QVariantList{QStringLiteral("x"), QStringLiteral("y")}));
    }
}

TEST(CollectionExtension, WeakDelayedCallsNeverKeepTheirObject)
{
    TestSupport::ScopedTestClock clock;
    auto kept = std::make_shared<int>(1);
    auto freed = std::make_shared<int>(2);
    std::vector<int> calls;
    qvr::performWeakBlockOnMainQueueAfterDelay<int>(kept, 1.0, [&](const std::shared_ptr<int>& o) { calls.push_back(*o); });
    qvr::performWeakBlockOnMainQueueAfterDelay<int>(freed, 1.0, [&](const std::shared_ptr<int>& o) { calls.push_back(*o); });
    std::weak_ptr<int> watch = freed;
    freed.reset();
    EXPECT_TRUE(watch.expired()); // the pending call holds no strong reference
    clock.Advance(0.5);
    EXPECT_TRUE(calls.empty());
    clock.Advance(0.6);
    EXPECT_EQ(calls, std::vector<int>{1});

    XDispatchQueue queue(QStringLiteral("WeakBlockTest"));
    std::atomic<int> queued{0};
    qvr::performWeakBlockOnQueue<int>(kept, queue, 2.0, [&](const std::shared_ptr<int>& o) { queued = *o; });
    clock.Advance(2.5);
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return queued.load() == 1; }));
}

TEST(CaseInsensitiveContainers, KeepTheLastSpelling)
{
    CaseInsensitiveMutableDictionary<> dictionary;
    dictionary.setObject(1, QStringLiteral("Name"));
    dictionary.setObject(2, QStringLiteral("NAME"));
    EXPECT_EQ(dictionary.count(), 1);
    EXPECT_EQ(dictionary.allKeys(), QStringList{QStringLiteral("NAME")});
    EXPECT_TRUE(PlistEqual(*dictionary.objectForKey(QStringLiteral("name")), 2));
    EXPECT_TRUE(dictionary[QStringLiteral("NaMe")].has_value());
    // Case folding beyond ASCII.
    dictionary.setObject(3, QStringLiteral("Ölçek"));
    EXPECT_TRUE(dictionary.objectForKey(QStringLiteral("ÖLÇEK")).has_value());
    dictionary.removeObjectForKey(QStringLiteral("nAmE"));
    EXPECT_EQ(dictionary.count(), 1);
    dictionary.removeAllObjects();
    EXPECT_EQ(dictionary.count(), 0);

    CaseInsensitiveMutableSet set;
    set.addObject(QStringLiteral("Name"));
    set.addObject(QStringLiteral("NAME"));
    EXPECT_EQ(set.count(), 1);
    EXPECT_EQ(set.allObjects(), QStringList{QStringLiteral("NAME")});
    EXPECT_TRUE(set.containsObject(QStringLiteral("name")));
    set.addObjects(QStringList{QStringLiteral("a"), QStringLiteral("B")});
    set.addObjects(std::nullopt); // a caller error: adds nothing
    EXPECT_EQ(set.count(), 3);
    set.removeObject(QStringLiteral("b"));
    EXPECT_FALSE(set.containsObject(QStringLiteral("B")));
    set.removeAllObjects();
    EXPECT_EQ(set.count(), 0);
}

namespace
{
struct Worker : XObject
{
};
struct SpecialWorker : Worker
{
};
struct Other : XObject
{
};
} // namespace

TEST(CollectionExtension, StrongReferencesKeepWorkersAlive)
{
    std::weak_ptr<Worker> watch;
    {
        auto worker = std::make_shared<SpecialWorker>();
        watch = worker;
        qvr::addStrongReference(worker);
        qvr::addStrongReference(worker); // a caller error: still one entry
    }
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(qvr::strongReferencesWithClass<Worker>().size(), 1u);
    EXPECT_TRUE(qvr::strongReferenceWithClass<SpecialWorker>());
    EXPECT_FALSE(qvr::strongReferenceWithClass<Other>());
    qvr::removeStrongReference(watch.lock().get());
    EXPECT_TRUE(watch.expired());
    qvr::removeStrongReference(nullptr); // absent: nothing
    EXPECT_FALSE(qvr::strongReferenceWithClass<Worker>());
}

TEST(CollectionExtension, WeakContainersDoNotOwn)
{
    auto a = std::make_shared<int>(1);
    auto b = std::make_shared<int>(2);
    auto weakList = qvr::weakObjectsPointerArray(QList<std::shared_ptr<int>>{a, b, a});
    auto weakSet = qvr::weakHashTableFromArray(QList<std::shared_ptr<int>>{a, b, a});
    EXPECT_EQ(weakList.size(), 3u);
    EXPECT_EQ(weakSet.size(), 2u);
    b.reset();
    EXPECT_TRUE(weakList[1].expired());
    EXPECT_EQ(*weakList[2].lock(), 1);
}
