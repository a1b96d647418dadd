#include "Actions/Sources/MatchImage.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fcntl.h>
#include <future>
#include <latch>
#include <semaphore>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <opencv2/core.hpp>

#include "Defines/QVPreferences.h"
#include "Platform/Folders.h"
#include "Platform/Platform.h"
#include "Platform/XDispatchQueue.h"
#include "Utility/Images/ImageProcessing.h"
#include "Utility/Scheduling/ThreadFinished.h"
#include "XCAF/XErrorHandler.h"

namespace
{

int ProcessorCount()
{
    static const int count = int(std::max(1u, std::thread::hardware_concurrency()));
    return count;
}

// Bounds the slices that run at once across all searches.
std::counting_semaphore<>& JobSemaphore()
{
    static std::counting_semaphore<> semaphore(2 * ProcessorCount());
    return semaphore;
}

// Slices run on their own pool: a search waiting on the shared pool for slices queued behind it
// on that same pool could wait for ever.
XDispatchQueue& SliceQueue()
{
    static auto* queue = new XDispatchQueue(QStringLiteral("MatchImage.Slices"), 2 * ProcessorCount());
    return *queue;
}

std::atomic<int> gSearchesUnderWay{0};

// Counts one display search for as long as any of its steps holds a copy.
struct SearchUnderWay
{
    SearchUnderWay() { ++gSearchesUnderWay; }
    ~SearchUnderWay() { --gSearchesUnderWay; }
    SearchUnderWay(const SearchUnderWay&) = delete;
    SearchUnderWay& operator=(const SearchUnderWay&) = delete;
};

XDispatchQueue& RequestQueue()
{
    static auto* queue = new XDispatchQueue(QStringLiteral("MatchImage.MatchDisplay"));
    return *queue;
}

QString RectText(double x, double y, double w, double h)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(x).arg(y).arg(w).arg(h);
}

// ---- Diagnostics ("SaveFindImage")

// The engine's own folder for these files: made 0700 and never reached through a link, since
// the files show screen contents.
QString DiagnosticsFolder()
{
    const QString folder = Platform::CacheHomeFolder() + QStringLiteral("/Quavrel/FindImage");
    const QByteArray path = folder.toLocal8Bit();
    const QByteArray parent = (Platform::CacheHomeFolder() + QStringLiteral("/Quavrel")).toLocal8Bit();
    ::mkdir(Platform::CacheHomeFolder().toLocal8Bit().constData(), 0700);
    ::mkdir(parent.constData(), 0700);
    ::mkdir(path.constData(), 0700);
    struct stat info{};
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return QString();
    ::chmod(path.constData(), 0700);
    return folder;
}

void WriteDiagnostic(const QString& folder, const char* name, const QByteArray& bytes)
{
    if (folder.isEmpty())
        return;
    const QByteArray path = (folder + u'/' + QLatin1String(name)).toLocal8Bit();
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
    {
        QVLog("always", "MatchImage could not write %@", QString::fromLocal8Bit(path));
        return;
    }
    for (qsizetype done = 0; done < bytes.size();)
    {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            break;
        done += n;
    }
    ::close(fd);
}

void WriteImageData(const QString& folder, const char* name, const cv::Mat& image)
{
    if (const auto encoded = QVImage::FromPixels(image))
        WriteDiagnostic(folder, name, encoded->EncodedData());
}

QByteArray PixelLines(const cv::Mat& image)
{
    QByteArray text;
    for (int y = 0; y < image.rows; ++y)
        for (int x = 0; x < image.cols; ++x)
        {
            const cv::Vec3b p = image.at<cv::Vec3b>(y, x);
            text += QByteArray::number(x) + ',' + QByteArray::number(y) + " R " + QByteArray::number(p[2]) + " G " +
                    QByteArray::number(p[1]) + " B " + QByteArray::number(p[0]) + '\n';
        }
    return text;
}

