// The running applications in order of use: the front application first, then the others from
// the most to the least recently front. The one place from which the engine learns that the
// front application changed, that an application launched or that one quit: each consistent
// observation of the source is compared with the list and the differences are broadcast
// (XRunningApplicatioNotification) as launches, then the front change, then quits.
//
// The engine's own activations (palettes, prompts) never change the front application. An
// observation whose front application is not among the running ones is ignored until the
// source is consistent again, which then reports everything at once.
//
// Before Start and after Stop, look-ups read the source afresh on each call, in the source's
// order. Main thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "XCAF/QVRRunningApplication.h"

class RunningApplicationsSource;

// What the list needs of higher layers, bound once at start with the program's other hooks: the
// recently quit list that hangs off the list, and matching names against a user's pattern
// (which goes through the regex extension and its time limit). Unset, the recently quit list
// hears nothing and no name matches a pattern.
struct RunningApplicationsListHooks
{
    std::function<void()> startRecentApplications;
    std::function<void()> stopRecentApplications;
    std::function<void(const QVRRunningApplication&)> applicationLaunched;
    std::function<void(const QVRRunningApplication&)> applicationQuit;
    std::function<bool(const QString& text, const QString& pattern)> matchesPattern;
};

enum FindApplicationWithNameMethodType : int
{
    kFindApplicationWithNameEquals = 0,
    kFindApplicationWithNameContains = 1,
    kFindApplicationWithNameMatchesRegex = 2,
};

class XRunningApplicationsList
{
public:
    // Fills the list silently from the source, then broadcasts every change. Starts the
    // recently quit list too.
    static void Start();
    static void Stop();
    static bool Stopped();

    // 0 and 1: the front application (a foreground one; without any, the engine's own
    // record). Other n: the n-th foreground application in order of use, negative n counted
    // from the end (-1 the least recently used); none out of range. Without a started list
    // and with a source that cannot tell, none.
    static std::optional<QVRRunningApplication> GetApplication(long n);
    static std::vector<QVRRunningApplication> GetForegroundApplicationsSortedByUse();
    static std::vector<QVRRunningApplication> GetForegroundApplicationsSortedAlphabetically();
    // Background applications included.
    static std::vector<QVRRunningApplication> GetAllApplicationsSortedByUse();
    static std::vector<QVRRunningApplication> GetApplicationsSortedByUse()
    {
        return GetAllApplicationsSortedByUse();
    }
    static long CountForegroundApplications();
    // The foreground application after the front one in alphabetical order, wrapping.
    static std::optional<QVRRunningApplication> GetNextApplication();
    // Changes with every change of the list or its order; callers cache derived data by it.
    static uint64_t RunningApplicationListSeed();

    static std::optional<QVRRunningApplication>
    FindApplicationWithRunningApplication(const QVRRunningApplication& application);
    // Exact path comparison.
    static std::optional<QVRRunningApplication> FirstApplicationWithPath(const QString& path);
    // Bundle identifiers compare ignoring letter case.
    static std::optional<QVRRunningApplication> FirstApplicationWithBundleID(const QString& bundleID);
    static std::vector<QVRRunningApplication> FindApplicationsWithBundleID(const QString& bundleID);
    static std::optional<QVRRunningApplication>
    FirstApplicationWithBundleIDFrom(const QStringList& bundleIDs);
    // The name loses a trailing ".app" (then ".xpc") except for the pattern of method 2.
    static std::optional<QVRRunningApplication> FirstApplicationWithName(const QString& name, int method);

    // Takes the next observation now instead of waiting for the queued one (tests).
    static void UpdateNow();
    // Replaces the desktop's source (tests); nullptr restores it. Before Start.
    static void SetSourceForTesting(std::shared_ptr<RunningApplicationsSource> source);
    static void SetHooks(RunningApplicationsListHooks hooks);
    // Told the bundle identifier of every new front application the source reports, the
    // engine's included (the unlock trigger). Empty: nobody.
    static void SetLowLevelFrontApplicationHook(std::function<void(const QString&)> hook);
    // Diagnostic: logs the front application and the first five of the list.
    static void hackDump(const QString& label);
};
