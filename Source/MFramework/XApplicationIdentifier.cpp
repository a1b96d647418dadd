#include "MFramework/XApplicationIdentifier.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>

#include "MFramework/ApplicationNameKeys.h"
#include "MFramework/PSSwitcherApplicationList.h"
#include "MFramework/QVAppTranslocate.h"
#include "MFramework/QVExcludedApplications.h"
#include "MFramework/XApplicationList.h"
#include "MFramework/XHideOthersWhenAppActivates.h"
#include "Platform/ApplicationIcons.h"
#include "Platform/Clock.h"
#include "Platform/EngineEnvironment.h"
#include "Platform/FileOpener.h"
#include "Utility/Keyboard/Modifiers.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPlistFields.h"
#include "XCAF/XPropertyList.h"
#include "XCAF/XRunningApplicationsList.h"

namespace
{

constexpr const char* kMatchTypeNames[] = {"Default", "Path", "BundleID"};
constexpr PlistEnum<ApplicationIdentifierMatchType> kMatchTypes{kMatchTypeNames,
                                                                kApplicationIdentifierMatchDefault};

constexpr double kRelaunchWait = 20.0;
constexpr double kRelaunchPoll = 0.1;

int Sign(int c)
{
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// An absent value orders before a present one; present ones compare exactly.
int CompareOptional(const std::optional<QString>& a, const std::optional<QString>& b)
{
    if (!a || !b)
        return int(a.has_value()) - int(b.has_value());
    return Sign(a->compare(*b));
}

std::optional<QString> NonEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

// The "Name" key of a desktop entry.
QString DesktopEntryName(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // Another package's file: only its beginning is read, however large it claims to be.
    const QByteArray bytes = file.read(64 * 1024);
    bool inEntry = false;
    for (const QByteArray& raw : bytes.split('\n'))
    {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'['))
            inEntry = line == QLatin1String("[Desktop Entry]");
        else if (inEntry && line.startsWith(QLatin1String("Name=")))
            return line.mid(5);
    }
    return QString();
}

// The file manager's name of a file: its name without the extension.
QString DisplayNameOfPath(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QString();
    if (path.endsWith(QLatin1String(".desktop")))
        if (QString name = DesktopEntryName(path); !name.isEmpty())
            return name;
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

// The desktop entry installed for a desktop-file ID, as the workspace would find it.
QString DesktopEntryPathForID(const QString& bundleIdentifier)
{
    if (bundleIdentifier.isEmpty() || bundleIdentifier.contains(u'/'))
        return QString();
    return QStandardPaths::locate(QStandardPaths::ApplicationsLocation,
                                  bundleIdentifier + QStringLiteral(".desktop"));
}

QString Renamed(const QString& text, const QString& older, const QString& newer)
{
    return text == older ? newer : text;
}

void LaunchPath(const QString& path)
{
    if (auto launched = Platform::XDesktop::Current().LaunchApplication(path); !launched)
        QVLog("always", "Launch %@ failed: %@", path, launched.error());
}

// The resolutions of the innermost live ResolvedPathScope of this thread, by stored path;
// none outside every scope.
thread_local QHash<QString, std::optional<QString>>* gResolvedPaths = nullptr;
// The FakeTranslocation preference as the same scope first read it (empty before).
thread_local std::optional<std::optional<bool>>* gFakeTranslocation = nullptr;
} // namespace

XApplicationIdentifier::XApplicationIdentifier(const QVRRunningApplication& application)
{
    InitializeFromRunningApp(application);
}

XApplicationIdentifier::XApplicationIdentifier(const QString& path)
{
    InitializeFromAppFile(path);
}

XApplicationIdentifier::XApplicationIdentifier(const QString& path, ApplicationIdentifierMatchType match)
{
    InitializeFromAppFile(path);
    mMatch = match;
}

