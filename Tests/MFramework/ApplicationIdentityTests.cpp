#include <string_view>
#include <thread>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Defines/QVPreferences.h"
#include "MFramework/ApplicationTarget.h"
#include "MFramework/XApplicationIdentifier.h"
#include "MFramework/XApplicationList.h"
#include "MFramework/XHideOthersWhenAppActivates.h"
#include "MFramework/XRecentApplicationsList.h"
#include "Platform/ApplicationIcons.h"
#include "Platform/Folders.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "TestSupport.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"
#include "XCAF/XRunningApplicationsList.h"

namespace
{

// An application file that exists, under the test's home folder.
QString MakeProgram(const QString& name)
{
    const QString folder = QDir::homePath() + QStringLiteral("/apps");
    QDir().mkpath(folder);
    const QString path = folder + u'/' + name;
    TestSupport::WriteFile(path, "#!/bin/sh\n");
    return path;
}

Platform::DesktopApplication App(const QString& name, const QString& path, const QString& bundle = QString())
{
    Platform::DesktopApplication application;
    application.name = name;
    application.path = path;
    application.bundleIdentifier = bundle;
    return application;
}

// The desktop's event lines without their prefix, from `start` on.
std::vector<QString> Lines(const Platform::SimulatedDesktop& desktop, size_t start = 0)
{
    std::vector<QString> lines;
    const std::vector<QString> log = desktop.EventLog();
    for (size_t i = start; i < log.size(); ++i)
        lines.push_back(log[i].section(QStringLiteral(": "), 1));
    return lines;
}

// A simulated desktop with the running list following it.
class SimulatedListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Platform::XDesktop::Install(mDesktop);
        mFiles = mDesktop->LaunchInFront(App(QStringLiteral("Files"), MakeProgram(QStringLiteral("files")),
                                             QStringLiteral("org.example.Files")));
        // The saved list lives in the test folder, which every test of this program shares.
        QFile::remove(XRecentApplicationsList::FilePath());
        XRunningApplicationsList::Start();
    }
    void TearDown() override
    {
        XRunningApplicationsList::Stop();
        Platform::XDesktop::Install(nullptr);
    }
    // Lets the list take the desktop's reports.
    static void Settle() { TestSupport::RunPendingEvents(); }
    std::vector<QString> LogSince(size_t start) const { return Lines(*mDesktop, start); }

    std::shared_ptr<Platform::SimulatedDesktop> mDesktop = std::make_shared<Platform::SimulatedDesktop>();
    TestSupport::ScopedTestClock mClock;
    qint64 mFiles = 0;
};

TEST(ApplicationIdentity, SavedFormRoundTripsAndRefindsAMissingFile)
{
    const QString program = MakeProgram(QStringLiteral("editor"));
    const QVariantMap saved{{QStringLiteral("Name"), QStringLiteral("Editor")},
                            {QStringLiteral("BundleIdentifier"), QStringLiteral("org.example.Editor")},
                            {QStringLiteral("NewFile"), XAlias::AbbreviateWithTilde(program)},
                            {QStringLiteral("Match"), QStringLiteral("BundleID")}};
    XApplicationIdentifier identity{QVariant(saved)};
    EXPECT_EQ(identity.GetMatchType(), kApplicationIdentifierMatchBundleID);
    EXPECT_TRUE(PlistEqual(identity.CopyToPropertyList(), saved));

    // Default is never written. A file that has gone is written back only when it came from
    // a saved form, so macro files round-trip on machines without the application.
    identity.SetMatchType(kApplicationIdentifierMatchDefault);
    const XApplicationIdentifier fromPath(program);
    QFile::remove(program);
    const QVariantMap without = identity.CopyToPropertyList();
    EXPECT_FALSE(without.contains(QStringLiteral("Match")));
    EXPECT_EQ(without.value(QStringLiteral("NewFile")), saved.value(QStringLiteral("NewFile")));
    EXPECT_FALSE(fromPath.CopyToPropertyList().contains(QStringLiteral("NewFile")));
    EXPECT_FALSE(fromPath.Exists());

    // A missing NewFile is found again through a running instance with the bundle identifier.
    auto desktop = std::make_shared<Platform::SimulatedDesktop>();
    Platform::XDesktop::Install(desktop);
    const QString moved = MakeProgram(QStringLiteral("editor-moved"));
    desktop->LaunchInFront(App(QStringLiteral("Editor"), moved, QStringLiteral("org.example.Editor")));
    const XApplicationIdentifier refound{QVariant(saved)};
    EXPECT_EQ(refound.GetPath(), moved);
    Platform::XDesktop::Install(nullptr);

    // The renamed music player loads under its current names.
    const XApplicationIdentifier music{
        QVariant(QVariantMap{{QStringLiteral("Name"), QStringLiteral("iTunes")},
                             {QStringLiteral("BundleIdentifier"), QStringLiteral("com.apple.iTunes")}})};
    EXPECT_EQ(music.GetName(), QStringLiteral("Music"));
    EXPECT_EQ(music.GetBundleIdentifier(), QStringLiteral("com.apple.Music"));

    EXPECT_THROW(XApplicationIdentifier(QVariant(QStringLiteral("junk"))), XException);
}

