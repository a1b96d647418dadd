// One application wherever the system stores or passes one: in application actions and
// triggers, application lists, targets of keystrokes and menus, exclusion lists and the
// recently quit list. A small copyable value made from a running process, a process
// identifier, an application path or URL, or its saved dictionary; it finds the running
// instance by its match type and performs the everyday operations on the application.
//
// Here the desktop-file ID (without ".desktop") stands in for the bundle identifier, and an
// application file is a program or a `.desktop` file. Main thread.
#pragma once

#include <optional>

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include "MFramework/XIcon.h"
#include "XCAF/QVRRunningApplication.h"
#include "XCAF/XAlias.h"

enum ApplicationIdentifierMatchType : int32_t
{
    kApplicationIdentifierMatchDefault = 0,
    kApplicationIdentifierMatchPath = 1,
    kApplicationIdentifierMatchBundleID = 2,
};

// Non-zero: a background-only process counts as not running.
using GetRunningApplicationBackground = int;

// What a click with modifier keys does to an application in menus and palettes.
enum ApplyModifiersToApplicationResult : int
{
    kApplyModifiersActivate = 0,
    kApplyModifiersActivateWithoutNew = 1,
    kApplyModifiersActivateHideOthers = 2,
    kApplyModifiersActivateHideOthersWithoutNew = 3,
    kApplyModifiersHide = 4,
    kApplyModifiersGetInfo = 5,
    kApplyModifiersReveal = 6,
    kApplyModifiersQuit = 7,
};

class XApplicationIdentifier
{
public:
    // While an object of this class lives (on the main thread), each stored path is resolved
    // once: the file system is taken as it stood when the path was first resolved. Work that
    // resolves the same paths many times in one go (a list rebuilding its rows) holds one for
    // just that work, so nothing is kept past it. Scopes nest; the outermost one decides.
    class ResolvedPathScope
    {
    public:
        ResolvedPathScope();
        ~ResolvedPathScope();
        ResolvedPathScope(const ResolvedPathScope&) = delete;
        ResolvedPathScope& operator=(const ResolvedPathScope&) = delete;

    private:
        bool mOwns = false;
    };

    // Names no application.
    XApplicationIdentifier() = default;
    // The identity of a running process (match type Default); a null one gives an empty
    // identity named "Unknown".
    explicit XApplicationIdentifier(const QVRRunningApplication& application);
    // The application at `path` (a program or a `.desktop` file).
    explicit XApplicationIdentifier(const QString& path);
    // The application at `path`, found again by `match`.
    XApplicationIdentifier(const QString& path, ApplicationIdentifierMatchType match);
    explicit XApplicationIdentifier(const QUrl& url);
    // Throws XException "dictionary && dictionary->IsCorrectTypeID()" for a non-dictionary.
    explicit XApplicationIdentifier(const QVariant& propertyList);
    // The running process's identity; empty and unnamed when the desktop does not list it.
    static XApplicationIdentifier FromProcessIdentifier(qint64 processIdentifier);

    void Reset();
    void Initialize() { Reset(); }
    // Throws for a non-dictionary; malformed keys never throw.
    void LoadFromPropertyList(const QVariant& propertyList);
    QVariantMap CopyToPropertyList() const;

    bool HasValue() const;
    const QString& GetName() const { return mName; }
    const QString& GetBundleIdentifier() const { return mBundleIdentifier; }
    // The application file's path while something exists there, symbolic links resolved.
    std::optional<QString> GetPath() const;
    QUrl GetURL() const;
    bool Exists() const { return GetPath().has_value(); }
    // GetPath, else the remembered path: applications of another machine (or of the simulated
    // desktop, or uninstalled since) still compare, and show, by where they were.
    std::optional<QString> ComparablePath() const;
    // The icon of the application's desktop entry (the application file, else the entry
    // installed for the identifier), else the built-in GenericApplication.
    XIcon GetXIcon() const;
    ApplicationIdentifierMatchType GetMatchType() const { return mMatch; }
    void SetMatchType(ApplicationIdentifierMatchType match) { mMatch = match; }
    // The application's current path looks like one the system moved it to for a first run
    // from a download; false for an identity naming no file or identifier.
    bool IsTranslocated() const;

    std::optional<QVRRunningApplication>
    GetRunningApplication(GetRunningApplicationBackground background = 0) const;
    bool IsRunning() const { return GetRunningApplication().has_value(); }
    bool IsFrontmost() const;
    bool GetPID(qint64& pid, GetRunningApplicationBackground background = 0) const;

    int StrictCompareWithSame(const XApplicationIdentifier& other) const;
    bool SameSpecificApplication(const XApplicationIdentifier& other) const;
    // This entry of a list names `application`, the identity of a concrete application.
    bool MatchesExistingApplication(const XApplicationIdentifier& application) const;
    int CompareBundleID(const XApplicationIdentifier& other) const;
    int ComparePath(const XApplicationIdentifier& other) const;
    static int CompareAlphabetically(const XApplicationIdentifier& a, const XApplicationIdentifier& b);

    // The file manager: the default application for folders (running or not); named "Unknown"
    // and empty when there is none.
    static XApplicationIdentifier FinderDefaultApplication();
    // A new action's target: the file manager, unless `forNewAction` is false and the identity
    // already names an application.
    void UpdateToDefaultValues(bool forNewAction);
    static XApplicationIdentifier FrontApplication();

    void Switch(bool allWindows, bool reopen, bool hideOthers) const;
    void HideOthers(bool respectAlwaysVisible) const;
    void Hide() const;
    void Show() const;
    // With relaunch, the application is launched again once it has quit or 20 seconds have
    // passed, and QV_DeferredRelaunchResult with `watchUUID` is posted when one is given.
    void Quit(bool relaunch, const QString& watchUUID = QString()) const;
    void ForceQuit(bool relaunch, const QString& watchUUID = QString()) const;
    // There is no information window to open on this system: logged.
    void GetInfoInFinder() const;
    // Shows the application file in the file manager.
    void RevealInFinder() const;
    void ApplyModifiers(ApplyModifiersToApplicationResult result) const;
    // Carbon modifier masks.
    static ApplyModifiersToApplicationResult
    ApplyModifiersToApplicationResultForModifiers(unsigned modifiers, bool hideOthersByDefault);
    static unsigned ApplyModifiersToApplicationResultToModifiers(ApplyModifiersToApplicationResult result,
                                                                 bool hideOthersByDefault);

    // Match types included.
    bool operator==(const XApplicationIdentifier& other) const { return StrictCompareWithSame(other) == 0; }

private:
    void InitializeFromRunningApp(const QVRRunningApplication& application);
    void InitializeFromAppFile(const QString& path);
    void RefindApplicationAlias();
    void QuitOrForceQuit(bool force, bool relaunch, const QString& watchUUID) const;

    QString mBundleIdentifier;
    XAlias mApplicationFile;
    QString mName;
    ApplicationIdentifierMatchType mMatch = kApplicationIdentifierMatchDefault;
    // The path came from a saved form: it is saved back even while nothing exists there, so a
    // macro file round-trips on a machine without the application.
    bool mSavedPath = false;
};
