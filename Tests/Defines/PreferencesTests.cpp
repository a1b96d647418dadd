#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "Defines/QVMacroEnableOverrides.h"
#include "Defines/QVOpen.h"
#include "Defines/QVPreferences.h"
#include "Defines/QVWikiHelpData.h"
#include "Platform/Folders.h"
#include "Support/TestSupport.h"
#include "XCAF/XPropertyList.h"

using namespace QVPreferences;

namespace PreferencesTests
{

const PreferenceID kProbe{kEngineDomain, QStringLiteral("TestProbe")};

class Preferences : public ::testing::Test
{
protected:
    void SetUp() override { Clear(); }
    void TearDown() override
    {
        SetSecurityUpdatedHook(nullptr);
        Clear();
    }

    static void Clear()
    {
        QFile::remove(DomainFilePath(kEngineDomain));
        QFile::remove(DomainFilePath(kEditorDomain));
        QDir(Platform::DataHomeFolder() + QStringLiteral("/Quavrel")).removeRecursively();
        QDir(Platform::ConfigHomeFolder() + QStringLiteral("/Quavrel")).removeRecursively();
        ResetForTesting();
    }
};

template <typename T>
struct Unwrapped
{
    using type = T;
};
template <typename T>
struct Unwrapped<std::optional<T>>
{
    using type = T;
};

// A stored value of another kind than T's; the reader must not take it.
template <typename T>
QVariant OtherKind()
{
    if constexpr (std::is_same_v<T, bool>)
        return qint64(1);
    else if constexpr (std::is_same_v<T, QString> || std::is_same_v<T, RGBAColor>)
        return true;
    else if constexpr (std::is_same_v<T, QVariantList>)
        return QVariantMap{{QStringLiteral("a"), 1}};
    else if constexpr (std::is_same_v<T, QVariantMap>)
        return QVariantList{1};
    else
        return QStringLiteral("12"); // the numbers
}

// A stored value of T's kind, and what it reads as.
template <typename T>
std::pair<QVariant, T> OwnKind()
{
    if constexpr (std::is_same_v<T, bool>)
        return {true, true};
    else if constexpr (std::is_same_v<T, QString>)
        return {QStringLiteral("stored"), QStringLiteral("stored")};
    else if constexpr (std::is_same_v<T, uint32_t>)
        return {qint64(4294967295LL), 4294967295u};
    else if constexpr (std::is_same_v<T, qint64>)
        return {qint64(-5), -5};
    else if constexpr (std::is_same_v<T, float>)
        return {0.5, 0.5f};
    else if constexpr (std::is_same_v<T, double>)
        return {0.125, 0.125};
    else if constexpr (std::is_same_v<T, QVariantList>)
        return {QVariantList{QStringLiteral("a")}, QVariantList{QStringLiteral("a")}};
    else if constexpr (std::is_same_v<T, QVariantMap>)
        return {QVariantMap{{QStringLiteral("k"), true}}, QVariantMap{{QStringLiteral("k"), true}}};
    else if constexpr (std::is_same_v<T, QVariant>)
        return {QVariantList{1}, QVariant(QVariantList{1})};
    else
        return {QStringLiteral("FF800040"), RGBAColor{255, 128, 0, 64}};
}

template <typename T>
bool Same(const T& a, const T& b)
{
    if constexpr (std::is_same_v<T, QVariant>)
        return a.isValid() == b.isValid() && (!a.isValid() || PlistEqual(a, b));
    else if constexpr (std::is_same_v<T, QVariantList> || std::is_same_v<T, QVariantMap>)
        return PlistEqual(QVariant(a), QVariant(b));
    else
        return a == b;
}

enum class Stored
{
    Nothing,
    OtherKind,
    OwnKind,
};

// Puts the phase's value of every table entry into its domain's dictionary, or checks what
// every entry then reads. Writing each domain file once keeps this quick.
struct TableSweep
{
    Stored phase;
    QMap<QString, QVariantMap> files;
    bool checking = false;

