#include <gtest/gtest.h>

#include "Defines/QVFileTypes.h"
#include "Defines/QVVersion.h"
#include "Defines/XSystemVersion.h"
#include "Support/TestSupport.h"

TEST(QVVersion, Order)
{
    // Each version is before the next one.
    const char* ascending[] = {"1d1",     "1a1",     "1b1",     "1",       "1.0.1d1", "1.0.1",  "1.1.12",
                               "1.2.1",   "1.2.3d1", "1.2.3d2", "1.2.3a1", "1.2.3b2", "1.2.3b10", "1.2.3",
                               "1.2.3f1", "1.2.4",   "1.10",    "2",       "10.0.0"};
    const int count = static_cast<int>(std::size(ascending));
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < count; ++j)
        {
            const QVVersion::Ordering expected = i < j ? QVVersion::Ascending : i > j ? QVVersion::Descending
                                                                                     : QVVersion::Same;
            EXPECT_EQ(QVVersion::Compare(ascending[i], ascending[j]), expected) << ascending[i] << " " << ascending[j];
        }

    const std::pair<const char*, const char*> same[] = {{"1", "1.0.0"}, {"2", "2.0"}, {"1.2", "1.2.0f0"}, {"3b1", "3.0.0b1"}};
    for (const auto& [a, b] : same)
        EXPECT_EQ(QVVersion::Compare(a, b), QVVersion::Same) << a << " " << b;
    EXPECT_EQ(QVVersion::Normalise("1.2.3d4"), "1.2.3.1.4");
    EXPECT_EQ(QVVersion::Normalise("7"), "7.0.0.4.0");
}

TEST(QVVersion, OtherFormsAreComparedAsTheyAre)
{
    // A failed assertion, then a comparison of whatever the replacements left.
    EXPECT_EQ(QVVersion::Compare("1.2.3.4", "1.2.3.4"), QVVersion::Same);
    EXPECT_EQ(QVVersion::Compare("1.2.3.4", "1.2.3.5"), QVVersion::Ascending);
    EXPECT_EQ(QVVersion::Compare("", "1"), QVVersion::Ascending);
}

TEST(XSystemVersion, NewEnoughForEveryGate)
{
    int32_t major = 0, minor = -1, patch = -1;
    XSystemVersion::Get(&major, &minor, &patch);
    EXPECT_EQ(XSystemVersion::Get(), major * 10000 + minor * 100 + patch);
    EXPECT_GE(XSystemVersion::Get(), 260000);
}

TEST(QVFileTypes, Images)
{
    const QString existing = TestSupport::TestRoot() + "/picture.WebP";
    ASSERT_TRUE(TestSupport::WriteFile(existing, "not really"));
    const std::pair<QString, bool> cases[] = {
        {"", false},
        {"/nowhere/photo.JPG", true},
        {"/nowhere/photo.jpeg", true},
        {"/nowhere/scan.TIF", true},
        {"/nowhere/anim.gif", true},
        {"/nowhere/icon.Icns", true},
        {existing, true},
        {"/nowhere/notes.txt", false},
        {"/nowhere/png", false},
        {"/nowhere/archive.png.zip", false},
    };
    for (const auto& [path, image] : cases)
        EXPECT_EQ(QVFileTypes::ShouldShowImage(path), image) << path.toStdString();
}

TEST(QVFileTypes, AppleScripts)
{
    const std::pair<QString, bool> cases[] = {
        {"", false},
        {"/plugins/Action/Script.scpt", true},
        {"/plugins/Action/Script.scptd", true},
        {"/plugins/Action/Script.applescript", true},
        // Upper case misses the literal test and is caught by the type table.
        {"/plugins/Action/Script.SCPT", true},
        {"/plugins/Action/Script.AppleScript", true},
        {"/plugins/Action/Script.sh", false},
        {"/plugins/Action/Applet.app", false},
    };
    for (const auto& [path, script] : cases)
        EXPECT_EQ(QVFileTypes::IsAppleScriptFilename(path), script) << path.toStdString();
}
