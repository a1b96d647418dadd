// Documents the desktop hands to the editor: which extensions it takes and where each goes,
// only regular files of this user, and the import mode an opened macro file gets from the
// modifier keys held.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "App/QVAppDelegate.h"
#include "TestSupport.h"

TEST(OpenDocument, ImportModeFromTheModifiersHeld)
{
    constexpr uint64_t kShift = 0x20000, kControl = 0x40000, kOption = 0x80000, kCommand = 0x100000;
    constexpr uint64_t kCapsLock = 0x10000;
    const struct
    {
        int mode;
        uint64_t flags;
        int expected;
    } cases[] = {
        {2, 0, 0},
        {2, kOption, 1},
        {2, kOption | kShift, 0},
        {2, kOption | kCommand, 0},
        {2, kOption | kControl, 0},
        // Caps Lock is not one of the keys that count.
        {2, kOption | kCapsLock, 1},
        {2, kCommand, 0},
        {0, kOption, 0},
        {1, 0, 1},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << entry.mode << " flags " << std::hex << entry.flags);
        EXPECT_EQ(QVAppDelegate::ResolveImportMode(entry.mode, entry.flags), entry.expected);
    }
}

TEST(OpenDocument, ByExtensionAndOnlyRegularFilesOfThisUser)
{
    TestSupport::ScopedTestClock clock;
    QVAppDelegate delegate;
    delegate.deferredStartupActions();
    QStringList zips;
    QStringList libraries;
    QVAppDelegate::SetZipImporterHook([&](const QString& path) {
        zips << path;
        return true;
    });
    QVAppDelegate::SetLibraryImporterHook([&](const QString& path) {
        libraries << path;
        return true;
    });
    const QString folder = TestSupport::TestRoot() + QStringLiteral("/documents");
    QDir().mkpath(folder);
    const auto make = [&](const QString& name) {
        const QString path = folder + u'/' + name;
        EXPECT_TRUE(TestSupport::WriteFile(path, "x"));
        return path;
    };
    const QString link = folder + QStringLiteral("/link.qvmacros");
    QFile::link(make(QStringLiteral("target.qvmacros")), link);
    QDir().mkpath(folder + QStringLiteral("/folder.qvmacros"));
    const struct
    {
        QString path;
        bool opened;
    } cases[] = {
        {make(QStringLiteral("a.qvmacros")), true},
        {make(QStringLiteral("b.QVACTIONS")), true},
        {make(QStringLiteral("c.qvlibrary")), true},
        {make(QStringLiteral("d.zip")), true},
        {make(QStringLiteral("e.txt")), false},
        {make(QStringLiteral("noextension")), false},
        {folder + QStringLiteral("/missing.qvmacros"), false},
        {folder + QStringLiteral("/folder.qvmacros"), false},
        {link, false},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.path.toStdString());
        EXPECT_EQ(delegate.openFile(entry.path), entry.opened);
    }
    EXPECT_EQ(zips, QStringList{folder + QStringLiteral("/d.zip")});
    EXPECT_EQ(libraries, QStringList{folder + QStringLiteral("/c.qvlibrary")});
    QVAppDelegate::SetZipImporterHook({});
    QVAppDelegate::SetLibraryImporterHook({});
    // Without the zip importer a zip cannot be opened.
    EXPECT_FALSE(delegate.openFile(folder + QStringLiteral("/d.zip")));
}