void DumpSaveFindImageBest(const QString& folder, const cv::Mat& map, float acceptable, float divisor,
                           const cv::Mat& source, const cv::Mat& target)
{
    struct Best
    {
        int x = 0, y = 0;
        float score = MatchImage::kEmptyScore;
    };
    std::array<Best, 4> bests;
    QByteArray locations = "acceptable " + QByteArray::number(double(acceptable), 'f', 6) + '\n';
    for (int y = 0; y < map.rows; ++y)
        for (int x = 0; x < map.cols; ++x)
        {
            const float score = map.at<float>(y, x);
            locations += QByteArray::number(x) + ',' + QByteArray::number(y) + " (" +
                         QByteArray::number(double(score), 'f', 6) + ") " +
                         QByteArray::number(score < acceptable ? 1 : 0) + '\n';
            Best candidate{x, y, score};
            for (Best& best : bests)
                if (candidate.score < best.score)
                    std::swap(candidate, best);
        }
    QByteArray bestText;
    for (const Best& best : bests)
        if (best.score < MatchImage::kEmptyScore)
            bestText += QByteArray::number(best.x) + ',' + QByteArray::number(best.y) + ' ' +
                        QByteArray::number(long(std::lround(best.x * divisor))) + ',' +
                        QByteArray::number(long(std::lround(best.y * divisor))) + " (" +
                        QByteArray::number(double(best.score), 'f', 6) + ")\n";
    WriteDiagnostic(folder, "bests.txt", bestText);
    WriteDiagnostic(folder, "locations.txt", locations);
    WriteDiagnostic(folder, "source.txt", PixelLines(source));
    WriteDiagnostic(folder, "target.txt", PixelLines(target));
}

cv::Mat Resized(const cv::Mat& image, float divisor)
{
    const cv::Size size(int(std::lroundf(float(image.cols) / divisor)), int(std::lroundf(float(image.rows) / divisor)));
    if (size.width <= 0 || size.height <= 0 || image.empty())
        return cv::Mat();
    if (size == image.size())
        return image;
    const ImageProcessing* processing = ImageProcessing::Get();
    if (!processing)
        return cv::Mat();
    cv::Mat reduced;
    processing->resize(image, reduced, size, 0, 0, cv::INTER_AREA);
    return reduced;
}

} // namespace

QString MatchImage::ResultEntry::AnswerString() const
{
    auto round = [](double value) { return long(std::lroundf(float(value))); };
    return QStringLiteral("%1,%2,%3,%4,%5")
        .arg(round(x))
        .arg(round(y))
        .arg(round(width))
        .arg(round(height))
        .arg(round(fuzz));
}

cv::Mat MatchImage::BGRImage(const QVImage& image, std::optional<QSize> size)
{
    const cv::Mat& pixels = image.Pixels();
    if (pixels.empty() || pixels.type() != CV_8UC4)
        return cv::Mat();
    // Drawn over opaque black: each channel times alpha.
    cv::Mat bgr(pixels.rows, pixels.cols, CV_8UC3);
    for (int y = 0; y < pixels.rows; ++y)
    {
        const uchar* in = pixels.ptr<uchar>(y);
        uchar* out = bgr.ptr<uchar>(y);
        for (int x = 0; x < pixels.cols; ++x, in += 4, out += 3)
        {
            const unsigned a = in[3];
            if (a == 255)
                out[0] = in[0], out[1] = in[1], out[2] = in[2];
            else
                for (int c = 0; c < 3; ++c)
                    out[c] = uchar((in[c] * a + 127) / 255);
        }
    }
    if (size && (size->width() != bgr.cols || size->height() != bgr.rows))
    {
        const ImageProcessing* processing = ImageProcessing::Get();
        if (size->width() <= 0 || size->height() <= 0 || !processing)
            return cv::Mat();
        cv::Mat scaled;
        processing->resize(bgr, scaled, cv::Size(size->width(), size->height()), 0, 0, cv::INTER_AREA);
        return scaled;
    }
    return bgr;
}