    template <typename T>
    void operator()(const Preference<T>& id)
    {
        using Kind = typename Unwrapped<T>::type;
        constexpr bool anyKind = std::is_same_v<Kind, QVariant>; // no value of another kind
        const auto [own, ownReads] = OwnKind<Kind>();
        if (!checking)
        {
            if (phase == Stored::OwnKind)
                files[id.domain].insert(id.key, own);
            else if (phase == Stored::OtherKind && !anyKind)
                files[id.domain].insert(id.key, OtherKind<Kind>());
            return;
        }
        const T expected = phase == Stored::OwnKind ? T(ownReads) : id.defaultValue;
        EXPECT_TRUE(Same(Get(id), expected)) << id.key.toStdString() << " with " << int(phase);
    }
};

TEST_F(Preferences, EveryTableEntryReadsItsDefaultUnlessItsOwnKindIsStored)
{
    for (const Stored phase : {Stored::Nothing, Stored::OtherKind, Stored::OwnKind})
    {
        TableSweep sweep{phase, {}};
#define QV_PREFERENCE(domain, key, type, ...) sweep(k##key##ID);
#include "Defines/QVPreferenceIDs.def"
        for (const QString& domain : {QString::fromLatin1(kEngineDomain), QString::fromLatin1(kEditorDomain)})
        {
            const QString path = DomainFilePath(domain);
            if (phase == Stored::Nothing)
                QFile::remove(path);
            else
                ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()) &&
                            PlistWriteFile(sweep.files.value(domain), path, PlistFormat::Binary, 0600));
        }
        sweep.checking = true;
#include "Defines/QVPreferenceIDs.def"
#undef QV_PREFERENCE
    }
    Clear();

    // A colour without alpha digits keeps the default's alpha, or 128 where there is no default.
    Set(kDisplayLargeTextColorID, "F80");
    EXPECT_EQ(Get(kDisplayLargeTextColorID), (RGBAColor{255, 136, 0, 128}));
    Set(kMacroToggleEnabledColorID, "ff8000");
    EXPECT_EQ(Get(kMacroToggleEnabledColorID), (RGBAColor{255, 128, 0, 128}));
    Set(kMacroToggleEnabledColorID, "#ff8000");
    EXPECT_EQ(Get(kMacroToggleEnabledColorID), std::nullopt);
    // Unsigned and integer reads keep their ranges.
    Set(kMaximumSimultaneousMacrosID, qint64(-1));
    EXPECT_EQ(Get(kMaximumSimultaneousMacrosID), 50u);
    Set(kLastAbortedActionID, 12.75);
    EXPECT_EQ(Get(kLastAbortedActionID), 12);
}

TEST_F(Preferences, IdentifiersNameTheirDomainAndKey)
{
    EXPECT_EQ(kMacUUIDID.domain, QStringLiteral("com.tollmere.quavrel.engine"));
    EXPECT_EQ(kMacUUIDID.key, QStringLiteral("MacUUID"));
    EXPECT_EQ(kDisplayWelcomeWindowID.domain, QStringLiteral("com.tollmere.quavrel.editor"));
    EXPECT_EQ(k1PasswordFailedID.key, QStringLiteral("1PasswordFailed"));
    EXPECT_EQ(kmacroPalette_LocationID.domain, kEngineDomain);
    EXPECT_EQ(kDeprecatedHideOthersAlwaysID.key, QStringLiteral("DeprecatedHideOthersAlways"));

    PreferenceID id;
    GetNotificationPreferenceID(&id, QStringLiteral("Macro Finished"));
    EXPECT_EQ(id.key, QStringLiteral("Notification-MacroFinished"));
    EXPECT_EQ(id.domain, kEngineDomain);
    GetUIDLocationPreferenceID(&id, QStringLiteral("ABC-1"));
    EXPECT_EQ(id.key, QStringLiteral("WindowPosition-ABC-1"));
    GetUnifiedCharPreferenceID(&id, QStringLiteral("Switcher Keys"));
    EXPECT_EQ(id.key, QStringLiteral("Switcher Keys"));
}

