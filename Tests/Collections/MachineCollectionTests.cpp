// The collections of the machine's state: the file manager's selection (not offered here),
// mounted volumes, running applications and the places an image is found on the screen, with
// their orders, keys and the asynchronous answers that an abort must drop.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Collections/CApplicationsCollection.h"
#include "Collections/CFinderSelectionCollection.h"
#include "Collections/CFoundImagesCollection.h"
#include "Collections/CVolumesCollection.h"
#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"
#include "DesktopTestSupport.h"
#include "FreshVariableStoreTest.h"
#include "LogTestSupport.h"
#include "Platform/MountedVolumes.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "TestSupport.h"
#include "Utility/Scheduling/ThreadDataHolder.h"
#include "Utility/Scheduling/ThreadFinished.h"
#include "XCAF/RunningApplicationsSource.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"
#include "XCAF/XRunningApplicationsList.h"

using Platform::SimulatedDesktop;
using Platform::XDesktop;

namespace
{
QStringList Items(CBaseCollection& collection)
{
    QStringList items;
    for (CollectionAnswer answer = collection.CollectionGetNext(); !answer.IsNothing();
         answer = collection.CollectionGetNext())
    {
        if (answer.IsNotYet())
        {
            ADD_FAILURE() << "not yet from a collection that should be ready";
            break;
        }
        items << answer.TakeText();
    }
    return items;
}

// Polls the way the executor does, one answer per main-loop turn, until the first answer that
// is not "not yet".
CollectionAnswer FirstReady(CBaseCollection& collection)
{
    CollectionAnswer answer = CollectionAnswer::NotYet();
    EXPECT_TRUE(TestSupport::RunMainLoopUntil(
        [&] { return !(answer = collection.CollectionGetNext()).IsNotYet(); }, 20));
    return answer;
}

QVariantMap Stored(const QString& type, const QVariantMap& keys = {})
{
    QVariantMap dictionary = keys;
    dictionary.insert(QStringLiteral("CollectionType"), type);
    return dictionary;
}

std::unique_ptr<CFoundImagesCollection> LookFor(std::optional<QVImage> image)
{
    auto collection = std::make_unique<CFoundImagesCollection>();
    collection->mImageSource.SetImage(image);
    collection->mFuzz = 0;
    collection->mScreenArea.LoadFromPropertyList(QVariantMap{
        {"ScreenAreaType", "Area"}, {"Left", "100"}, {"Top", "100"}, {"Width", "200"}, {"Height", "150"}});
    return collection;
}

MatchImage::ResultEntry Match(double x, double y, float fuzz)
{
    MatchImage::ResultEntry entry;
    entry.x = x;
    entry.y = y;
    entry.width = 10;
    entry.height = 10;
    entry.fuzz = fuzz;
    return entry;
}
} // namespace

TEST(FinderSelectionCollection, SaysTheSelectionIsNotAvailableAndYieldsNothing)
{
    ScopedLogPreferences log({});
    CFinderSelectionCollection collection;
    EXPECT_TRUE(PlistEqual(collection.CopyToPropertyList(), Stored(QStringLiteral("FinderSelection"))));
    collection.CollectionTestStart();
    EXPECT_TRUE(FirstReady(collection).IsNothing());
    EXPECT_TRUE(ScopedLogPreferences::Lines().contains(
        QStringLiteral("The file manager's selection is not available on this system")));

    // An abort drops the request: nothing at once, and no result is left behind for it.
    collection.CollectionTestStart();
    collection.CollectionTestAbort();
    EXPECT_TRUE(collection.CollectionGetNext().IsNothing());
    TestSupport::RunPendingEvents();
    EXPECT_TRUE(collection.CollectionGetNext().IsNothing());
    EXPECT_EQ(ThreadDataHolder::OutstandingCount(), 0u);
}

