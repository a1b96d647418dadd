// Finding a control in the front window of the front application by the name a user typed
// ('OK', 'Save', 'Title:Don’t Save', 'Cancel[2]'), for the press-button action and the button
// condition. The walk runs on the accessibility thread, so a slow or hung application never
// blocks the main thread, and its result is delivered on the main thread.
//
// A table of waiting searches lets an owner abandon a search at any time: an abandoned search
// stops at its next step and never reports, and nothing is reported after the owner's token
// finished. While it walks, the search checks the front window about once a second and starts
// again on a new front window when it changed.
//
// The walk is bounded: at most 100 children of each element and a depth of 100.
#pragma once

#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "Platform/Accessibility.h"

class QVRRunningApplication;
class XAXWindowElement;

namespace QVNotifications
{
// In-process, on the main thread: the controls a FindButton::FindAll request found.
inline const QString kFindButtonResultsNotification = QStringLiteral("QV_FindButtonResults");
inline const QString kFindButtonResultsUUIDKey = QStringLiteral("UUID");       // the request's UUID
inline const QString kFindButtonResultsButtonsKey = QStringLiteral("Buttons"); // std::vector<FindButtonEntry>
} // namespace QVNotifications

// One control the walk considered, as the all-controls search collects them.
struct FindButtonEntry
{
    QString role;
    QStringList actions;
    std::optional<QString> name;
    std::optional<QString> title;
    std::optional<QString> identifier;
    std::optional<QString> desc;
    std::optional<QString> search;

    QString description() const;
    QString simpleDescription() const;
};

class FindButton
{
public:
    enum Selection : int32_t
    {
        kIs = 0,
        kContains = 1,
        kMatches = 2,
        kVaguelyEqual = 3, // as Is, with every naming attribute read and "[n]" picking the n-th
        kPrivateAll = 4,   // selects nothing; collects every named control
    };
    using SelectionType = Selection;

    class ResultReceiver
    {
    public:
        virtual ~ResultReceiver() = default;
        // The control found (nullopt: none) and whether a matching control was seen disabled.
        // Main thread.
        virtual void FindButtonResult(const std::optional<Platform::AccessibleElement>& element,
                                      bool sawDisabled) = 0;
        // Instead of a result: whether a matching control is enabled could not be read (the
        // application did not answer), so there is no answer to give; `message` says why. By
        // default, nothing was found. Main thread.
        virtual void FindButtonReadFailed(const QString& message)
        {
            (void)message;
            FindButtonResult(std::nullopt, false);
        }
    };

    // Main thread. Starts the search and returns at once; `receiver` must live until its result
    // arrives or the search is abandoned.
    static void Find(unsigned long long token, const QString& waitingKey, Selection selection, const QString& name,
                     bool requireEnabled, ResultReceiver* receiver);
    // Main thread. Collects every control of the application's focused (else main) window and
    // posts QV_FindButtonResults with `uuid` on the main thread; an application that is none or
    // has no window gives an empty list. The search holds a waiting entry keyed by `uuid` while
    // it runs and ends early when the entry is released.
    static void FindAll(const std::optional<QVRRunningApplication>& application, const QString& uuid);
    // Main thread: releases every waiting entry with the key; an empty key does nothing.
    static void Abandon(const QString& waitingKey);
    // Waiting entries in use (tests and diagnostics).
    static size_t PendingCount();

    // The walk itself over `window`, on the calling thread (the accessibility thread, or a test
    // or benchmark), without the waiting table or window checks. `all` receives the entries of
    // the all-controls search.
    static std::optional<Platform::AccessibleElement> SearchWindow(const XAXWindowElement& window,
                                                                   Selection selection, const QString& name,
                                                                   bool requireEnabled, bool* sawDisabled,
                                                                   std::vector<FindButtonEntry>* all = nullptr);
};