float MatchImage::Divisor(const QRectF& frame, const QRectF& allScreens)
{
    const double all = allScreens.width() * allScreens.height();
    const double ratio = all > 0 ? frame.width() * frame.height() / all : 1;
    const bool small = ratio < 0.25;
    QVLog("MatchImage", "smallish %d", int(small));
    return small ? QVPreferences::Get(QVPreferences::kFindImageSmallScaleDivisorID)
                 : QVPreferences::Get(QVPreferences::kFindImageBigScaleDivisorID);
}

cv::Mat MatchImage::ParallelMatchTemplate(const cv::Mat& source, const cv::Mat& target)
{
    const int mapHeight = source.rows - target.rows + 1;
    const int mapWidth = source.cols - target.cols + 1;
    const ImageProcessing* processing = ImageProcessing::Get();
    if (!processing)
        return cv::Mat();
    cv::Mat map(mapHeight, mapWidth, CV_32FC1);
    if (mapHeight < 100)
    {
        QVLog("MatchImage", "rheight %ld match single threaded", long(mapHeight));
        processing->matchTemplate(source, target, map, cv::TM_SQDIFF, cv::noArray());
        return map;
    }
    const int slices = std::min(mapHeight / 100 + 1, 2 * ProcessorCount());
    const int rowsPerSlice = mapHeight / slices + 1;
    QVLog("MatchImage", "rheight %ld match %ld slices", long(mapHeight), long(slices));
    int used = 0;
    for (int first = 0; first < mapHeight; first += rowsPerSlice)
        ++used;
    std::latch group(used);
    for (int first = 0; first < mapHeight; first += rowsPerSlice)
    {
        const int rows = std::min(rowsPerSlice, mapHeight - first);
        JobSemaphore().acquire();
        SliceQueue().Async([&, first, rows] {
            const cv::Mat part = source.rowRange(first, first + rows + target.rows - 1).clone();
            cv::Mat partMap;
            processing->matchTemplate(part, target, partMap, cv::TM_SQDIFF, cv::noArray());
            partMap.copyTo(map.rowRange(first, first + rows));
            JobSemaphore().release();
            group.count_down();
        });
    }
    group.wait();
    return map;
}

float MatchImage::QuickSelect(std::vector<float>& values, size_t k)
{
    size_t left = 0, right = values.size() - 1;
    while (left != right)
    {
        const size_t pivotIndex = (left + right) / 2;
        const float pivot = values[pivotIndex];
        std::swap(values[pivotIndex], values[right]);
        size_t store = left;
        for (size_t i = left; i < right; ++i)
            if (values[i] < pivot)
                std::swap(values[i], values[store++]);
        std::swap(values[store], values[right]);
        const size_t rank = store - left + 1;
        if (k == rank)
            return values[store];
        if (k < rank)
            right = store - 1;
        else
        {
            k -= rank;
            left = store + 1;
        }
    }
    return values[left];
}

MatchImage::RoughSlots MatchImage::RoughCandidates(const cv::Mat& scores, float acceptable, int targetWidth,
                                                   int targetHeight)
{
    RoughSlots candidates;
    int front = 0, back = kMaxRoughMatches - 1;
    for (int y = 0; y < scores.rows; ++y)
    {
        const float* row = scores.ptr<float>(y);
        for (int x = 0; x < scores.cols; ++x)
        {
            const float score = row[x];
            if (score < acceptable)
            {
                if (front < kMaxRoughMatches)
                    candidates[size_t(front++)] = RoughCandidate{x, y, targetWidth, targetHeight, score};
            }
            else if (score == acceptable && back >= front)
                candidates[size_t(back--)] = RoughCandidate{x, y, targetWidth, targetHeight, score};
        }
    }
    QVLog("MatchImage", "mc %d", front);
    return candidates;
}