TEST(VolumesCollection, NamesOrPathsInMountOrder)
{
    Platform::MountedVolumes::SetVolumesForTesting(std::vector<Platform::MountedVolumes::Volume>{
        {QStringLiteral("/"), QStringLiteral("/")},
        {QStringLiteral("Backup"), QStringLiteral("/media/me/Backup")}});
    CVolumesCollection volumes;
    volumes.CollectionTestStart();
    EXPECT_EQ(Items(volumes), (QStringList{"/", "Backup"}));
    volumes.mAsPath = true;
    volumes.CollectionTestStart();
    EXPECT_EQ(Items(volumes), (QStringList{"/", "/media/me/Backup"}));
    Platform::MountedVolumes::SetVolumesForTesting(std::nullopt);

    EXPECT_TRUE(PlistEqual(CVolumesCollection().CopyToPropertyList(),
                           Stored(QStringLiteral("Volumes"), {{"AsPath", false}})));
    const auto loaded =
        CBaseCollection::CreateFromPropertyList(Stored(QStringLiteral("Volumes"), {{"AsPath", true}}));
    EXPECT_TRUE(static_cast<const CVolumesCollection&>(*loaded).mAsPath);
    EXPECT_GT(loaded->Compare(CVolumesCollection()), 0);

    // The mount table gives each volume's mount point beside its name.
    const QByteArray info = "36 35 98:0 / /media/me/My\\040Disk rw - ext4 /dev/sdb1 rw\n"
                            "22 1 0:21 / /proc rw - proc proc rw\n";
    const auto parsed = Platform::MountedVolumes::ParseMountInfoVolumes(info);
    ASSERT_EQ(parsed.size(), 1u);
    EXPECT_EQ(parsed[0].name, QStringLiteral("My Disk"));
    EXPECT_EQ(parsed[0].path, QStringLiteral("/media/me/My Disk"));
}

namespace
{
class FakeSource final : public RunningApplicationsSource
{
public:
    RunningApplicationsObservation next;
    QVResult<RunningApplicationsObservation> Observe() override { return next; }
    void SetChangedHandler(std::function<void()>) override {}
};
} // namespace