TEST_F(Preferences, TypedReadsTakeOnlyTheirOwnKind)
{
    struct Case
    {
        QVariant stored;
        uint32_t asUnsigned;   // default 7
        qint64 asInteger;      // default -7
        double asDouble;       // default 0.25
        bool asBool;           // default true
        const char* asText;    // default "d"
    } cases[] = {
        {QVariant(), 7, -7, 0.25, true, "d"},
        {qint64(-1), 7, -1, -1.0, true, "d"},
        {qint64(4294967295LL), 4294967295u, 4294967295LL, 4294967295.0, true, "d"},
        {qint64(4294967296LL), 7, 4294967296LL, 4294967296.0, true, "d"},
        {qint64(0), 0, 0, 0.0, true, "d"},
        {12.75, 12, 12, 12.75, true, "d"},
        {false, 7, -7, 0.25, false, "d"},
        {true, 7, -7, 0.25, true, "d"},
        {QStringLiteral("12"), 7, -7, 0.25, true, "12"},
        {QVariantMap{{"a", 1}}, 7, -7, 0.25, true, "d"},
    };
    for (const Case& c : cases)
    {
        if (c.stored.isValid())
            Set(kProbe, c.stored);
        else
            Remove(kProbe);
        uint32_t u = 0;
        qint64 i = 0;
        double d = 0;
        float f = 0;
        Get(kProbe, &u, 7u);
        Get(kProbe, &i, qint64(-7));
        Get(kProbe, &d, 0.25);
        Get(kProbe, &f, 0.25f);
        const std::string label = c.stored.isValid() ? c.stored.typeName() : "missing";
        EXPECT_EQ(u, c.asUnsigned) << label;
        EXPECT_EQ(i, c.asInteger) << label;
        EXPECT_EQ(d, c.asDouble) << label;
        EXPECT_EQ(f, float(c.asDouble)) << label;
        EXPECT_EQ(GetBoolean(kProbe, true), c.asBool) << label;
        EXPECT_EQ(Get(kProbe, "d"), QString::fromUtf8(c.asText)) << label;
        EXPECT_EQ(Exists(kProbe), c.stored.isValid());
    }

    // The holder forms.
    Remove(kProbe);
    EXPECT_EQ(Copy(kProbe, std::optional<QString>()), std::nullopt);
    QVariant holder = 5;
    EXPECT_EQ(Copy(kProbe, &holder), -4960);
    EXPECT_FALSE(holder.isValid());
    Set(kProbe, QVariantList{1, QStringLiteral("x")});
    EXPECT_EQ(Copy(kProbe, &holder), 0);
    EXPECT_TRUE(PlistEqual(holder, QVariantList{1, QStringLiteral("x")}));
    EXPECT_FALSE(GetDictionary(kProbe));
    Set(kProbe, QVariantMap{{"k", true}});
    EXPECT_TRUE(PlistEqual(*GetDictionary(kProbe), QVariantMap{{"k", true}}));

    // The null marker never reaches the file.
    Set(kProbe, PlistNullMarker());
    EXPECT_TRUE(GetDictionary(kProbe));
}

TEST_F(Preferences, ColourTexts)
{
    const RGBAColor fallback{1, 2, 3, 128};
    struct Case
    {
        const char* text;
        RGBAColor expected;
    } cases[] = {
        {"F80", {255, 136, 0, 128}},
        {"ff8000", {255, 128, 0, 128}},
        {"FF800040", {255, 128, 0, 64}},
        {"#F80", fallback},
        {"#ff8000", fallback},
        {"F8", fallback},
        {"FF80004", fallback},
        {"GG8000", fallback},
        {" F80", fallback},
    };
    for (const Case& c : cases)
    {
        Set(kDisplayLargeTextColorID, c.text);
        RGBAColor colour;
        Get(kDisplayLargeTextColorID, &colour, fallback);
        EXPECT_EQ(colour, c.expected) << c.text;
    }
    Remove(kDisplayLargeTextColorID);
    RGBAColor colour;
    Get(kDisplayLargeTextColorID, &colour, fallback);
    EXPECT_EQ(colour, fallback);
}

TEST_F(Preferences, SecurityBooleansAnnounceOnlyChanges)
{
    int announced = 0;
    SetSecurityUpdatedHook([&] { ++announced; });
    SetSecurityBoolean(kEngineHasAssistiveDevicesID, false);
    EXPECT_EQ(announced, 1);
    SetSecurityBoolean(kEngineHasAssistiveDevicesID, false);
    EXPECT_EQ(announced, 1);
    SetSecurityBoolean(kEngineHasAssistiveDevicesID, true);
    EXPECT_EQ(announced, 2);
    EXPECT_TRUE(Get(kEngineHasAssistiveDevicesID));
    // A number stored under the key is not the same boolean.
    Set(kEngineHasAssistiveDevicesID, 1);
    SetSecurityBoolean(kEngineHasAssistiveDevicesID, true);
    EXPECT_EQ(announced, 3);
}