TEST(ApplicationIdentity, ComparisonsFakeIdentifiersAndMatchTypes)
{
    const QString tool = MakeProgram(QStringLiteral("tool"));
    const QVRRunningApplication running(App(QStringLiteral("tool"), tool));
    const XApplicationIdentifier fromProcess(running);
    EXPECT_TRUE(IsFakeBundleID(fromProcess.GetBundleIdentifier()));
    const XApplicationIdentifier fromFile{QVariant(QVariantMap{{QStringLiteral("NewFile"), tool}})};
    EXPECT_TRUE(fromFile.GetBundleIdentifier().isEmpty());
    EXPECT_EQ(fromProcess.StrictCompareWithSame(fromFile), 0);
    EXPECT_EQ(fromFile.StrictCompareWithSame(fromProcess), 0);

    const QString one = MakeProgram(QStringLiteral("one")), two = MakeProgram(QStringLiteral("two"));
    auto identity = [](const QString& path, const char* match)
    {
        return XApplicationIdentifier{
            QVariant(QVariantMap{{QStringLiteral("BundleIdentifier"), QStringLiteral("org.example.Same")},
                                 {QStringLiteral("NewFile"), path},
                                 {QStringLiteral("Match"), QString::fromLatin1(match)}})};
    };
    EXPECT_FALSE(identity(one, "Default").SameSpecificApplication(identity(two, "Default")));
    EXPECT_TRUE(identity(one, "BundleID").MatchesExistingApplication(identity(two, "Default")));
    EXPECT_FALSE(identity(one, "Path").MatchesExistingApplication(identity(two, "Default")));
    EXPECT_NE(identity(one, "Default").StrictCompareWithSame(identity(one, "Path")), 0);
    EXPECT_TRUE(identity(one, "Default").SameSpecificApplication(identity(one, "Path")));
    EXPECT_EQ(XApplicationIdentifier().StrictCompareWithSame(identity(one, "Default")), -1);

    // Lists: order matters until both are sorted.
    XApplicationList ab, ba;
    ab.AppendValue(XApplicationIdentifier(one));
    ab.AppendValue(XApplicationIdentifier(two));
    ba.AppendValue(XApplicationIdentifier(two));
    ba.AppendValue(XApplicationIdentifier(one));
    EXPECT_FALSE(ab == ba);
    ab.SortAlphabetically();
    ba.SortAlphabetically();
    EXPECT_TRUE(ab == ba);

    XApplicationList loaded;
    loaded.LoadFromPropertyList(QVariantList{QStringLiteral("junk"), QVariantMap{}, 3});
    EXPECT_EQ(loaded.Count(), 1u);
}