TEST(ApplicationsCollection, ForegroundApplicationsThatHaveAFileMostRecentFirst)
{
    const QDir folder(TestSupport::TestRoot());
    auto app = [&](qint64 pid, const QString& name, bool exists, bool background = false)
    {
        Platform::DesktopApplication application;
        application.processIdentifier = pid;
        application.name = name;
        application.path = folder.filePath(name);
        application.bundleIdentifier = QStringLiteral("org.example.") + name;
        application.background = background;
        if (exists)
        {
            QFile file(application.path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
        return application;
    };
    auto source = std::make_shared<FakeSource>();
    const Platform::DesktopApplication front = app(4101, QStringLiteral("Front"), true);
    source->next.front = front;
    source->next.running = {front, app(4102, QStringLiteral("Gone"), false),
                            app(4103, QStringLiteral("Daemon"), true, true),
                            app(4104, QStringLiteral("Other"), true)};
    XRunningApplicationsList::SetSourceForTesting(source);
    CApplicationsCollection applications;
    applications.CollectionTestStart();
    const QStringList items = Items(applications);
    XRunningApplicationsList::SetSourceForTesting(nullptr);
    EXPECT_EQ(items, (QStringList{QFileInfo(folder.filePath("Front")).canonicalFilePath(),
                                  QFileInfo(folder.filePath("Other")).canonicalFilePath()}));
    EXPECT_TRUE(PlistEqual(applications.CopyToPropertyList(), Stored(QStringLiteral("Applications"))));
}

TEST(FoundImagesCollection, EachSortOrder)
{
    using C = CFoundImagesCollection;
    // Two on the top row (one a fraction lower, which does not count), one below.
    const std::vector<MatchImage::ResultEntry> matches = {Match(50, 10.7, 3), Match(10, 10.2, 2),
                                                          Match(30, 40, 1)};
    const struct
    {
        C::OrderType order;
        std::vector<int> expected; // indexes into matches
    } cases[] = {
        {C::kBestFirst, {2, 1, 0}},   {C::kTopToBottom, {1, 0, 2}}, {C::kLeftToRight, {1, 2, 0}},
        {C::kBottomToTop, {2, 0, 1}}, {C::kRightToLeft, {0, 2, 1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.order));
        std::vector<MatchImage::ResultEntry> sorted = matches;
        C::SortMatchResults(sorted, c.order);
        ASSERT_EQ(sorted.size(), c.expected.size());
        for (size_t i = 0; i < sorted.size(); ++i)
            EXPECT_EQ(sorted[i].fuzz, matches[size_t(c.expected[i])].fuzz) << i;
    }
}

TEST(FoundImagesCollection, KeysLoadWithTheirDefaults)
{
    const QString type = QStringLiteral("FoundImages");
    const struct
    {
        QVariantMap stored;
        uint32_t fuzz;
        CFoundImagesCollection::OrderType order;
    } cases[] = {
        {Stored(type), 15, CFoundImagesCollection::kBestFirst},
        {Stored(type, {{"Fuzz", -1}, {"SortOrder", "TopToBottom"}}), 15,
         CFoundImagesCollection::kTopToBottom},
        {Stored(type, {{"Fuzz", "20"}, {"SortOrder", "topToBottom"}}), 15,
         CFoundImagesCollection::kBestFirst},
        {Stored(type, {{"Fuzz", qint64(4294967295)}}), 4294967295u, CFoundImagesCollection::kBestFirst},
        {Stored(type, {{"Fuzz", qint64(4294967296)}}), 15, CFoundImagesCollection::kBestFirst},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(QVFormat("%@", c.stored).toStdString());
        const auto loaded = CBaseCollection::CreateFromPropertyList(c.stored);
        const auto& found = static_cast<const CFoundImagesCollection&>(*loaded);
        EXPECT_EQ(found.mFuzz, c.fuzz);
        EXPECT_EQ(found.mSortOrder, c.order);
        EXPECT_EQ(found.mScreenArea.CopyToPropertyList(), HScreenArea().CopyToPropertyList());
    }
    // An area that is not a dictionary refuses the whole collection.
    EXPECT_THROW(CBaseCollection::CreateFromPropertyList(Stored(type, {{"ScreenArea", "ScreenAll"}})),
                 XException);

    const auto full = LookFor(ScreenPiece(0, 0, 4, 4));
    full->mSortOrder = CFoundImagesCollection::kRightToLeft;
    full->mDisplayMatches = true;
    const QVariantMap saved = full->CopyToPropertyList();
    EXPECT_EQ(saved.value("SortOrder"), QStringLiteral("RightToLeft"));
    EXPECT_EQ(saved.value("Fuzz"), qint64(0));
    EXPECT_TRUE(PlistEqual(CBaseCollection::CreateFromPropertyList(saved)->CopyToPropertyList(), saved));
}

class FoundImagesRun : public FreshVariableStoreTest
{
protected:
    void TearDown() override
    {
        VariableInstanceInformation::FinishFakeInstance();
        FreshVariableStoreTest::TearDown();
    }
};

TEST_F(FoundImagesRun, AnswersNotYetUntilFoundThenEachMatchAsTheFoundImage)
{
    ScopedDesktop installed(std::make_shared<SimulatedDesktop>());
    const VariableInstanceInformation scope(QUuid::createUuid(), QUuid::createUuid());
    VariableInstanceInformation::StartFakeInstance(scope);
    auto collection = LookFor(ScreenPiece(240, 150, 30, 30));
    collection->CollectionTestStart();
    EXPECT_TRUE(collection->CollectionGetNext().IsNotYet());
    const CollectionAnswer first = FirstReady(*collection);
    ASSERT_TRUE(first.IsItem());
    EXPECT_EQ(first.Text(), QStringLiteral("240,150,30,30,0"));
    EXPECT_EQ(QVVariables::GetExecutionGroupSpecialValue(scope, kQVVariablesLastFoundImage), first.Text());
    EXPECT_TRUE(collection->CollectionGetNext().IsNothing());

    // Without an image nothing is searched.
    auto empty = LookFor(std::nullopt);
    empty->CollectionTestStart();
    EXPECT_TRUE(empty->CollectionGetNext().IsNothing());
}

TEST_F(FoundImagesRun, AnAbortedSearchsResultIsIgnored)
{
    ScopedDesktop installed(std::make_shared<SimulatedDesktop>());
    VariableInstanceInformation::StartFakeInstance(
        VariableInstanceInformation(QUuid::createUuid(), QUuid::createUuid()));
    auto aborted = LookFor(ScreenPiece(240, 150, 30, 30));
    aborted->CollectionTestStart();
    const unsigned long long token = aborted->SearchToken();
    ASSERT_NE(token, 0u);
    aborted->CollectionTestAbort();
    // A completion arriving now finds its token abandoned and keeps nothing.
    aborted->MatchCompleted(token, {Match(1, 2, 0)});
    EXPECT_TRUE(aborted->CollectionGetNext().IsNothing());

    // Searches run one after the other: once a later one has answered, the aborted one has too.
    auto later = LookFor(ScreenPiece(240, 150, 30, 30));
    later->CollectionTestStart();
    EXPECT_TRUE(FirstReady(*later).IsItem());
    TestSupport::RunPendingEvents();
    EXPECT_TRUE(aborted->CollectionGetNext().IsNothing());

    // A collection that goes away mid-search is not called back.
    auto dropped = LookFor(ScreenPiece(240, 150, 30, 30));
    dropped->CollectionTestStart();
    dropped.reset();
    later->CollectionTestStart();
    EXPECT_TRUE(FirstReady(*later).IsItem());
    TestSupport::RunPendingEvents();
    EXPECT_EQ(ThreadFinished::PendingCount(), 0u);
}
