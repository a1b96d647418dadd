// The open-panel filters over a folder of real files: each file's kind, name, executable bit and
// content, against what each filter offers.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "Defines/QVFileTypes.h"
#include "Support/TestSupport.h"

namespace
{
using Filter = bool (*)(const QString&);

struct NamedFilter
{
    const char* name;
    Filter filter;
};

const NamedFilter kFilters[] = {
    {"Folder", &QVFileTypes::ShouldShowFolder},
    {"FileOrPackage", &QVFileTypes::ShouldShowFileOrPackage},
    {"AppleScript", &QVFileTypes::ShouldShowAppleScriptFilename},
    {"ShellScript", &QVFileTypes::ShouldShowShellScriptFilename},
    {"Swift", &QVFileTypes::ShouldShowSwiftScriptFilename},
    {"JavaScript", &QVFileTypes::ShouldShowJavaScriptFilename},
    {"Text", &QVFileTypes::ShouldShowTextFilename},
    {"HTML", &QVFileTypes::ShouldShowHTMLFilename},
    {"TextFactory", &QVFileTypes::ShouldShowTextFactoryFilename},
    {"Workflow", &QVFileTypes::ShouldShowWorkflowFilename},
    {"Application", &QVFileTypes::ShouldShowApplication},
};

bool WriteFixture(const QString& path, const QByteArray& bytes, bool executable)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return ::chmod(QFile::encodeName(path).constData(), executable ? 0700 : 0600) == 0;
}

class FileTypeFilters : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = TestSupport::TestRoot() + "/filters";
        ASSERT_TRUE(QDir().mkpath(root + "/Folder"));
        ASSERT_TRUE(QDir().mkpath(root + "/Tool.app"));
        ASSERT_TRUE(QDir().mkpath(root + "/Flow.workflow"));
        const QByteArray shell = "#!/bin/sh\necho hi\n";
        ASSERT_TRUE(WriteFixture(root + "/plain.sh", shell, false));
        ASSERT_TRUE(WriteFixture(root + "/run.sh", shell, true));
        ASSERT_TRUE(WriteFixture(root + "/tool", shell, true));
        ASSERT_TRUE(WriteFixture(root + "/tool-off", shell, false));
        ASSERT_TRUE(WriteFixture(root + "/notes", "just words\n", true));
        ASSERT_TRUE(WriteFixture(root + "/Run.Sh", shell, true));
        ASSERT_TRUE(WriteFixture(root + "/job.py", "print(1)\n", true));
        ASSERT_TRUE(WriteFixture(root + "/script.applescript", "beep\n", false));
        ASSERT_TRUE(WriteFixture(root + "/lib.mjs", "export {}\n", false));
        ASSERT_TRUE(WriteFixture(root + "/app.js", "1\n", false));
        ASSERT_TRUE(WriteFixture(root + "/code.swift", "print(1)\n", false));
        ASSERT_TRUE(WriteFixture(root + "/Code.Swift", "print(1)\n", false));
        ASSERT_TRUE(WriteFixture(root + "/page.html", "<p>\n", false));
        ASSERT_TRUE(WriteFixture(root + "/page.htm", "<p>\n", false));
        ASSERT_TRUE(WriteFixture(root + "/main.c", "int x;\n", false));
        ASSERT_TRUE(WriteFixture(root + "/photo.png", "\x89PNG", false));
        ASSERT_TRUE(WriteFixture(root + "/Upper.textfactory", "", false));
        ASSERT_TRUE(WriteFixture(root + "/Upper.TextFactory", "", false));
        ASSERT_TRUE(WriteFixture(root + "/Editor.desktop", "[Desktop Entry]\n", false));
    }

    QString root;
};

TEST_F(FileTypeFilters, EachFilterOffersWhatItsKindAndNameAllow)
{
    // One row per path; one letter per filter in the order of kFilters: y offered, - not.
    struct Case
    {
        const char* path;
        const char* offered;
    } cases[] = {
        {"", "-----------"},
        // Moving through missing names and folders is always allowed where a file is wanted.
        {"/missing", "--yyyyyy---"},
        {"/missing.textfactory", "--yyyyyyy--"},
        {"/missing.app", "--yyyyyy--y"},
        {"/Folder", "y-yyyyyy---"},
        // A package is a file to choose, never a folder to enter.
        {"/Tool.app", "-y--------y"},
        {"/Flow.workflow", "y-yyyyyy---"},
        {"/plain.sh", "-y----yy---"},
        {"/run.sh", "-y-y--yy---"},
        // No extension: executable and a shell script by content.
        {"/tool", "-y-y-------"},
        {"/tool-off", "-y---------"},
        {"/notes", "-y---------"},
        {"/job.py", "-y-y--yy---"},
        {"/script.applescript", "-yy--y-----"},
        {"/lib.mjs", "-y---yyy---"},
        {"/app.js", "-y---yyy---"},
        {"/code.swift", "-y--y-y----"},
        // Extension lists compare exactly.
        {"/Code.Swift", "-y---------"},
        {"/page.html", "-y----yy---"},
        {"/page.htm", "-y----yy---"},
        {"/main.c", "-y----yy---"},
        {"/photo.png", "-y---------"},
        {"/Upper.textfactory", "-y------y--"},
        {"/Upper.TextFactory", "-y---------"},
        {"/Editor.desktop", "-y----yy--y"},
    };
    for (const Case& c : cases)
    {
        const QString path = *c.path ? root + QString::fromLatin1(c.path) : QString();
        std::string offered;
        for (const NamedFilter& filter : kFilters)
            offered += filter.filter(path) ? 'y' : '-';
        EXPECT_EQ(offered, c.offered) << c.path;
    }
}

TEST(FileTypeConformance, ExtensionsAreValidForTheTypesTheyAreFiledUnder)
{
    struct Case
    {
        const char* extension;
        const char* identifier;
        bool valid;
    } cases[] = {
        {"sh", "public.shell-script", true},
        {"txt", "public.shell-script", false},
        {"c", "public.text", true},
        {"html", "public.text", true},
        {"png", "public.text", false},
        {"htm", "public.html", true},
        {"mjs", "com.netscape.javascript-source", true},
        {"desktop", "com.apple.application-bundle", true},
        {"", "public.text", false},
        {"txt", "public.no-such-type", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.extension) + " " + c.identifier);
        EXPECT_EQ(QVFileTypes::ExtensionIsValidForType(QString::fromLatin1(c.extension),
                                                       QString::fromLatin1(c.identifier)),
                  c.valid);
    }
}
} // namespace