TEST_F(Preferences, MachineIdentifiersAreRegeneratedWhenInvalid)
{
    const QString valid = QStringLiteral("0123ABCD-ef");
    struct Case
    {
        std::optional<QString> stored;
        bool kept;
    } cases[] = {
        {std::nullopt, false},
        {QString(), false},
        {QStringLiteral("ABCDEFG"), false},          // 7 characters
        {QStringLiteral("ABCD EFGH"), false},        // a blank
        {QString(65, QLatin1Char('A')), false},
        {QString(64, QLatin1Char('A')), true},
        {valid, true},
    };
    for (const Case& c : cases)
    {
        ResetForTesting();
        if (c.stored)
            Set(kMacUUIDID, *c.stored);
        else
            Remove(kMacUUIDID);
        const QString first = MacUUID();
        if (c.kept)
            EXPECT_EQ(first, *c.stored);
        else
        {
            EXPECT_NE(first, c.stored.value_or(QString()));
            EXPECT_EQ(first.size(), 36);
            EXPECT_EQ(first, first.toUpper());
            EXPECT_EQ(Get(kMacUUIDID), first); // stored at once
        }
        EXPECT_EQ(MacUUID(), first);
    }
    // Kept for the process: a later change in the store is not seen, a bad kept value is.
    Set(kMacRemoteUUIDID, valid);
    ResetForTesting();
    EXPECT_EQ(MacRemoteUUID(), valid);
    Set(kMacRemoteUUIDID, QStringLiteral("BBBBBBBB"));
    EXPECT_EQ(MacRemoteUUID(), valid);
}

TEST_F(Preferences, ToolPathsAndSeparatorDefaults)
{
    EXPECT_EQ(GetOSAScriptCommand(), QStringLiteral("/usr/bin/osascript"));
    EXPECT_EQ(GetSwiftCommand(), QStringLiteral("/usr/bin/swift"));
    EXPECT_EQ(GetShortcutsCommand(), QStringLiteral("/usr/bin/shortcuts"));
    EXPECT_EQ(MultipleClipboardSeparator(), QStringLiteral("\n"));
    Set(kSwiftCommandID, "/opt/swift/bin/swift");
    EXPECT_EQ(GetSwiftCommand(), QStringLiteral("/opt/swift/bin/swift"));
}

TEST_F(Preferences, FolderMovesFromTheOldLocation)
{
    const QString oldFolder = Platform::ConfigHomeFolder() + QStringLiteral("/Quavrel");
    ASSERT_TRUE(QDir().mkpath(oldFolder + QStringLiteral("/Sub")));
    ASSERT_TRUE(TestSupport::WriteFile(oldFolder + QStringLiteral("/Sub/keep.txt"), "kept"));

    const QString folder = FolderPath();
    EXPECT_EQ(folder, Platform::DataHomeFolder() + QStringLiteral("/Quavrel"));
    EXPECT_EQ(TestSupport::ReadFile(folder + QStringLiteral("/Sub/keep.txt")), QByteArray("kept"));
    EXPECT_FALSE(QFileInfo::exists(oldFolder));

    // Once the new folder exists, an old one is left alone.
    ASSERT_TRUE(QDir().mkpath(oldFolder));
    EXPECT_EQ(FolderPath(), folder);
    EXPECT_TRUE(QFileInfo::exists(oldFolder));

    EXPECT_EQ(FilePath(QStringLiteral("a.plist")), folder + QStringLiteral("/a.plist"));
    EXPECT_EQ(FilePath(QStringLiteral("Made"), QStringLiteral("b")), folder + QStringLiteral("/Made/b"));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/Made")).isDir());
}