bool XApplicationIdentifier::IsTranslocated() const
{
    if (mBundleIdentifier.isEmpty() && !mApplicationFile.GetStoredPath())
        return false;
    const std::optional<QString> path = GetPath();
    if (!path)
        return false;
    // Inside a scope the preference is read once, with the first path.
    if (gFakeTranslocation)
    {
        if (!*gFakeTranslocation)
            *gFakeTranslocation = QVAppTranslocate::FakeTranslocation();
        return QVAppTranslocate::IsProbablyTranslocatedPath(*path, **gFakeTranslocation);
    }
    return QVAppTranslocate::IsProbablyTranslocatedPath(*path);
}

XApplicationIdentifier::XApplicationIdentifier(const QUrl& url)
{
    InitializeFromAppFile(url.toLocalFile());
}

XApplicationIdentifier::XApplicationIdentifier(const QVariant& propertyList)
{
    LoadFromPropertyList(propertyList);
}

XApplicationIdentifier XApplicationIdentifier::FromProcessIdentifier(qint64 processIdentifier)
{
    XApplicationIdentifier identifier;
    if (QVRRunningApplication application =
            QVRRunningApplication::RunningApplicationWithProcessIdentifier(processIdentifier))
        identifier.InitializeFromRunningApp(application);
    return identifier;
}

void XApplicationIdentifier::Reset()
{
    *this = XApplicationIdentifier();
}

void XApplicationIdentifier::InitializeFromRunningApp(const QVRRunningApplication& application)
{
    Reset();
    if (!application)
    {
        mName = QStringLiteral("Unknown");
        return;
    }
    if (!application.path().isEmpty())
        mApplicationFile = XAlias(application.path());
    mBundleIdentifier = application.bundleIdentifier();
    mName = application.displayName();
    if (mName.isEmpty())
        mName = DisplayNameOfPath(application.path());
    if (mName.isEmpty())
        mName = mBundleIdentifier;
    if (mName.isEmpty())
        mName = QStringLiteral("Unknown");
}

void XApplicationIdentifier::InitializeFromAppFile(const QString& path)
{
    Reset();
    if (path.isEmpty())
    {
        mName = QStringLiteral("Unknown");
        return;
    }
    mApplicationFile = XAlias(path);
    // A desktop entry is the bundle of this system: its ID names the application.
    if (path.endsWith(QLatin1String(".desktop")) && QFileInfo::exists(path))
        mBundleIdentifier = QFileInfo(path).completeBaseName();
    mName = DisplayNameOfPath(path);
    if (mName.isEmpty())
        mName = mBundleIdentifier;
    if (mName.isEmpty())
        mName = QStringLiteral("Unknown");
}

void XApplicationIdentifier::LoadFromPropertyList(const QVariant& propertyList)
{
    std::optional<QVariantMap> dictionary = PlistDictionary(propertyList);
    if (!dictionary)
        QVThrow(QStringLiteral("dictionary && dictionary->IsCorrectTypeID()"));
    Reset();
    try
    {
        // The music player was renamed once; both names load as the current one.
        if (std::optional<QString> name = PlistString(dictionary->value(QStringLiteral("Name"))))
            mName = Renamed(*name, QStringLiteral("iTunes"), QStringLiteral("Music"));
        if (std::optional<QString> bundle =
                PlistString(dictionary->value(QStringLiteral("BundleIdentifier"))))
            mBundleIdentifier =
                Renamed(*bundle, QStringLiteral("com.apple.iTunes"), QStringLiteral("com.apple.Music"));
        mApplicationFile.LoadFromDictionary(*dictionary, QStringLiteral("NewFile"));
        mSavedPath = mApplicationFile.GetStoredPath().has_value();
        if (!mApplicationFile.GetPath())
            RefindApplicationAlias();
        if (std::optional<QString> path = mApplicationFile.GetPath(); path && mBundleIdentifier.isEmpty())
        {
            InitializeFromAppFile(*path);
            mSavedPath = true;
        }
        mMatch = kMatchTypes.Read(dictionary->value(QStringLiteral("Match")));
    }
    catch (const XException&)
    {
        Reset();
    }
}

