// The found-image overlay: every match of an image search painted as a translucent box with its
// fuzz, over everything on the screen, for two seconds (one at full strength, one fading). One
// click-through overlay window per screen that has a match, reused while matches keep coming and
// closed after ten idle seconds, so repeated searches do not make and break windows each time.
// It never takes focus, so the search that showed it does not change which window a macro works
// on. Main thread only; every step runs on Platform::Clock.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QRectF>
#include <QString>

#include "Actions/Sources/MatchImage.h"
#include "Platform/Clock.h"

struct FindImageDisplayEntry
{
    QRectF rectangle; // global top-down coordinates
    float fuzz = 0;
    uint8_t colorIndex = 0; // 0 green, 1 dark green, 2 orange
    double expiry = 0;      // absolute time
    float alpha = 1;
};

class FindImageWindowController;

class FindImageMasterController
{
public:
    static constexpr double kShowSeconds = 2.0;
    static constexpr double kRenderInterval = 0.1;
    static constexpr double kIdleCheckInterval = 4.0;
    static constexpr double kIdleSeconds = 10.0;
    // A flood of matches keeps only the newest.
    static constexpr size_t kMaxEntries = 1000;

    // Shows every match. Without a GUI application there are no windows: that is logged once
    // and nothing is shown.
    static void AddMatches(const std::vector<MatchImage::ResultEntry>& matches, bool matchWithoutDuplicates,
                           bool requiresUniqueMatch);
    static std::vector<FindImageDisplayEntry> displayEntries();
    // The window number of the first overlay window (made before the others, so the lowest of
    // them: a capture below it leaves them all out), 0 when there is none.
    static uint64_t WindowID();

    // The colour of a batch's first match and of the others, by the search's two flags.
    static uint8_t ColorIndex(bool first, bool matchWithoutDuplicates, bool requiresUniqueMatch);
    // "n%" with the fuzz rounded up, at most 99; empty for a box too small to hold it.
    static QString Label(float fuzz, const QSizeF& box);

    // The overlay windows now open (tests), in the order they were made.
    static std::vector<FindImageWindowController*> WindowControllers();
    // Closes every window and forgets every entry (tests).
    static void ResetForTesting();

    ~FindImageMasterController();
    void addMatches(const std::vector<MatchImage::ResultEntry>& matches, bool matchWithoutDuplicates,
                    bool requiresUniqueMatch);
    void render();
    void resetWindowControllers();
    void removeFindImageWindowController(FindImageWindowController* controller);
    const std::vector<FindImageDisplayEntry>& entries() const { return i_displayEntries; }

private:
    FindImageMasterController();
    static FindImageMasterController* Master(bool create);

    std::vector<std::unique_ptr<FindImageWindowController>> i_windowControllers;
    std::vector<FindImageDisplayEntry> i_displayEntries;
    std::unique_ptr<Platform::ClockTimer> i_timer;
    double i_renderTime = 0;
};