TEST_F(Preferences, FolderNameComesFromThePreferenceAndStaysInside)
{
    struct Case
    {
        const char* stored;
        const char* folder;
    } cases[] = {
        {"Quavrel Test", "Quavrel Test"},
        {"../escape", "Quavrel"},
        {"..", "Quavrel"},
        {"", "Quavrel"},
    };
    for (const Case& c : cases)
    {
        Set(kPreferenceFolderNameID, c.stored);
        ResetForTesting();
        EXPECT_EQ(FolderPath(), Platform::DataHomeFolder() + QLatin1Char('/') + QString::fromUtf8(c.folder));
        // Read once per process.
        Set(kPreferenceFolderNameID, "Other");
        EXPECT_EQ(FolderPath(), Platform::DataHomeFolder() + QLatin1Char('/') + QString::fromUtf8(c.folder));
    }
    QDir(Platform::DataHomeFolder() + QStringLiteral("/Quavrel Test")).removeRecursively();
}

TEST_F(Preferences, RemoveBogusDotDatFilesTakesOnlyRegularDotDatFiles)
{
    const QString folder = FolderPath();
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Deep/.datfolder")));
    const QStringList doomed = {QStringLiteral(".dat"), QStringLiteral(".dat1234"), QStringLiteral("Deep/.datX")};
    const QStringList kept = {QStringLiteral("xdat"), QStringLiteral("Xdat.plist"), QStringLiteral("Deep/adat1"),
                              QStringLiteral("data.dat"), QStringLiteral("Deep/.datfolder/inside")};
    for (const QString& name : doomed + kept)
        ASSERT_TRUE(TestSupport::WriteFile(folder + QLatin1Char('/') + name, "x"));
    const QString target = folder + QStringLiteral("/target");
    ASSERT_TRUE(TestSupport::WriteFile(target, "t"));
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(folder + "/.datlink").constData()), 0);

    RemoveBogusDotDatFiles();
    for (const QString& name : doomed)
        EXPECT_FALSE(QFileInfo::exists(folder + QLatin1Char('/') + name)) << name.toStdString();
    for (const QString& name : kept)
        EXPECT_TRUE(QFileInfo::exists(folder + QLatin1Char('/') + name)) << name.toStdString();
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/Deep/.datfolder")).isDir());
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/.datlink")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(target));
}

TEST_F(Preferences, AReadBatchSeesAnotherWritersChangeOnlyAfterItEnds)
{
    Set(kProbe, "one");
    const QString path = DomainFilePath(kEngineDomain);
    {
        const ReadBatch outer;
        EXPECT_EQ(Get(kProbe, ""), QStringLiteral("one"));
        ASSERT_TRUE(PlistWriteFile(QVariantMap{{"TestProbe", QStringLiteral("two")}}, path, PlistFormat::Binary, 0600));
        {
            const ReadBatch inner;
            EXPECT_EQ(Get(kProbe, ""), QStringLiteral("one"));
        }
        // Still inside the outer batch: the file is not looked at again.
        EXPECT_EQ(Get(kProbe, ""), QStringLiteral("one"));
        // A write of our own goes through at once and is read back inside the batch.
        Set(kProbe, "three");
        EXPECT_EQ(Get(kProbe, ""), QStringLiteral("three"));
        ASSERT_TRUE(PlistWriteFile(QVariantMap{{"TestProbe", QStringLiteral("four")}}, path, PlistFormat::Binary, 0600));
        EXPECT_EQ(Get(kProbe, ""), QStringLiteral("three"));
    }
    EXPECT_EQ(Get(kProbe, ""), QStringLiteral("four"));
}