void XApplicationIdentifier::RefindApplicationAlias()
{
    if (mBundleIdentifier.isEmpty())
        return;
    QString found;
    if (std::optional<QVRRunningApplication> running =
            XRunningApplicationsList::FirstApplicationWithBundleID(mBundleIdentifier))
        found = running->path();
    // Only a file that is there counts as found again.
    if (found.isEmpty() || !QFileInfo::exists(found))
        found = DesktopEntryPathForID(mBundleIdentifier);
    if (!found.isEmpty())
        mApplicationFile = XAlias(found);
}

QVariantMap XApplicationIdentifier::CopyToPropertyList() const
{
    QVariantMap dictionary;
    if (!mName.isEmpty())
        dictionary.insert(QStringLiteral("Name"), mName);
    if (!mBundleIdentifier.isEmpty())
        dictionary.insert(QStringLiteral("BundleIdentifier"), mBundleIdentifier);
    if (mApplicationFile.GetPath() || (mSavedPath && mApplicationFile.GetStoredPath()))
        mApplicationFile.SaveToDictionary(dictionary, QStringLiteral("NewFile"));
    if (mMatch != kApplicationIdentifierMatchDefault)
        if (const char* name = kMatchTypes.Name(mMatch))
            dictionary.insert(QStringLiteral("Match"), QString::fromLatin1(name));
    return dictionary;
}

std::optional<QString> XApplicationIdentifier::ComparablePath() const
{
    if (std::optional<QString> path = GetPath())
        return path;
    return mApplicationFile.GetStoredPath();
}

bool XApplicationIdentifier::HasValue() const
{
    // ComparablePath falls back on the stored path whenever the file is not found, so whether
    // it has a value needs no look at the file system.
    return !mBundleIdentifier.isEmpty() || mApplicationFile.GetStoredPath().has_value();
}

XApplicationIdentifier::ResolvedPathScope::ResolvedPathScope()
{
    if (gResolvedPaths)
        return;
    gResolvedPaths = new QHash<QString, std::optional<QString>>;
    gFakeTranslocation = new std::optional<std::optional<bool>>;
    mOwns = true;
}

XApplicationIdentifier::ResolvedPathScope::~ResolvedPathScope()
{
    if (!mOwns)
        return;
    delete gResolvedPaths;
    gResolvedPaths = nullptr;
    delete gFakeTranslocation;
    gFakeTranslocation = nullptr;
}

std::optional<QString> XApplicationIdentifier::GetPath() const
{
    const auto resolve = [this]() -> std::optional<QString> {
        std::optional<QString> path = mApplicationFile.GetPath();
        if (!path)
            return std::nullopt;
        const QString resolved = QFileInfo(*path).canonicalFilePath();
        return resolved.isEmpty() ? path : resolved;
    };
    const std::optional<QString>& stored = mApplicationFile.GetStoredPath();
    if (!gResolvedPaths || !stored)
        return resolve();
    if (auto known = gResolvedPaths->constFind(*stored); known != gResolvedPaths->constEnd())
        return *known;
    return *gResolvedPaths->insert(*stored, resolve());
}

XIcon XApplicationIdentifier::GetXIcon() const
{
    // A program file has no icon of its own: the entry installed for its identifier has.
    QString entry;
    if (std::optional<QString> path = GetPath(); path && path->endsWith(QLatin1String(".desktop")))
        entry = *path;
    else
        entry = DesktopEntryPathForID(mBundleIdentifier);
    if (!entry.isEmpty())
        if (auto file = Platform::DesktopEntryIconFile(entry))
        {
            // Read once per file: menus and switchers ask for the same icons again and again.
            static QHash<QString, XIcon> icons;
            if (auto it = icons.constFind(*file); it != icons.constEnd())
                return *it;
            QFile image(*file);
            if (image.open(QIODevice::ReadOnly))
            {
                const QByteArray bytes = image.readAll();
                XIcon icon = XIcon::FromSavedData(bytes);
                // The cache holds every installed application's icon, and few are drawn: it keeps
                // each file's bytes, found readable above, and a drawing decodes them again.
                if (icon.Defined())
                    if (const std::optional<QVImage> undecoded = QVImage::FromEncodedData(bytes))
                        icon = XIcon(*undecoded);
                return *icons.insert(*file, icon);
            }
        }
    return XIcon(QVIconRegistry::kGenericApplication);
}

