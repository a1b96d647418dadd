#include <algorithm>
#include <random>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <sys/stat.h>

#include <QDir>
#include <QFile>

#include "Actions/Sources/MatchImage.h"
#include "DesktopTestSupport.h"
#include "LogTestSupport.h"
#include "Platform/Folders.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "TestSupport.h"
#include "Utility/Scheduling/ThreadFinished.h"

using Platform::SimulatedDesktop;
using Platform::XDesktop;
using Result = MatchImage::MatchResult;
using Entry = MatchImage::ResultEntry;

namespace
{

// Noise in 20..230, so that adding a constant to a channel never clips.
cv::Mat Noise(int width, int height, unsigned seed)
{
    cv::Mat image(height, width, CV_8UC3);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> value(20, 230);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(value(random)), uchar(value(random)), uchar(value(random)));
    return image;
}

Result WithFuzzes(std::vector<float> fuzzes)
{
    Result result;
    for (float fuzz : fuzzes)
        result.entries[size_t(result.count++)] = Entry{double(result.count), 0, 1, 1, fuzz};
    return result;
}

} // namespace

TEST(MatchImage, QuickSelectAgreesWithSorting)
{
    std::mt19937 random(7);
    for (size_t n : {1u, 2u, 220u, 221u, 1000u, 5003u})
        for (int distinct : {3, 1000000})
        {
            std::uniform_int_distribution<int> value(0, distinct);
            std::vector<float> values(n);
            for (float& v : values)
                v = float(value(random));
            std::vector<float> sorted = values;
            std::sort(sorted.begin(), sorted.end());
            const size_t k = std::min<size_t>(220, n);
            EXPECT_EQ(MatchImage::QuickSelect(values, k), sorted[k - 1]) << n << " values, " << distinct;
        }
}

TEST(MatchImage, UniquenessAndAnswers)
{
    const std::pair<std::vector<float>, bool> cases[] = {
        {{}, false}, {{7}, true}, {{0.0f, 0.3f}, false}, {{0.4f, 1.0f}, true}, {{0.6f, 1.0f}, false},
    };
    for (const auto& [fuzzes, unique] : cases)
        EXPECT_EQ(MatchImage::IsUnique(WithFuzzes(fuzzes)), unique) << fuzzes.size();
    EXPECT_EQ((Entry{10, 20, 30, 40, 2.5f}.AnswerString()), QStringLiteral("10,20,30,40,3"));
    EXPECT_EQ((Entry{10.5, -10.5, 30, 40, 0.49f}.AnswerString()), QStringLiteral("11,-11,30,40,0"));
}

TEST(MatchImage, NearHitsMergeAboveThreeQuarters)
{
    auto merged = [](int secondY) {
        MatchImage::RoughSlots candidates;
        candidates[0] = MatchImage::RoughCandidate{0, 0, 20, 20, 5};
        candidates[1] = MatchImage::RoughCandidate{30, 30, 20, 20, 4};
        candidates[2] = MatchImage::RoughCandidate{0, secondY, 20, 20, 3};
        MatchImage::MergeNearHits(candidates, 5);
        return candidates;
    };
    // 16 of 20 rows shared: 80% — one candidate covering both, with the better score.
    const auto four = merged(4);
    EXPECT_EQ(four[0].height, 24);
    EXPECT_EQ(four[0].score, 3);
    EXPECT_EQ(four[2].score, MatchImage::kEmptyScore);
    EXPECT_EQ(four[1].score, 4);
    // 15 of 20 rows: exactly 75% does not merge.
    const auto five = merged(5);
    EXPECT_EQ(five[0].height, 20);
    EXPECT_EQ(five[2].score, 3);
}