TEST_F(Preferences, DomainFilesAreBinaryPrivateAndReReadWhenChanged)
{
    Set(kProbe, "one");
    const QString path = DomainFilePath(kEngineDomain);
    EXPECT_EQ(path, Platform::ConfigHomeFolder() + QStringLiteral("/com.tollmere.quavrel/com.tollmere.quavrel.engine.plist"));
    EXPECT_TRUE(TestSupport::ReadFile(path).startsWith("bplist00"));
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Another writer replaces the file, here as XML: the next read sees it.
    ASSERT_TRUE(PlistWriteFile(QVariantMap{{"TestProbe", QStringLiteral("two")}, {"Other", 3}}, path, PlistFormat::XML, 0600));
    EXPECT_EQ(Get(kProbe, ""), QStringLiteral("two"));
    // A set keeps the other writer's keys.
    Set(kProbe, "three");
    qint64 other = 0;
    Get(PreferenceID{kEngineDomain, QStringLiteral("Other")}, &other, qint64(0));
    EXPECT_EQ(other, 3);

    // A damaged file reads as empty and is kept aside, not overwritten, by the next set.
    ASSERT_TRUE(TestSupport::WriteFile(path, "bplist00 damaged"));
    EXPECT_EQ(Get(kProbe, "default"), QStringLiteral("default"));
    Set(kProbe, "four");
    EXPECT_EQ(Get(kProbe, ""), QStringLiteral("four"));
    EXPECT_EQ(TestSupport::ReadFile(path + QStringLiteral(".damaged")), QByteArray("bplist00 damaged"));

    // Both domains are separate files.
    Set(PreferenceID{kEditorDomain, QStringLiteral("TestProbe")}, "editor");
    EXPECT_EQ(Get(kProbe, ""), QStringLiteral("four"));
    EXPECT_EQ(Get(PreferenceID{kEditorDomain, QStringLiteral("TestProbe")}, ""), QStringLiteral("editor"));
    EXPECT_EQ(ReadOwnDomain(QStringLiteral("TestProbe")), QVariant(QStringLiteral("four")));
}

// A read follows the configuration folder when its variable changes (and back again), as the
// folder is placed by the environment the process has at the time of the read.
TEST_F(Preferences, ReadsFollowTheConfigurationFolderWhenItMoves)
{
    Set(kProbe, "first home");
    EXPECT_EQ(Get(kProbe, ""), QStringLiteral("first home"));
    const bool wasSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    const QByteArray before = qgetenv("XDG_CONFIG_HOME");
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString moved = folder.filePath(QStringLiteral("moved-config"));
    const QString movedFile = moved + QStringLiteral("/com.tollmere.quavrel/com.tollmere.quavrel.engine.plist");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(movedFile).absolutePath()));
    ASSERT_TRUE(PlistWriteFile(QVariantMap{{"TestProbe", QStringLiteral("second home")}}, movedFile, PlistFormat::Binary, 0600));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(moved));
    const QString seen = Get(kProbe, "");
    const QString seenPath = DomainFilePath(kEngineDomain);
    if (wasSet)
        qputenv("XDG_CONFIG_HOME", before);
    else
        qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(seen, QStringLiteral("second home"));
    EXPECT_EQ(seenPath, movedFile);
    EXPECT_EQ(Get(kProbe, ""), QStringLiteral("first home"));
}