// Sorted (by kept collation keys where they order as the names compare), a list comes out as
// comparing its names orders them: case and accents aside, ties and all, in the C locale and in
// others (numbers by value there); sorts of other orders reuse the keys, and a list of the same
// names in the same order again, or of other entries under those names, sorts as the first.
// Each locale on a thread of its own, whose collation follows the default locale when it starts.
TEST(ApplicationIdentity, SortingAlphabeticallyOrdersAsComparingTheNames)
{
    const QStringList names = {QStringLiteral("Zeta 10"), QStringLiteral("zeta 9"),   QStringLiteral("Zeta 9"),
                               QStringLiteral("App 2"),   QStringLiteral("app 10"),   QStringLiteral("App 1"),
                               QStringLiteral("Éclair"),  QStringLiteral("eclair"),   QStringLiteral("Straße"),
                               QStringLiteral("strasse"), QStringLiteral("Œuvre"),    QStringLiteral("oeuvre"),
                               QStringLiteral("Ärger"),   QStringLiteral("arg"),      QStringLiteral("b"),
                               QStringLiteral("123"),     QStringLiteral("9"),        QStringLiteral("#tag"),
                               QStringLiteral("日本"),    QStringLiteral("Under-ground"), QStringLiteral("under ground")};
    auto entry = [](const QString& name, int index)
    {
        return XApplicationIdentifier{QVariant(
            QVariantMap{{QStringLiteral("Name"), name},
                        {QStringLiteral("BundleIdentifier"), QStringLiteral("org.example.sorted%1").arg(index)}})};
    };
    const QLocale before;
    for (const char* localeName : {"C", "en_US", "de_DE"})
    {
        SCOPED_TRACE(localeName);
        QLocale::setDefault(QLocale(QString::fromLatin1(localeName)));
        std::thread([&]
        {
            int round = 0;
            for (const int stride : {1, 5, 5, 8, 13, 8})
            {
                ++round;
                SCOPED_TRACE(stride);
                XApplicationList list;
                for (int i = 0; i < names.size(); ++i)
                {
                    const int at = int((qsizetype(i) * stride + 3) % names.size());
                    list.AppendValue(entry(names[at], at + round * 100));
                }
                list.SortAlphabetically();
                for (size_t i = 0; i < list.Count(); ++i)
                    EXPECT_EQ(list.At(i).GetBundleIdentifier().section(QLatin1Char('d'), -1).toInt() % 100,
                              names.indexOf(list.At(i).GetName()))
                        << "entry " << i << " is not the one named " << list.At(i).GetName().toStdString();
                ASSERT_EQ(list.Count(), size_t(names.size()));
                QStringList seen;
                for (size_t i = 0; i < list.Count(); ++i)
                {
                    seen << list.At(i).GetName();
                    if (i > 0)
                    {
                        EXPECT_LE(XApplicationIdentifier::CompareAlphabetically(list.At(i - 1), list.At(i)), 0)
                            << list.At(i - 1).GetName().toStdString() << " before "
                            << list.At(i).GetName().toStdString();
                    }
                }
                QStringList expected = names;
                expected.sort();
                seen.sort();
                EXPECT_EQ(seen, expected);
            }
            if (std::string_view(localeName) != "C")
            {
                XApplicationList numbers;
                numbers.AppendValue(entry(QStringLiteral("App 10"), 0));
                numbers.AppendValue(entry(QStringLiteral("App 9"), 1));
                numbers.SortAlphabetically();
                EXPECT_EQ(numbers.At(0).GetName(), QStringLiteral("App 9"));
            }
        }).join();
    }
    QLocale::setDefault(before);
}

TEST(ApplicationIdentity, ModifiersChooseTheOperationAndBack)
{
    constexpr unsigned command = 0x100, shift = 0x200, option = 0x800, control = 0x1000;
    struct Case
    {
        unsigned modifiers;
        int byDefault; // hiding others is the default
        int otherwise;
    };
    const Case cases[] = {
        {0, 2, 0},
        {option, 0, 2},
        {shift, 3, 1},
        {shift | option, 1, 3},
        {command, 6, 6},
        {command | control, 6, 6},
        {shift | command, 7, 7},
        {option | command, 5, 5},
        {shift | option | command, 4, 4},
        {shift | option | command | control, 4, 4},
        {control, 2, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.modifiers);
        EXPECT_EQ(XApplicationIdentifier::ApplyModifiersToApplicationResultForModifiers(c.modifiers, true),
                  c.byDefault);
        EXPECT_EQ(XApplicationIdentifier::ApplyModifiersToApplicationResultForModifiers(c.modifiers, false),
                  c.otherwise);
    }
    // Every result's modifiers lead back to it, either way round.
    for (int result = 0; result < 8; ++result)
        for (bool byDefault : {true, false})
        {
            const unsigned mask = XApplicationIdentifier::ApplyModifiersToApplicationResultToModifiers(
                ApplyModifiersToApplicationResult(result), byDefault);
            EXPECT_EQ(XApplicationIdentifier::ApplyModifiersToApplicationResultForModifiers(mask, byDefault),
                      result)
                << result << " " << byDefault;
        }
    EXPECT_EQ(XApplicationIdentifier::ApplyModifiersToApplicationResultToModifiers(
                  ApplyModifiersToApplicationResult(9), true),
              0xB00u);
}

