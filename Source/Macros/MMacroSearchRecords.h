// Makes every macro's kept search record after a load, a slice at a time on the main loop while
// it has nothing else to do, so that the user's first search finds them ready instead of
// describing ten thousand macros at once. A search before the last slice is still right: it
// fills whatever records are missing itself. The slices first free the model that the load
// replaced (MMacroDomain::FreeRetiredGroups), which the load leaves for later.
#pragma once

#include <cstddef>

class MMacroSearchRecords
{
public:
    // Starts building (or starts again from the first macro when a build is under way). Main
    // thread; the first slice runs once the caller returns to the loop.
    static void BuildWhenIdle();
    static bool IsBuilding();

    // Each slice stops once it has held the loop this long; the rest of 5 ms is room for the
    // record being filled when the time runs out (the dearest take 2-3 ms).
    static constexpr double kSliceSeconds = 0.002;

    // Of the last build: its slices, the longest one, and the records it filled.
    struct Figures
    {
        size_t slices = 0;
        double longestSliceSeconds = 0;
        // The longest slice's time on the processor: what the slice cost, beside its wall time,
        // which other programs on a busy machine lengthen.
        double longestSliceCPUSeconds = 0;
        double totalSeconds = 0;
        // Of the whole time: freeing the model that the load replaced.
        double freeingSeconds = 0;
        size_t filled = 0;
    };
    static Figures LastBuild();

    // Tests: exactly this many records per slice, whatever the time (0: slices end by the time).
    static void SetRecordsPerSliceForTesting(size_t records);
};