QUrl XApplicationIdentifier::GetURL() const
{
    std::optional<QString> path = GetPath();
    return path ? QUrl::fromLocalFile(*path) : QUrl();
}

int XApplicationIdentifier::CompareBundleID(const XApplicationIdentifier& other) const
{
    std::optional<QString> a = NonEmpty(mBundleIdentifier);
    std::optional<QString> b = NonEmpty(other.mBundleIdentifier);
    // A record of a process without a bundle carries a fake identifier made from its path; an
    // identity of the same application read from a file carries none but has the path.
    if (!a && b && IsFakeBundleID(*b))
    {
        if (std::optional<QString> path = ComparablePath(); path && path->startsWith(u'/'))
            a = FakeBundleIDForPath(*path);
    }
    else if (a && IsFakeBundleID(*a) && !b)
    {
        if (std::optional<QString> path = other.ComparablePath(); path && path->startsWith(u'/'))
            b = FakeBundleIDForPath(*path);
    }
    return CompareOptional(a, b);
}

int XApplicationIdentifier::ComparePath(const XApplicationIdentifier& other) const
{
    return CompareOptional(ComparablePath(), other.ComparablePath());
}

int XApplicationIdentifier::StrictCompareWithSame(const XApplicationIdentifier& other) const
{
    // The same stored identifier, path and match resolve alike at any one moment, so they
    // compare equal without asking the file system (rebuilt lists compare every row so).
    if (mMatch == other.mMatch && mBundleIdentifier == other.mBundleIdentifier &&
        mApplicationFile.GetStoredPath() == other.mApplicationFile.GetStoredPath())
        return 0;
    if (!HasValue() || !other.HasValue())
        return int(HasValue()) - int(other.HasValue());
    if (int c = CompareBundleID(other))
        return c;
    if (int c = ComparePath(other))
        return c;
    return Sign(int(mMatch) - int(other.mMatch));
}

bool XApplicationIdentifier::SameSpecificApplication(const XApplicationIdentifier& other) const
{
    if (!HasValue() || !other.HasValue())
        return HasValue() == other.HasValue();
    return CompareBundleID(other) == 0 && ComparePath(other) == 0;
}

bool XApplicationIdentifier::MatchesExistingApplication(const XApplicationIdentifier& application) const
{
    QVAssert(application.HasValue());
    QVAssert(application.mMatch == kApplicationIdentifierMatchDefault);
    if (!HasValue() || !application.HasValue())
        return HasValue() == application.HasValue();
    if (CompareBundleID(application) != 0)
        return false;
    if (mMatch >= kApplicationIdentifierMatchBundleID)
        return true;
    return ComparePath(application) == 0;
}