TEST(ApplicationIdentity, IconsComeFromTheDesktopEntryThroughTheIconTheme)
{
    // A one-pixel PNG; the larger size carries a marker after its end so the two tell apart.
    const QByteArray png = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");
    const auto write = [](const QString& path, const QByteArray& bytes) {
        return QDir().mkpath(QFileInfo(path).absolutePath()) && TestSupport::WriteFile(path, bytes);
    };
    const QString icons = Platform::DataHomeFolder() + QStringLiteral("/icons/hicolor/");
    ASSERT_TRUE(write(icons + QStringLiteral("32x32/apps/org.example.Viewer.png"), png));
    ASSERT_TRUE(write(icons + QStringLiteral("64x64/apps/org.example.Viewer.png"), png + "64"));
    ASSERT_TRUE(write(icons + QStringLiteral("512x512/apps/org.example.Viewer.png"), png + "512"));
    const QString absoluteIcon = QDir::homePath() + QStringLiteral("/own-icon.png");
    ASSERT_TRUE(write(absoluteIcon, png + "own"));
    const QString entries = Platform::DataHomeFolder() + QStringLiteral("/applications/");
    const auto entry = [&](const QString& id, const QString& icon) {
        const QString path = entries + id + QStringLiteral(".desktop");
        EXPECT_TRUE(write(
            path, QStringLiteral("[Desktop Entry]\nName=%1\nExec=/bin/true\n%2\n[Action]\nIcon=wrong\n")
                      .arg(id, icon)
                      .toUtf8()));
        return path;
    };
    const QString viewer = entry(QStringLiteral("org.example.Viewer"), QStringLiteral("Icon=org.example.Viewer"));
    const QString own = entry(QStringLiteral("org.example.Own"), QStringLiteral("Icon=") + absoluteIcon);
    const QString missing = entry(QStringLiteral("org.example.Missing"), QStringLiteral("Icon=no-such-icon"));
    const QString bare = entry(QStringLiteral("org.example.Bare"), QString());
    Platform::ForgetApplicationIcons();

    const XIcon viewerIcon = XApplicationIdentifier(viewer).GetXIcon();
    // The largest bitmap up to 256 pixels.
    EXPECT_EQ(viewerIcon.GetSavedData().toByteArray(), png + "64");
    ASSERT_TRUE(viewerIcon.GetImageForDisplay());
    EXPECT_EQ(viewerIcon.GetImageForDisplay()->PixelSize(), QSize(1, 1));
    EXPECT_EQ(XApplicationIdentifier(own).GetXIcon().GetSavedData().toByteArray(), png + "own");
    // A running program has no icon of its own: the entry installed for its identifier has.
    Platform::DesktopApplication program = App(QStringLiteral("Viewer"), QStringLiteral("/bin/sh"),
                                                QStringLiteral("org.example.Viewer"));
    program.processIdentifier = 4242;
    EXPECT_EQ(XApplicationIdentifier(QVRRunningApplication(program)).GetXIcon().GetSavedData().toByteArray(),
              png + "64");
    for (const QString& path : {missing, bare, QStringLiteral("/bin/sh"), QString()})
    {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(XApplicationIdentifier(path).GetXIcon().GetRegistry(), QVIconRegistry::kGenericApplication);
    }

    ApplicationTarget target;
    EXPECT_EQ(target.GetXIcon().GetRegistry(), QVIconRegistry::kGenericApplication);
    target.SetKind(kApplicationTargetSpecific);
    target.SetTargetApplication(XApplicationIdentifier(viewer));
    EXPECT_EQ(target.GetXIcon().GetSavedData().toByteArray(), png + "64");
}

