#include "Macros/MMacroSearchRecords.h"

#include <algorithm>
#include <vector>

#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "Platform/Platform.h"
#include "XCAF/XErrorHandler.h"

namespace
{

bool gBuilding = false;
bool gSlicePosted = false;
// Macros before this place in the domain's order have their records; valid for gGeneration.
size_t gCursor = 0;
uint64_t gGeneration = 0;
size_t gRecordsPerSlice = 0;
MMacroSearchRecords::Figures gFigures;

void PostSlice();

void RunSlice()
{
    gSlicePosted = false;
    if (!gBuilding)
        return;
    const Platform::SliceTimer timer;
    // The model that the load replaced goes first: freeing it is what the load left for later.
    if (MMacroDomain* domain = MMacroDomain::Get())
    {
        const bool more = domain->FreeRetiredGroups(timer, MMacroSearchRecords::kSliceSeconds);
        const double freeing = timer.ElapsedSeconds();
        if (freeing > 0)
        {
            gFigures.freeingSeconds += freeing;
            if (more)
            {
                ++gFigures.slices;
                gFigures.totalSeconds += freeing;
                gFigures.longestSliceSeconds = std::max(gFigures.longestSliceSeconds, freeing);
                gFigures.longestSliceCPUSeconds = std::max(gFigures.longestSliceCPUSeconds, timer.CPUSeconds());
                PostSlice();
                return;
            }
        }
    }
    // A change of the model may have made any record stale: walk again from the first macro.
    // Records still good are passed over at the cost of a check.
    if (const uint64_t generation = MMacroSerializedObject::SearchRecordsGeneration(); generation != gGeneration)
    {
        gGeneration = generation;
        gCursor = 0;
    }
    size_t index = 0;
    size_t filled = 0;
    bool more = false;
    // Walked from the start on every slice rather than kept as pointers, which a change of the
    // model between slices could leave dangling; groups wholly before the cursor are passed over
    // by their count.
    std::vector<MMacro*> macros;
    MMacroDomain::DoForEveryMacroGroup(
        [&](MMacroGroup* group)
        {
            const size_t count = group->MacroCount();
            if (more || index + count <= gCursor)
            {
                index += count;
                return;
            }
            macros.clear();
            group->GetEveryMacro(macros);
            for (MMacro* macro : macros)
            {
                if (index++ < gCursor)
                    continue;
                // A slice size set by a test replaces the time bound, so the slices do not
                // depend on how busy the machine is.
                if (filled > 0 && (gRecordsPerSlice > 0 ? filled >= gRecordsPerSlice
                                                        : timer.ElapsedSeconds() >= MMacroSearchRecords::kSliceSeconds))
                {
                    more = true;
                    return;
                }
                filled += macro->PrepareSearchRecord() ? 1 : 0;
                gCursor = index;
            }
        });
    const double seconds = timer.ElapsedSeconds();
    ++gFigures.slices;
    gFigures.filled += filled;
    gFigures.totalSeconds += seconds;
    gFigures.longestSliceSeconds = std::max(gFigures.longestSliceSeconds, seconds);
    gFigures.longestSliceCPUSeconds = std::max(gFigures.longestSliceCPUSeconds, timer.CPUSeconds());
    // Filling a record can itself change the model's generation (an untitled macro naming
    // itself): the walk is over only when nothing changed under it.
    if (more || MMacroSerializedObject::SearchRecordsGeneration() != gGeneration)
        PostSlice();
    else
    {
        gBuilding = false;
        QVLog("ReloadTiming",
              "Search records made: %llu in %llu slices, longest %.2f ms, longest on the processor %.2f ms, "
              "all %.2f ms, previous model freed %.2f ms",
              (unsigned long long)gFigures.filled, (unsigned long long)gFigures.slices,
              gFigures.longestSliceSeconds * 1e3, gFigures.longestSliceCPUSeconds * 1e3,
              gFigures.totalSeconds * 1e3, gFigures.freeingSeconds * 1e3);
    }
}

void PostSlice()
{
    if (gSlicePosted)
        return;
    gSlicePosted = true;
    // A posted call runs after whatever the loop already holds (input, replies, timers due), so
    // the records are made only while nothing else waits.
    Platform::RunOnMainThread(RunSlice);
}

} // namespace

void MMacroSearchRecords::BuildWhenIdle()
{
    gBuilding = true;
    gCursor = 0;
    gGeneration = 0;
    gFigures = Figures();
    size_t macros = 0;
    MMacroDomain::DoForEveryMacroGroup([&](MMacroGroup* group) { macros += group->MacroCount(); });
    MMacro::ExpectSearchRecords(macros);
    PostSlice();
}

bool MMacroSearchRecords::IsBuilding()
{
    return gBuilding;
}

MMacroSearchRecords::Figures MMacroSearchRecords::LastBuild()
{
    return gFigures;
}

void MMacroSearchRecords::SetRecordsPerSliceForTesting(size_t records)
{
    gRecordsPerSlice = records;
}