void MatchImage::MergeNearHits(RoughSlots& candidates, float acceptable)
{
    auto holds = [&](const RoughCandidate& c) { return c.score <= acceptable && c.score < kEmptyScore; };
    auto overlap = [](int32_t a, int32_t aSize, int32_t b, int32_t bSize) {
        return a < b ? std::min(a + aSize - b, bSize) : std::min(b + bSize - a, aSize);
    };
    for (size_t i = 0; i < candidates.size(); ++i)
    {
        RoughCandidate& first = candidates[i];
        if (!holds(first))
            continue;
        for (size_t j = i + 1; j < candidates.size(); ++j)
        {
            RoughCandidate& other = candidates[j];
            if (!holds(other))
                continue;
            const int32_t ox = overlap(first.x, first.width, other.x, other.width);
            const int32_t oy = overlap(first.y, first.height, other.y, other.height);
            if (ox <= 0 || oy <= 0)
                continue;
            const float area = float(ox) * float(oy);
            if (area / float(first.width * first.height) > 0.75f || area / float(other.width * other.height) > 0.75f)
            {
                QVLog("MatchImage", "merge near by %.0f at %d,%d - %d,%d with %.0f at %d,%d - %d,%d", double(first.score),
                      first.x, first.y, first.width, first.height, double(other.score), other.x, other.y, other.width,
                      other.height);
                const int32_t left = std::min(first.x, other.x), top = std::min(first.y, other.y);
                const int32_t right = std::max(first.x + first.width, other.x + other.width);
                const int32_t bottom = std::max(first.y + first.height, other.y + other.height);
                first = RoughCandidate{left, top, right - left, bottom - top, std::min(first.score, other.score)};
                other = RoughCandidate{};
                j = i; // look again from the slot after i
            }
        }
    }
}

void MatchImage::AddMatch(MatchResult& result, const ResultEntry& match)
{
    constexpr double kSame = 0.0011920928955078125;
    for (int32_t i = 0; i < result.count; ++i)
    {
        const ResultEntry& seen = result.entries[size_t(i)];
        if (std::abs(seen.x - match.x) < kSame && std::abs(seen.y - match.y) < kSame &&
            std::abs(seen.width - match.width) < kSame && std::abs(seen.height - match.height) < kSame)
        {
            QVLog("MatchImage", "MatchImage seen already");
            return;
        }
    }
    if (result.count < kMaxResults)
    {
        QVLog("MatchImage", "MatchImage preliminary add match");
        result.entries[size_t(result.count++)] = match;
    }
    else if (result.entries[size_t(result.count - 1)].fuzz >= match.fuzz)
    {
        const ResultEntry& worst = result.entries[size_t(result.count - 1)];
        QVLog("MatchImage", "MatchImage preliminary replace match, delete %@",
              RectText(worst.x, worst.y, worst.width, worst.height));
        result.entries[size_t(result.count - 1)] = match;
    }
    else
    {
        QVLog("MatchImage", "MatchImage not good enough");
        return;
    }
    std::sort(result.entries.begin(), result.entries.begin() + result.count,
              [](const ResultEntry& a, const ResultEntry& b) { return a.fuzz < b.fuzz; });
}

bool MatchImage::IsUnique(const MatchResult& result)
{
    if (result.count == 0)
        return false;
    if (result.count == 1)
        return true;
    const float first = result.entries[0].fuzz, second = result.entries[1].fuzz;
    return !(second < 0.5f || first * 1.75f > second);
}