TEST_F(SimulatedListTest, HiddenStateIsAskedOfTheDesktopEachTime)
{
    const qint64 editor = mDesktop->Launch(
        App(QStringLiteral("Editor"), MakeProgram(QStringLiteral("editor")), QStringLiteral("org.example.Editor")));
    Settle();
    const std::optional<QVRRunningApplication> record = XRunningApplicationsList::FirstApplicationWithName(
        QStringLiteral("Editor"), kFindApplicationWithNameEquals);
    ASSERT_TRUE(record);
    EXPECT_FALSE(record->isHidden());
    // The user minimises and restores it; the running list hears nothing of either.
    ASSERT_TRUE(mDesktop->SetApplicationHidden(editor, true).ok());
    EXPECT_TRUE(record->isHidden());
    ASSERT_TRUE(mDesktop->SetApplicationHidden(editor, false).ok());
    EXPECT_FALSE(record->isHidden());
}

TEST_F(SimulatedListTest, SwitchHideAndQuitActOnTheRunningApplication)
{
    const QString editorPath = MakeProgram(QStringLiteral("editor"));
    const qint64 editor =
        mDesktop->Launch(App(QStringLiteral("Editor"), editorPath, QStringLiteral("org.example.Editor")));
    Settle();
    const XApplicationIdentifier identity(editorPath);
    const size_t start = mDesktop->EventLog().size();
    identity.Switch(true, true, false);
    identity.Hide();
    identity.Show();
    identity.Quit(false);
    EXPECT_EQ(LogSince(start),
              (std::vector<QString>{QStringLiteral("activate Editor (%1) all windows").arg(editor),
                                    QStringLiteral("front Editor (%1)").arg(editor),
                                    QStringLiteral("hide Editor (%1)").arg(editor),
                                    // hiding the front application hands the front on
                                    QStringLiteral("front Files (%1)").arg(mFiles),
                                    QStringLiteral("unhide Editor (%1)").arg(editor),
                                    QStringLiteral("quit Editor (%1)").arg(editor)}));
    Settle();
    // Not running: switching launches the file.
    identity.Switch(true, false, false);
    EXPECT_EQ(Lines(*mDesktop).back().section(u' ', 0, 1), QStringLiteral("front editor"));
}

// Two applications of one program (an interpreter's scripts): each identity finds its own.
TEST_F(SimulatedListTest, ApplicationsSharingAProgramAreToldApartByTheirEntries)
{
    const QString interpreter = MakeProgram(QStringLiteral("python3"));
    const qint64 ledger = mDesktop->Launch(App(QStringLiteral("Ledger"), interpreter, QStringLiteral("org.example.Ledger")));
    const qint64 notes = mDesktop->LaunchInFront(App(QStringLiteral("Notes"), interpreter, QStringLiteral("org.example.Notes")));
    Settle();
    const XApplicationIdentifier ledgerApp(*XRunningApplicationsList::FirstApplicationWithBundleID(QStringLiteral("org.example.Ledger")));
    EXPECT_EQ(ledgerApp.GetRunningApplication()->processIdentifier(), ledger);
    EXPECT_EQ(XApplicationIdentifier(*XRunningApplicationsList::GetApplication(1)).GetRunningApplication()->processIdentifier(),
              notes);
    // Gone: the other application of the same program is not taken for it.
    mDesktop->Quit(ledger);
    Settle();
    EXPECT_FALSE(ledgerApp.IsRunning());
}