TEST(MatchImage, KeepsAtMostAHundredMatches)
{
    Result result;
    for (int i = 0; i < 100; ++i)
        MatchImage::AddMatch(result, Entry{double(i), 0, 10, 10, float(i % 10)});
    ASSERT_EQ(result.count, 100);
    MatchImage::AddMatch(result, Entry{500, 0, 10, 10, 9.5f}); // worse than the worst (9): dropped
    EXPECT_EQ(result.count, 100);
    EXPECT_EQ(result.entries[99].fuzz, 9);
    MatchImage::AddMatch(result, Entry{501, 0, 10, 10, 9}); // as bad as the worst: replaces it
    EXPECT_EQ(result.count, 100);
    EXPECT_TRUE(std::any_of(result.entries.begin(), result.entries.begin() + 100,
                            [](const Entry& e) { return e.x == 501; }));
    MatchImage::AddMatch(result, Entry{3.0005, 0, 10, 10, 0}); // the same place again
    EXPECT_FALSE(std::any_of(result.entries.begin(), result.entries.begin() + 100,
                             [](const Entry& e) { return e.x == 3.0005; }));
    EXPECT_TRUE(std::is_sorted(result.entries.begin(), result.entries.begin() + 100,
                               [](const Entry& a, const Entry& b) { return a.fuzz < b.fuzz; }));
}

TEST(MatchImage, SlicedScoresEqualOneCall)
{
    const cv::Mat source = Noise(160, 420, 1), target = Noise(17, 23, 2);
    cv::Mat whole;
    cv::matchTemplate(source, target, whole, cv::TM_SQDIFF);
    const cv::Mat sliced = MatchImage::ParallelMatchTemplate(source, target);
    ASSERT_EQ(sliced.size(), whole.size());
    // OpenCV correlates large images through transforms, so sums agree to float precision.
    double largest = 0;
    cv::minMaxLoc(whole, nullptr, &largest);
    EXPECT_LE(cv::norm(sliced, whole, cv::NORM_INF), largest * 1e-5);
}

TEST(MatchImage, FindsExactAndFuzzyMatches)
{
    const cv::Mat source = Noise(400, 300, 3);
    const cv::Mat target = source(cv::Rect(123, 77, 40, 30)).clone();
    for (float divisor : {1.0f, 2.0f})
    {
        const Result exact = MatchImage::PerformMatch(source, target, divisor, 0);
        ASSERT_GE(exact.count, 1) << divisor;
        EXPECT_EQ(exact.entries[0].AnswerString(), QStringLiteral("123,77,40,30,0")) << divisor;
        EXPECT_TRUE(exact.unique) << divisor;
    }
    // Fuzz 0 accepts a summed squared difference per pixel below 100: 9² passes, 10² does not.
    for (const auto& [shift, found] : {std::pair{9, true}, std::pair{10, false}})
    {
        cv::Mat shifted = target.clone();
        shifted.forEach<cv::Vec3b>([shift = shift](cv::Vec3b& p, const int*) { p[1] = uchar(p[1] + shift); });
        EXPECT_EQ(MatchImage::PerformMatch(source, shifted, 1, 0).count > 0, found) << shift;
    }
    // Fuzz 100: below 10,100 (100²); a shift of 100 in one channel is 10,000.
    cv::Mat far = target.clone();
    far.forEach<cv::Vec3b>([](cv::Vec3b& p, const int*) { p[0] = uchar(p[0] > 120 ? p[0] - 100 : p[0] + 100); });
    EXPECT_GT(MatchImage::PerformMatch(source, far, 1, 100).count, 0);

    // A target larger than the area: nothing, and no error.
    EXPECT_EQ(MatchImage::PerformMatch(target, source, 1, 0).count, 0);
    // A map of 220 positions or fewer makes every position a candidate: an exact small hit.
    const cv::Mat small = Noise(20, 20, 4);
    EXPECT_EQ(MatchImage::PerformMatch(small, small(cv::Rect(5, 6, 10, 10)).clone(), 1, 0).entries[0].AnswerString(),
              QStringLiteral("5,6,10,10,0"));
}