MatchImage::MatchResult MatchImage::PerformMatch(const cv::Mat& source, const cv::Mat& target, float divisor, long fuzz)
{
    MatchResult result;
    const ImageProcessing* processing = ImageProcessing::Get();
    if (!processing)
    {
        QVLog("always", "MatchImage::Match %@", ImageProcessing::NotAvailable());
        return result;
    }
    const bool save = XErrorHandler::MaybeShouldLog("SaveFindImage");
    const QString folder = save ? DiagnosticsFolder() : QString();
    if (save)
    {
        WriteImageData(folder, "source.tiff", source);
        WriteImageData(folder, "target.tiff", target);
    }

    // Rough pass on reduced copies.
    struct Rough
    {
        double x, y, width, height;
        float fuzz;
    };
    std::vector<Rough> rough;
    const cv::Mat reducedSource = Resized(source, divisor);
    const cv::Mat reducedTarget = Resized(target, divisor);
    if (reducedSource.empty() || reducedTarget.empty())
        QVLog("always", "MatchImage::Match GetScaledResults failed to create images");
    else if (reducedTarget.cols <= reducedSource.cols && reducedTarget.rows <= reducedSource.rows)
    {
        const cv::Mat map = ParallelMatchTemplate(reducedSource, reducedTarget);
        const size_t n = size_t(map.rows) * size_t(map.cols);
        std::vector<float> scores;
        scores.reserve(n);
        for (int y = 0; y < map.rows; ++y)
            scores.insert(scores.end(), map.ptr<float>(y), map.ptr<float>(y) + map.cols);
        QVLog("MatchImage", "width %ld height %ld n %ld kMaxRoughMatches %d", long(map.cols), long(map.rows), long(n),
              kMaxRoughMatches);
        const float acceptable = n > size_t(kMaxRoughMatches) ? QuickSelect(scores, kMaxRoughMatches)
                                                              : *std::max_element(scores.begin(), scores.end());
        if (save)
            DumpSaveFindImageBest(folder, map, acceptable, divisor, reducedSource, reducedTarget);
        RoughSlots candidates = RoughCandidates(map, acceptable, reducedTarget.cols, reducedTarget.rows);
        MergeNearHits(candidates, acceptable);
        const float pixels = float(reducedTarget.cols) * float(reducedTarget.rows);
        for (const RoughCandidate& c : candidates)
            if (c.score <= acceptable && c.score < kEmptyScore)
                rough.push_back(Rough{double(std::lroundf(float(c.x) * divisor)), double(std::lroundf(float(c.y) * divisor)),
                                      double(std::lroundf(float(c.width) * divisor)),
                                      double(std::lroundf(float(c.height) * divisor)), c.score / pixels / 100});
        QVLog("MatchImage", "MatchImage::Match result is %d", int(rough.size()));
    }
    if (rough.empty())
        return result;

    // Full-size check around each rough position.
    QVLog("MatchImage", "MatchImage found %d possibilities in scaled search", int(rough.size()));
    if (target.empty())
    {
        QVLog("always", "MatchImage::Match failed to create target image");
        return result;
    }
    const float targetPixels = float(target.cols) * float(target.rows);
    const float limit = float(targetPixels * float(fuzz + 1) * 100.0f);
    const cv::Rect bounds(0, 0, source.cols, source.rows);
    for (const Rough& r : rough)
    {
        cv::Rect window(int(std::floor(r.x)) - 4, int(std::floor(r.y)) - 4, int(std::ceil(r.width)) + 8,
                        int(std::ceil(r.height)) + 8);
        window &= bounds;
        QVLog("MatchImage", "GetSingleResult check in %@", RectText(window.x, window.y, window.width, window.height));
        // A window smaller than the target (only with divisors far above the defaults) is skipped.
        if (window.width < target.cols || window.height < target.rows)
            continue;
        cv::Mat map;
        processing->matchTemplate(source(window), target, map, cv::TM_SQDIFF, cv::noArray());
        float best = limit;
        int bestX = -1, bestY = -1;
        for (int y = 0; y < map.rows; ++y)
        {
            const float* row = map.ptr<float>(y);
            for (int x = 0; x < map.cols; ++x)
                if (row[x] < limit && (bestX < 0 || row[x] <= best))
                {
                    best = row[x], bestX = x, bestY = y;
                    QVLog("MatchImage", "found new best %.0f at %d,%d", double(best), x, y);
                }
        }
        if (bestX < 0)
        {
            QVLog("MatchImage", "No match found");
            continue;
        }
        const ResultEntry match{double(window.x + bestX), double(window.y + bestY), double(target.cols),
                                double(target.rows), best / targetPixels / 100};
        QVLog("MatchImage", "MatchImage possible match at %@ with fuzz %d",
              RectText(match.x, match.y, match.width, match.height), int(match.fuzz));
        AddMatch(result, match);
    }
    result.unique = IsUnique(result);
    return result;
}