TEST_F(SimulatedListTest, QuitWithRelaunchLaunchesAgainOnceTheApplicationHasQuit)
{
    const QString path = MakeProgram(QStringLiteral("quitter"));
    mDesktop->Launch(App(QStringLiteral("Quitter"), path));
    Settle();
    QStringList results;
    auto observer = BlockNotificationObserver::blockNotificationObserver(
        QStringLiteral("QV_DeferredRelaunchResult"), [&](const std::optional<QVariantMap>& info)
        {
            // Results travel on the session bus, which other test processes share: only ours count.
            const QString uuid = info ? info->value(QStringLiteral("UUID")).toString() : QString();
            if (uuid == QStringLiteral("W-1"))
                results << uuid;
        });

    XApplicationIdentifier(path).ForceQuit(true, QStringLiteral("W-1"));
    Settle(); // the list hears of the quit
    mClock.Advance(0.1);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return !results.isEmpty(); }));
    EXPECT_EQ(results, QStringList{QStringLiteral("W-1")});
    EXPECT_EQ(Lines(*mDesktop).back().section(u' ', 0, 1), QStringLiteral("front quitter"));
}

TEST_F(SimulatedListTest, QuitWithRelaunchOfAnApplicationThatStaysWaitsTwentySeconds)
{
    const QString path = MakeProgram(QStringLiteral("stubborn"));
    const qint64 pid = mDesktop->Launch(App(QStringLiteral("Stubborn"), path));
    mDesktop->SetIgnoresQuitRequests(pid);
    Settle();
    QStringList results;
    auto observer = BlockNotificationObserver::blockNotificationObserver(
        QStringLiteral("QV_DeferredRelaunchResult"), [&](const std::optional<QVariantMap>& info)
        {
            // Results travel on the session bus, which other test processes share: only ours count.
            const QString uuid = info ? info->value(QStringLiteral("UUID")).toString() : QString();
            if (uuid == QStringLiteral("W-2"))
                results << uuid;
        });

    XApplicationIdentifier(path).Quit(true, QStringLiteral("W-2"));
    mClock.Advance(19.8);
    TestSupport::RunPendingEvents();
    EXPECT_TRUE(results.isEmpty());
    EXPECT_EQ(Lines(*mDesktop).back(), QStringLiteral("ignore quit Stubborn (%1)").arg(pid));
    mClock.Advance(0.3);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return !results.isEmpty(); }));
    EXPECT_EQ(results, QStringList{QStringLiteral("W-2")});
    EXPECT_EQ(Lines(*mDesktop).back().section(u' ', 0, 1), QStringLiteral("front stubborn"));
}

TEST_F(SimulatedListTest, RecentListKeepsForegroundQuitsNewestFirstAndSavesThem)
{
    QStringList paths;
    for (int i = 0; i < 101; ++i)
        paths << MakeProgram(QStringLiteral("app%1").arg(i));
    auto helper = App(QStringLiteral("Helper"), MakeProgram(QStringLiteral("helper")));
    helper.background = true;
    mDesktop->Quit(mDesktop->Launch(helper));
    Settle();
    EXPECT_TRUE(XRecentApplicationsList::Paths().isEmpty());

    for (const QString& path : paths)
    {
        const qint64 pid = mDesktop->LaunchInFront(App(QStringLiteral("App"), path));
        Settle();
        mDesktop->Quit(pid);
        Settle();
    }
    const qint64 again = mDesktop->LaunchInFront(App(QStringLiteral("App"), paths[50]));
    Settle();
    mDesktop->Quit(again);
    Settle();
    const QStringList recent = XRecentApplicationsList::Paths();
    ASSERT_EQ(recent.size(), 100);
    EXPECT_EQ(recent.first(), paths[50]);
    EXPECT_EQ(recent.count(paths[50]), 1);
    EXPECT_FALSE(recent.contains(paths[0])); // the 101st distinct quit dropped the oldest
    EXPECT_EQ(recent[1], paths[100]);

    // Saved at Stop; a deleted application is neither loaded nor saved again.
    QFile::remove(paths[100]);
    XRunningApplicationsList::Stop();
    ASSERT_TRUE(QFile::exists(XRecentApplicationsList::FilePath()));
    XRunningApplicationsList::Start();
    EXPECT_EQ(XRecentApplicationsList::Paths().size(), 99);
    EXPECT_EQ(XRecentApplicationsList::Paths().first(), paths[50]);

    XApplicationList two;
    XRecentApplicationsList::GetRecentlyQuitApplications(two, 2);
    ASSERT_EQ(two.Count(), 2u);
    EXPECT_EQ(two.At(0).GetPath(), paths[50]);

    // Off: the file goes at the next start and the list starts empty.
    QVPreferences::SetBoolean(QVPreferences::kSaveRecentApplicationsIDID, false);
    XRunningApplicationsList::Stop();
    XRunningApplicationsList::Start();
    EXPECT_FALSE(QFile::exists(XRecentApplicationsList::FilePath()));
    EXPECT_TRUE(XRecentApplicationsList::Paths().isEmpty());
    QVPreferences::SetBoolean(QVPreferences::kSaveRecentApplicationsIDID, true);
}