TEST(MatchImage, TwoCopiesAreNotUnique)
{
    cv::Mat source = Noise(300, 200, 5);
    const cv::Mat target = source(cv::Rect(10, 10, 30, 30)).clone();
    target.copyTo(source(cv::Rect(200, 150, 30, 30)));
    const Result result = MatchImage::PerformMatch(source, target, 1, 0);
    ASSERT_EQ(result.count, 2);
    EXPECT_FALSE(result.unique);
}

// The whole request: captured through a screen area, matched on other threads, answered on the
// main thread in screen coordinates.
TEST(MatchImage, MatchDisplayAnswersInScreenCoordinates)
{
    auto desktop = std::make_shared<SimulatedDesktop>();
    XDesktop::Install(desktop);
    HScreenArea area;
    area.LoadFromPropertyList(QVariantMap{{"ScreenAreaType", "Area"}, {"Left", "100"}, {"Top", "100"},
                                          {"Width", "200"}, {"Height", "150"}});
    const QVImage target = ScreenPiece(150, 140, 40, 30);

    struct Outcome
    {
        bool done = false, found = false, unique = false;
        std::vector<Entry> results;
        QString answer;
    };
    auto run = [&](unsigned long long token) {
        auto outcome = std::make_shared<Outcome>();
        // The desktop's smooth gradient makes near positions almost as good: ask for all.
        MatchImage::MatchDisplay(token, area, target, 0, true,
                                 [outcome](const std::optional<QString>& error, bool found, bool unique,
                                           const std::vector<Entry>& results, const QString& answer) {
                                     EXPECT_FALSE(error);
                                     *outcome = Outcome{true, found, unique, results, answer};
                                 });
        EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return outcome->done; }));
        return *outcome;
    };
    const unsigned long long searching = ThreadFinished::GetNewToken();
    const Outcome found = run(searching);
    // The token is the caller's to finish, as an action does when it reads the answer.
    ThreadFinished::Finished(searching);
    EXPECT_TRUE(found.found);
    EXPECT_EQ(found.answer, QStringLiteral("150,140,40,30,0"));

    // An action aborted before the search: the empty outcome.
    const unsigned long long aborted = ThreadFinished::GetNewToken();
    ThreadFinished::Abandon(aborted);
    const Outcome empty = run(aborted);
    EXPECT_FALSE(empty.found);
    EXPECT_TRUE(empty.results.empty());
    EXPECT_TRUE(empty.answer.isEmpty());
    XDesktop::Install(nullptr);
}

// The search's diagnostic files show the screen: they go to a folder of the engine's own that
// only this user can open, and a link planted in their place is not followed.
TEST(MatchImage, DiagnosticsStayPrivate)
{
    ScopedLogPreferences logging(QVariantMap{{QStringLiteral("Debug"), QStringLiteral("SaveFindImage")}});
    const QString folder = Platform::CacheHomeFolder() + QStringLiteral("/Quavrel/FindImage");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString victim = Platform::CacheHomeFolder() + QStringLiteral("/victim");
    QFile(victim).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(victim, folder + QStringLiteral("/source.txt")));

    const cv::Mat source = Noise(60, 40, 9);
    EXPECT_EQ(MatchImage::PerformMatch(source, source(cv::Rect(3, 4, 10, 10)).clone(), 1, 0).count, 1);
    struct stat info{};
    ASSERT_EQ(::stat(folder.toLocal8Bit().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/locations.txt")));
    EXPECT_EQ(QFileInfo(victim).size(), 0);

    // The saved image shows what was searched.
    QFile saved(folder + QStringLiteral("/source.tiff"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const auto shown = QVImage::FromEncodedData(saved.readAll());
    ASSERT_TRUE(shown && shown->PixelSize() == QSize(source.cols, source.rows));
    EXPECT_EQ(cv::norm(MatchImage::BGRImage(*shown), source, cv::NORM_INF), 0);
}