int MatchImage::SearchesUnderWay()
{
    return gSearchesUnderWay.load();
}

void MatchImage::MatchDisplay(unsigned long long token, const HScreenArea& area, const QVImage& image, long fuzz,
                              bool wantAll, Completion block)
{
    QVAssertMainThread();
    if (!ImageProcessing::Get())
    {
        block(ImageProcessing::NotAvailable(), false, false, {}, QString());
        return;
    }
    QRectF frame;
    QVResult<QVImage> captured = area.CaptureCGImage(true, false, &frame, nullptr);
    if (!captured)
    {
        const QString error = captured.error().isEmpty() ? QStringLiteral("Screen capture failed") : captured.error();
        QVLog("always", "MatchImage::Match failed to create source image: %@", error);
        block(error, false, false, {}, QString());
        return;
    }
    auto shared = std::make_shared<Completion>(std::move(block));
    auto underWay = std::make_shared<SearchUnderWay>();
    RequestQueue().Async([token, frame, fuzz, wantAll, shared, underWay, source = std::move(captured).value(), image] {
        std::promise<void> done;
        std::future<void> setUp = done.get_future();
        Platform::RunOnMainThread([&] {
            const Completion& finish = *shared;
            if (ThreadFinished::IsFinished(token))
            {
                finish(std::nullopt, false, false, {}, QString());
                done.set_value();
                return;
            }
            cv::Mat sourcePixels = BGRImage(source);
            cv::Mat targetPixels = BGRImage(image);
            if (sourcePixels.empty() || targetPixels.empty())
            {
                QVLog("always", "MatchImage::Match failed to create images");
                finish(std::nullopt, false, false, {}, QString());
                done.set_value();
                return;
            }
            QVAssertText(std::round(sourcePixels.cols) == std::round(frame.width()),
                         "roundf( CGImageGetWidth( inSourceImage ) ) == roundf( inSourceFrame.size.width )");
            QVAssertText(std::round(sourcePixels.rows) == std::round(frame.height()),
                         "roundf( CGImageGetHeight( inSourceImage ) ) == roundf( inSourceFrame.size.height )");
            const float divisor = Divisor(frame, HScreenArea::GetAllScreenImageFrame());
            XDispatchQueue::Global().Async([=, underWay = underWay] {
                MatchResult result = PerformMatch(sourcePixels, targetPixels, divisor, fuzz);
                for (int32_t i = 0; i < result.count; ++i)
                {
                    result.entries[size_t(i)].x += frame.x();
                    result.entries[size_t(i)].y += frame.y();
                }
                Platform::RunOnMainThread([result, wantAll, shared, underWay] {
                    const std::vector<ResultEntry> results(result.entries.begin(), result.entries.begin() + result.count);
                    const bool found = result.count > 0 && (wantAll || result.unique);
                    (*shared)(std::nullopt, found, result.unique, results,
                              found ? results.front().AnswerString() : QString());
                });
            });
            done.set_value();
        });
        setUp.wait();
    });
}

namespace
{
MatchImage::ShowMatchesHook& ShowHook()
{
    static MatchImage::ShowMatchesHook hook;
    return hook;
}
} // namespace

void MatchImage::ShowMatches(const std::vector<ResultEntry>& matches, bool matchWithoutDuplicates,
                             bool requiresUniqueMatch)
{
    if (ShowHook())
        ShowHook()(matches, matchWithoutDuplicates, requiresUniqueMatch);
}

void MatchImage::SetShowMatchesHook(ShowMatchesHook hook)
{
    ShowHook() = std::move(hook);
}