TEST_F(SimulatedListTest, HideOthersWatcherActsOnTheFirstFrontChangeOnly)
{
    const QString mailPath = MakeProgram(QStringLiteral("mail")),
                  notesPath = MakeProgram(QStringLiteral("notes"));
    const qint64 mail = mDesktop->Launch(App(QStringLiteral("Mail"), mailPath));
    const qint64 notes = mDesktop->Launch(App(QStringLiteral("Notes"), notesPath));
    Settle();

    // A different application first: nothing is hidden, and the watcher is gone afterwards.
    XHideOthersWhenAppActivates::HideOthersWhenAppActivates(XApplicationIdentifier(mailPath));
    mDesktop->BringToFront(notes);
    Settle();
    mDesktop->BringToFront(mail);
    Settle();
    mClock.Advance(1);
    for (const QString& line : Lines(*mDesktop))
        EXPECT_FALSE(line.startsWith(QLatin1String("hide"))) << line.toStdString();

    // The watched application first: its windows come forward, then the others hide.
    mDesktop->BringToFront(notes);
    Settle();
    XHideOthersWhenAppActivates::HideOthersWhenAppActivates(XApplicationIdentifier(mailPath));
    const size_t start = mDesktop->EventLog().size();
    mDesktop->BringToFront(mail);
    Settle();
    mClock.Advance(0.1);
    mClock.Advance(0.1);
    const std::vector<QString> log = LogSince(start);
    const std::vector<QString> hides{QStringLiteral("hide Notes (%1)").arg(notes),
                                     QStringLiteral("hide Files (%1)").arg(mFiles)};
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[1], QStringLiteral("activate Mail (%1) all windows").arg(mail));
    EXPECT_EQ(std::vector<QString>(log.end() - 2, log.end()), hides);
}

} // namespace

// A scope of resolved paths holds what it resolved for its own work only: the same link moved to
// another program is followed again once the scope has ended, and a scope nested in another
// leaves the outer one's resolutions alone.
TEST(ApplicationIdentity, ResolvedPathsLastOnlyAsLongAsTheirScope)
{
    const QString folder = TestSupport::TestRoot() + QStringLiteral("/resolved-scope");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString first = folder + QStringLiteral("/first-program");
    const QString second = folder + QStringLiteral("/second-program");
    const QString link = folder + QStringLiteral("/program-link");
    ASSERT_TRUE(TestSupport::WriteFile(first, "#!/bin/sh\n"));
    ASSERT_TRUE(TestSupport::WriteFile(second, "#!/bin/sh\n"));
    ASSERT_TRUE(QFile::link(first, link));
    const XApplicationIdentifier linked(link);
    ASSERT_EQ(linked.GetPath(), QFileInfo(first).canonicalFilePath());

    const auto relink = [&](const QString& target) {
        ASSERT_TRUE(QFile::remove(link));
        ASSERT_TRUE(QFile::link(target, link));
    };
    {
        XApplicationIdentifier::ResolvedPathScope outer;
        EXPECT_EQ(linked.GetPath(), QFileInfo(first).canonicalFilePath());
        {
            XApplicationIdentifier::ResolvedPathScope inner;
            relink(second);
        }
        // Inside the work the file system stands as it was first seen.
        EXPECT_EQ(linked.GetPath(), QFileInfo(first).canonicalFilePath());
    }
    EXPECT_EQ(linked.GetPath(), QFileInfo(second).canonicalFilePath());
    {
        XApplicationIdentifier::ResolvedPathScope again;
        EXPECT_EQ(linked.GetPath(), QFileInfo(second).canonicalFilePath());
        relink(first);
    }
    EXPECT_EQ(linked.GetPath(), QFileInfo(first).canonicalFilePath());
}
