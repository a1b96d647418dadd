#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "Platform/Folders.h"
#include "Support/TestSupport.h"
#include "Utility/Files/FileReference.h"
#include "XCAF/XAlias.h"

TEST(FileReference, PathToActualPath)
{
    const QString home = Platform::HomeFolder();
    struct Case
    {
        QString text;
        std::optional<QString> base;
        std::optional<QString> result;
    };
    const Case cases[] = {
        {"Documents/a.txt", QString("/Users/me"), QString("/Users/me/Documents/a.txt")},
        {"Documents/a.txt", std::nullopt, std::nullopt},
        {"Documents/a.txt", QString(""), std::nullopt},
        {"~/a/../b", std::nullopt, home + "/b"},
        {"~", std::nullopt, home},
        {"/x/./y//z/", std::nullopt, QString("/x/y/z")},
        {"../up", QString("/base/folder"), QString("/base/up")},
        {"/absolute/ignores/base", QString("/base"), QString("/absolute/ignores/base")},
        {"", QString("/base"), std::nullopt},
        {"~nosuchuserhere/file", std::nullopt, std::nullopt}, // stays relative
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileReference::PathToActualPath(c.text, c.base), c.result) << c.text.toStdString();

    EXPECT_EQ(FileReference::PathToName("/tmp/some folder/report.pdf"), "report.pdf");
    EXPECT_EQ(FileReference::PathToName("relative/report.pdf"), "Unknown");
    EXPECT_EQ(FileReference::PathToName(""), "Unknown");
}

TEST(FileReference, PathForActualPathQuotes)
{
    EXPECT_EQ(FileReference::PathForActualPath("/tmp/100%"), "/tmp/100%%");
    EXPECT_EQ(FileReference::PathForActualPath("/tmp/a\\b%c"), "/tmp/a\\\\b%%c");
    EXPECT_EQ(FileReference::PathForActualPath("/plain"), "/plain");
}

TEST(FileReference, SaveAndLoad)
{
    const QString existing = TestSupport::TestRoot() + "/home/100% real.txt";
    ASSERT_TRUE(TestSupport::WriteFile(existing, "x"));
    const QString deleted = TestSupport::TestRoot() + "/home/gone.txt";

    QVariantMap dictionary;
    FileReference::SavePathToDictionary(dictionary, "~/Documents/%Variable%Name%.txt", "Path");
    EXPECT_EQ(dictionary.value("Path"), QVariant(QString("~/Documents/%Variable%Name%.txt")));
    EXPECT_EQ(FileReference::LoadPathFromDictionary(dictionary, QString("NewFile"), "Path"),
              "~/Documents/%Variable%Name%.txt");

    // The path string wins over an older alias entry, even when empty.
    QVariantMap both{{"Path", QString("")}, {"NewFile", existing}};
    EXPECT_EQ(FileReference::LoadPathFromDictionary(both, QString("NewFile"), "Path"), "");

    // Only the older form: its path text when the file exists, quoted for expansion.
    QVariantMap older{{"NewFile", XAlias::AbbreviateWithTilde(existing)}};
    EXPECT_EQ(FileReference::LoadPathFromDictionary(older, QString("NewFile"), "Path"),
              FileReference::PathForActualPath(existing));
    QString out = "before";
    FileReference::LoadPathFromDictionary(older, out, std::nullopt, "Path");
    EXPECT_EQ(out, "");

    QVariantMap gone{{"NewFile", deleted}};
    EXPECT_EQ(FileReference::LoadPathFromDictionary(gone, QString("NewFile"), "Path"), "");
    // A path of another type is not a path.
    QVariantMap mistyped{{"Path", qint64(7)}, {"NewFile", existing}};
    EXPECT_EQ(FileReference::LoadPathFromDictionary(mistyped, QString("NewFile"), "Path"),
              FileReference::PathForActualPath(existing));
}

TEST(XAlias, StoredWithTilde)
{
    const QString home = Platform::HomeFolder();
    const QString inside = home + "/Library/file.txt";
    ASSERT_TRUE(QDir().mkpath(home + "/Library"));
    ASSERT_TRUE(TestSupport::WriteFile(inside, "x"));

    QVariantMap dictionary;
    XAlias(inside).SaveToDictionary(dictionary, "Alias");
    EXPECT_EQ(dictionary.value("Alias"), QVariant(QString("~/Library/file.txt")));
    XAlias loaded;
    loaded.LoadFromDictionary(dictionary, "Alias");
    EXPECT_EQ(loaded.GetPath(), inside);

    XAlias outside("/definitely/not/here");
    outside.SaveToDictionary(dictionary, "Other");
    EXPECT_EQ(dictionary.value("Other"), QVariant(QString("/definitely/not/here")));
    EXPECT_EQ(outside.GetPath(), std::nullopt);
    XAlias().SaveToDictionary(dictionary, "None");
    EXPECT_EQ(dictionary.value("None"), QVariant(QString("")));

    // Other types and empty strings leave no path; loading forgets the old one.
    for (const QVariant& value : {QVariant(QString("")), QVariant(qint64(3)), QVariant()})
    {
        QVariantMap stored{{"Alias", value}};
        XAlias alias(inside);
        alias.LoadFromDictionary(stored, "Alias");
        EXPECT_EQ(alias.GetPath(), std::nullopt);
    }
    EXPECT_EQ(XAlias::AbbreviateWithTilde(home + "other"), home + "other");
    EXPECT_EQ(XAlias::AbbreviateWithTilde(home), "~");
}