namespace
{
QCollator& AlphabeticalCollator()
{
    static thread_local QCollator collator = []
    {
        QCollator c;
        c.setNumericMode(true);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}
} // namespace

int XApplicationIdentifier::CompareAlphabetically(const XApplicationIdentifier& a,
                                                  const XApplicationIdentifier& b)
{
    return Sign(AlphabeticalCollator().compare(a.mName, b.mName));
}

bool ApplicationNameSortKeysCompareAsNames()
{
    // Qt collates the C locale by plain case-insensitive comparison, while its keys there are
    // the names' bytes, case and all.
    return AlphabeticalCollator().locale().language() != QLocale::C;
}

QCollatorSortKey ApplicationNameSortKey(const QString& name)
{
    // Kept by name: the launcher sorts the same thousands of names at every showing. Bounded;
    // when full, the keys start afresh.
    constexpr qsizetype kKeptKeys = 16384;
    static thread_local QHash<QString, QCollatorSortKey> kept;
    if (const auto found = kept.constFind(name); found != kept.constEnd())
        return *found;
    if (kept.size() >= kKeptKeys)
        kept.clear();
    return *kept.insert(name, AlphabeticalCollator().sortKey(name));
}

std::optional<QVRRunningApplication>
XApplicationIdentifier::GetRunningApplication(GetRunningApplicationBackground background) const
{
    auto byPath = [&]() -> std::optional<QVRRunningApplication>
    {
        std::optional<QString> path = GetPath();
        return path ? XRunningApplicationsList::FirstApplicationWithPath(*path) : std::nullopt;
    };
    auto byBundleID = [&]() -> std::optional<QVRRunningApplication>
    {
        return mBundleIdentifier.isEmpty()
                   ? std::nullopt
                   : XRunningApplicationsList::FirstApplicationWithBundleID(mBundleIdentifier);
    };
    std::optional<QVRRunningApplication> found;
    switch (mMatch)
    {
    case kApplicationIdentifierMatchBundleID:
        found = byBundleID();
        break;
    case kApplicationIdentifierMatchPath:
        found = byPath();
        break;
    case kApplicationIdentifierMatchDefault:
        found = byPath();
        // Several applications may run one program (an interpreter, a shared launcher): a
        // process of the same file that is another desktop entry's application is not this one.
        if (found && !mBundleIdentifier.isEmpty() && !IsFakeBundleID(mBundleIdentifier) &&
            !IsFakeBundleID(found->bundleIdentifier()) &&
            found->bundleIdentifier().compare(mBundleIdentifier, Qt::CaseInsensitive) != 0)
            found.reset();
        if (!found)
            found = byBundleID();
        break;
    }
    if (found && background != 0 && found->isBackgroundApp())
        return std::nullopt;
    return found;
}

bool XApplicationIdentifier::IsFrontmost() const
{
    std::optional<QVRRunningApplication> running = GetRunningApplication();
    return running && running->isActive();
}

bool XApplicationIdentifier::GetPID(qint64& pid, GetRunningApplicationBackground background) const
{
    std::optional<QVRRunningApplication> running = GetRunningApplication(background);
    if (!running)
        return false;
    pid = running->processIdentifier();
    return true;
}

void XApplicationIdentifier::UpdateToDefaultValues(bool forNewAction)
{
    if (forNewAction || !HasValue())
        *this = FinderDefaultApplication();
}

XApplicationIdentifier XApplicationIdentifier::FinderDefaultApplication()
{
    // The file manager here is whichever application opens folders.
    if (std::optional<QString> id = Platform::DefaultApplicationID(QStringLiteral("inode/directory")))
    {
        if (std::optional<QVRRunningApplication> running = XRunningApplicationsList::FirstApplicationWithBundleID(*id))
            return XApplicationIdentifier(*running);
        if (const QString path = DesktopEntryPathForID(*id); !path.isEmpty())
            return XApplicationIdentifier(path);
    }
    XApplicationIdentifier unknown;
    unknown.mName = QStringLiteral("Unknown");
    return unknown;
}

XApplicationIdentifier XApplicationIdentifier::FrontApplication()
{
    std::optional<QVRRunningApplication> front = XRunningApplicationsList::GetApplication(1);
    return XApplicationIdentifier(front.value_or(QVRRunningApplication()));
}

void XApplicationIdentifier::Switch(bool allWindows, bool reopen, bool hideOthers) const
{
    std::optional<QVRRunningApplication> running = GetRunningApplication();
    QVLog("Activate", "Switch to %@ %@ and allWindows %d and reopen %d", mName,
          running ? running->description() : QStringLiteral("(null)"), int(allWindows), int(reopen));
    if (running)
    {
        if (hideOthers)
            XHideOthersWhenAppActivates::HideOthersWhenAppActivates(*this);
        if (!running->activateWithOptions(allWindows ? 1 : 0))
            QVLog("always", "Switch failed for %@ %@", mName, running->description());
        // Reopening (a new window when there is none) has no counterpart on this system.
        return;
    }
    if (std::optional<QString> path = GetPath())
    {
        QVLog("Activate", "Launch %@", *path);
        if (hideOthers)
            XHideOthersWhenAppActivates::HideOthersWhenAppActivates(*this);
        LaunchPath(*path);
        return;
    }
    QVLog("always", "Switch lost application");
}

void XApplicationIdentifier::HideOthers(bool respectAlwaysVisible) const
{
    const XApplicationList alwaysVisible =
        respectAlwaysVisible ? QVExcludedApplications::GetAlwaysVisible() : XApplicationList();
    PSSwitcherApplicationList list(kPSApplicationSortByUse, nullptr, respectAlwaysVisible ? &alwaysVisible : nullptr);
    for (size_t i = 0; i < list.Count(); ++i)
        if (!MatchesExistingApplication(list.At(i).identifier))
            list.SetHiddenApp(long(i), true);
    list.SendMessagesToApps();
}

void XApplicationIdentifier::Hide() const
{
    if (std::optional<QVRRunningApplication> running = GetRunningApplication())
        running->hide();
}

void XApplicationIdentifier::Show() const
{
    if (std::optional<QVRRunningApplication> running = GetRunningApplication())
        running->unhide();
}

void XApplicationIdentifier::Quit(bool relaunch, const QString& watchUUID) const
{
    QuitOrForceQuit(false, relaunch, watchUUID);
}

void XApplicationIdentifier::ForceQuit(bool relaunch, const QString& watchUUID) const
{
    QuitOrForceQuit(true, relaunch, watchUUID);
}

namespace
{

// Waits on the clock, a tenth of a second at a time, for the record to leave the running list,
// at most 20 seconds; then launches the captured path whether or not it quit.
void DeferredRelaunchStep(QVRRunningApplication record, QString path, QString watchUUID, double deadline)
{
    const bool gone = !XRunningApplicationsList::FindApplicationWithRunningApplication(record);
    if (!gone && Platform::Clock::Get().EventTime() < deadline)
    {
        Platform::Clock::Get().After(kRelaunchPoll, [record, path, watchUUID, deadline]
                                     { DeferredRelaunchStep(record, path, watchUUID, deadline); });
        return;
    }
    LaunchPath(path);
    if (!watchUUID.isEmpty())
        XNotificationCenter::PostNotification(QStringLiteral("QV_DeferredRelaunchResult"),
                                              QVariantMap{{QStringLiteral("UUID"), watchUUID}}, true);
}

} // namespace

void XApplicationIdentifier::QuitOrForceQuit(bool force, bool relaunch, const QString& watchUUID) const
{
    QVAssertText(relaunch || watchUUID.isEmpty(), "relaunch or !watchuuid");
    std::optional<QVRRunningApplication> running = GetRunningApplication();
    if (!running)
        return;
    if (relaunch)
    {
        const QVRRunningApplication record = *running;
        // An application with a desktop entry starts again as its entry says (the program
        // alone would lose the entry's arguments).
        QString path = DesktopEntryPathForID(record.bundleIdentifier());
        if (path.isEmpty())
            path = record.path();
        const double deadline = Platform::Clock::Get().EventTime() + kRelaunchWait;
        Platform::Clock::Get().After(kRelaunchPoll, [record, path, watchUUID, deadline]
                                     { DeferredRelaunchStep(record, path, watchUUID, deadline); });
    }
    if (force)
        running->forceTerminate();
    else
        running->sendQuitAppleEvent();
}

void XApplicationIdentifier::GetInfoInFinder() const
{
    if (!GetPath())
    {
        QVLog("always", "GetInfoInFinder lost application");
        return;
    }
    QVLog("always", "Showing a file's information window is not available on this system");
}

void XApplicationIdentifier::RevealInFinder() const
{
    std::optional<QString> path = GetPath();
    if (!path)
    {
        QVLog("always", "RevealInFinder lost application");
        return;
    }
    if (auto revealed = Platform::RevealInFileManager(*path); !revealed)
        QVLog("always", "RevealInFinder %@: %@", *path, revealed.error());
}

void XApplicationIdentifier::ApplyModifiers(ApplyModifiersToApplicationResult result) const
{
    switch (result)
    {
    case kApplyModifiersActivate:
        Switch(true, true, false);
        break;
    case kApplyModifiersActivateWithoutNew:
        Switch(true, false, false);
        break;
    case kApplyModifiersActivateHideOthers:
        Switch(true, true, false);
        XHideOthersWhenAppActivates::HideOthersWhenAppActivates(*this);
        break;
    case kApplyModifiersActivateHideOthersWithoutNew:
        Switch(true, false, false);
        XHideOthersWhenAppActivates::HideOthersWhenAppActivates(*this);
        break;
    case kApplyModifiersHide:
        Hide();
        break;
    case kApplyModifiersGetInfo:
        GetInfoInFinder();
        break;
    case kApplyModifiersReveal:
        RevealInFinder();
        break;
    case kApplyModifiersQuit:
        Quit(false);
        break;
    }
}

ApplyModifiersToApplicationResult
XApplicationIdentifier::ApplyModifiersToApplicationResultForModifiers(unsigned modifiers,
                                                                      bool hideOthersByDefault)
{
    // Each test needs its keys held and allows any others, so Control never changes the outcome.
    auto held = [&](uint64_t keys) { return Modifiers::CarbonModifiersHaveAtLeast(modifiers, keys); };
    if (held(kCocoaShift | kCocoaOption | kCocoaCommand))
        return kApplyModifiersHide;
    if (held(kCocoaOption | kCocoaCommand))
        return kApplyModifiersGetInfo;
    if (held(kCocoaShift | kCocoaCommand))
        return kApplyModifiersQuit;
    if (held(kCocoaCommand))
        return kApplyModifiersReveal;
    if (held(kCocoaShift | kCocoaOption))
        return hideOthersByDefault ? kApplyModifiersActivateWithoutNew
                                   : kApplyModifiersActivateHideOthersWithoutNew;
    if (held(kCocoaOption))
        return hideOthersByDefault ? kApplyModifiersActivate : kApplyModifiersActivateHideOthers;
    if (held(kCocoaShift))
        return hideOthersByDefault ? kApplyModifiersActivateHideOthersWithoutNew
                                   : kApplyModifiersActivateWithoutNew;
    return hideOthersByDefault ? kApplyModifiersActivateHideOthers : kApplyModifiersActivate;
}

unsigned
XApplicationIdentifier::ApplyModifiersToApplicationResultToModifiers(ApplyModifiersToApplicationResult result,
                                                                     bool hideOthersByDefault)
{
    switch (result)
    {
    case kApplyModifiersActivate:
        return hideOthersByDefault ? kCarbonOption : 0;
    case kApplyModifiersActivateWithoutNew:
        return hideOthersByDefault ? kCarbonShift | kCarbonOption : kCarbonShift;
    case kApplyModifiersActivateHideOthers:
        return hideOthersByDefault ? 0 : kCarbonOption;
    case kApplyModifiersActivateHideOthersWithoutNew:
        return hideOthersByDefault ? kCarbonShift : kCarbonShift | kCarbonOption;
    case kApplyModifiersHide:
        return kCarbonShift | kCarbonOption | kCarbonCommand;
    case kApplyModifiersGetInfo:
        return kCarbonOption | kCarbonCommand;
    case kApplyModifiersReveal:
        return kCarbonCommand;
    case kApplyModifiersQuit:
        return kCarbonShift | kCarbonCommand;
    }
    return kCarbonShift | kCarbonOption | kCarbonCommand;
}