// Several values at once: each lands in its own domain beside the keys already there, a later
// entry for a key wins, and values already stored leave the file as it was.
TEST_F(Preferences, SeveralValuesAreStoredTogether)
{
    const PreferenceID other{kEngineDomain, QStringLiteral("Other")};
    const PreferenceID number{kEngineDomain, QStringLiteral("Number")};
    const PreferenceID editor{kEditorDomain, QStringLiteral("TestProbe")};
    Set(other, "kept");
    SetSeveral({{kProbe, QStringLiteral("first")},
                {number, QVariant(qint64(7))},
                {editor, QStringLiteral("editor")},
                {kProbe, QStringLiteral("second")}});
    EXPECT_EQ(Get(kProbe, ""), QStringLiteral("second"));
    qint64 stored = 0;
    Get(number, &stored, qint64(0));
    EXPECT_EQ(stored, 7);
    EXPECT_EQ(Get(other, ""), QStringLiteral("kept"));
    EXPECT_EQ(Get(editor, ""), QStringLiteral("editor"));
    EXPECT_FALSE(Exists(PreferenceID{kEditorDomain, QStringLiteral("Number")}));

    const QByteArray path = QFile::encodeName(DomainFilePath(kEngineDomain));
    struct stat before, after;
    ASSERT_EQ(::stat(path.constData(), &before), 0);
    SetSeveral({{kProbe, QStringLiteral("second")}, {number, QVariant(qint64(7))}});
    ASSERT_EQ(::stat(path.constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "unchanged values rewrote the file";
}

QV_TEST_CHILD(PreferenceWriter)
{
    const PreferenceID id{kEngineDomain, arguments.value(0)};
    if (arguments.value(1) == QLatin1String("set"))
    {
        Set(id, arguments.value(2));
        return 0;
    }
    // "expect": exit 0 when the stored value is the one given.
    return Get(id, "") == arguments.value(2) ? 0 : 1;
}

TEST_F(Preferences, AValueSetByOneProcessIsSeenByAnother)
{
    // Read first, so that this process holds a parsed copy that the child then outdates.
    EXPECT_EQ(Get(kProbe, "none"), QStringLiteral("none"));
    for (const char* value : {"from child", "again"})
    {
        auto child = TestSupport::StartChild(QStringLiteral("PreferenceWriter"),
                                             {QStringLiteral("TestProbe"), QStringLiteral("set"), QString::fromUtf8(value)});
        ASSERT_TRUE(child->waitForFinished(20000));
        ASSERT_EQ(child->exitCode(), 0);
        EXPECT_EQ(Get(kProbe, ""), QString::fromUtf8(value));
    }

    Set(kProbe, "from parent");
    auto child = TestSupport::StartChild(QStringLiteral("PreferenceWriter"),
                                         {QStringLiteral("TestProbe"), QStringLiteral("expect"), QStringLiteral("from parent")});
    ASSERT_TRUE(child->waitForFinished(20000));
    EXPECT_EQ(child->exitCode(), 0);
}

TEST_F(Preferences, EnableOverridesGoToTheOverridesFile)
{
    const QString path = TestSupport::TestRoot() + QStringLiteral("/overrides-from-preferences");
    QVMacroEnableOverrides::SetFilePathForTesting(path);
    SetMacroEnableOverride(QStringLiteral("0C7D2F8E-1111-4B5A-9C3D-ABCDEFABCDEF"), false);
    const auto overrides = QVMacroEnableOverrides::Get();
    QVMacroEnableOverrides::SetFilePathForTesting(QString());
    ASSERT_TRUE(overrides);
    EXPECT_TRUE(PlistEqual(*overrides, QVariantMap{{QStringLiteral("0C7D2F8E-1111-4B5A-9C3D-ABCDEFABCDEF"), false}}));
}

// The port prefix is read once per process, so this test sets it before the first link.
TEST_F(Preferences, ArraysAndTheHelpDataFolder)
{
    const PreferenceID recent{QString::fromLatin1(kEditorDomain), QStringLiteral("RecentMacros")};
    EXPECT_FALSE(GetArray(recent));
    Set(recent, QVariantList{QStringLiteral("A"), qint64(2)});
    EXPECT_EQ(GetArray(recent), (QVariantList{QStringLiteral("A"), qint64(2)}));
    Set(recent, QStringLiteral("not a list"));
    EXPECT_FALSE(GetArray(recent));

    // The documents folder the user's folder names, else ~/Documents.
    const QString home = Platform::HomeFolder();
    const QString dirs = Platform::ConfigHomeFolder() + QStringLiteral("/user-dirs.dirs");
    QFile file(dirs);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    file.close();
    WriteWikiHelpData(QStringLiteral("Triggers.txt"), QStringLiteral("Hot Key"));
    QFile written(home + QStringLiteral("/Papers/Quavrel Wiki Help Data/Triggers.txt"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("Hot Key"));
    QFile::remove(dirs);
    WriteWikiHelpData(QStringLiteral("Actions.txt"), QStringLiteral("Pause"));
    EXPECT_TRUE(QFileInfo::exists(home + QStringLiteral("/Documents/Quavrel Wiki Help Data/Actions.txt")));
    WriteWikiHelpData(QStringLiteral("../Outside.txt"), QStringLiteral("x"));
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/Documents/Outside.txt")));
}

TEST(HelpLinks, WikiLinkOfKindAndPageUsesTheSiteSettingAndPort)
{
    SetBoolean(kUseWikiPort8443ID, true);
    Set(kHelpSiteAddressID, "https://help.test/");
    EXPECT_EQ(QVOpen::WikiLinkURL(QStringLiteral("action"), QStringLiteral("Paste_by_Name")),
              QStringLiteral("https://help.test/action/wikilink?8443-action-Paste_by_Name"));
    // Turning the port off later in the run does not change links.
    SetBoolean(kUseWikiPort8443ID, false);
    EXPECT_EQ(QVOpen::WikiLinkURL(QStringLiteral("a b")), QStringLiteral("https://help.test/action/wikilink?8443-a b"));
}

} // namespace PreferencesTests
