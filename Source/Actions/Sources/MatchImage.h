// Finding an image (the target) inside a captured area of the screen (the source).
//
// Two passes: a rough pass matches reduced copies with OpenCV's squared-difference template
// matching in parallel row slices, keeps the 220 best positions (quick-select, not a sort) and
// merges positions covering nearly the same place; a full-size pass checks each in a window of
// the target's size plus 4 pixels and accepts it below the limit the fuzz sets.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QString>

#include "Actions/Sources/HScreenArea.h"
#include "Utility/Images/QVImage.h"

namespace cv
{
class Mat;
}

class MatchImage
{
public:
    static constexpr int kMaxRoughMatches = 220;
    static constexpr int kMaxResults = 100;

    struct ResultEntry
    {
        double x = 0, y = 0, width = 0, height = 0; // screen coordinates; the target's size
        float fuzz = 0; // squared channel differences summed, per target pixel, over 100

        // "x,y,width,height,fuzz", each rounded halves away from zero.
        QString AnswerString() const;
    };

    struct MatchResult
    {
        int32_t count = 0;
        bool unique = false;
        std::array<ResultEntry, kMaxRoughMatches> entries{}; // by ascending fuzz
    };

    struct RoughCandidate
    {
        int32_t x = 0, y = 0, width = 0, height = 0;
        float score = kEmptyScore;
    };
    static constexpr float kEmptyScore = 3.4028235e38f;
    using RoughSlots = std::array<RoughCandidate, kMaxRoughMatches>;

    // Called once, on the main thread: the error (capture failures only), whether a match was
    // found (one exists and it is unique or all were wanted), whether the best is unique, every
    // accepted match best first, and the best one's answer string (empty when not found).
    using Completion = std::function<void(const std::optional<QString>& error, bool found, bool unique,
                                          const std::vector<ResultEntry>& results, const QString& answer)>;

    // Main thread. Captures the area now; the search runs later on other threads unless the
    // capture fails, when `block` is called before this returns.
    static void MatchDisplay(unsigned long long token, const HScreenArea& area, const QVImage& image, long fuzz,
                             bool wantAll, Completion block);
    // Display searches started and not yet over, abandoned ones included: a search cannot be
    // stopped once its pixels are being compared, so whoever ends the process waits for this.
    static int SearchesUnderWay();

    // Main thread: shows a search's matches on the screen for a moment, for the searches below
    // the engine windows (conditions, collections); does nothing until the engine installs it.
    static void ShowMatches(const std::vector<ResultEntry>& matches, bool matchWithoutDuplicates,
                            bool requiresUniqueMatch);
    using ShowMatchesHook = std::function<void(const std::vector<ResultEntry>& matches,
                                               bool matchWithoutDuplicates, bool requiresUniqueMatch)>;
    static void SetShowMatchesHook(ShowMatchesHook hook);

    // The two passes over 8-bit BGR images, in image coordinates (any thread).
    static MatchResult PerformMatch(const cv::Mat& source, const cv::Mat& target, float divisor, long fuzz);
    // The squared-difference score map of `target` over `source`, in row slices when it has
    // 100 rows or more; the same map as one call gives.
    static cv::Mat ParallelMatchTemplate(const cv::Mat& source, const cv::Mat& target);
    // The k-th smallest value (1-based) of `values`, which it reorders.
    static float QuickSelect(std::vector<float>& values, size_t k);
    // The rough candidates of a score map: every score below `acceptable` from the front, ties
    // from the back while they fit.
    static RoughSlots RoughCandidates(const cv::Mat& scores, float acceptable, int targetWidth, int targetHeight);
    // Merges each candidate with later ones overlapping more than 75% of either's area.
    static void MergeNearHits(RoughSlots& candidates, float acceptable);
    // Keeps `match` unless it is a repeat; past 100 entries it replaces the worst when no worse.
    static void AddMatch(MatchResult& result, const ResultEntry& match);
    static bool IsUnique(const MatchResult& result);
    // The reduction factor for an area of `frame` among screens covering `allScreens`.
    static float Divisor(const QRectF& frame, const QRectF& allScreens);
    // 8-bit BGR from an image's pixels, transparent parts black; at `size` when given.
    static cv::Mat BGRImage(const QVImage& image, std::optional<QSize> size = std::nullopt);
};
