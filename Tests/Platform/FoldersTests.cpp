#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>

#include "Platform/Folders.h"
#include "TestSupport.h"

namespace
{
// Restores an environment variable when the scope ends.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* name, const char* value) : mName(name)
    {
        if (const char* old = std::getenv(name))
            mOld = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (mOld)
            ::setenv(mName, mOld->c_str(), 1);
        else
            ::unsetenv(mName);
    }

private:
    const char* mName;
    std::optional<std::string> mOld;
};
} // namespace

TEST(Folders, RelativeXdgValuesAreIgnored)
{
    const QString home = Platform::HomeFolder();
    {
        ScopedEnvironment env("XDG_CACHE_HOME", "relative/cache");
        EXPECT_EQ(Platform::CacheHomeFolder(), home + QStringLiteral("/.cache"));
    }
    {
        ScopedEnvironment env("XDG_DATA_DIRS", "relative:/opt/share/:");
        EXPECT_EQ(Platform::DataFolders(), QStringList{QStringLiteral("/opt/share")});
    }
    {
        ScopedEnvironment env("XDG_DATA_DIRS", nullptr);
        EXPECT_EQ(Platform::DataFolders(), (QStringList{QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")}));
    }
    {
        ScopedEnvironment env("TMPDIR", nullptr);
        EXPECT_EQ(Platform::TemporaryFolder(), QStringLiteral("/tmp"));
    }
}

TEST(Folders, UserBaseFoldersAreCreatedPrivate)
{
    const QString base = TestSupport::TestRoot() + QStringLiteral("/fresh/state");
    ScopedEnvironment env("XDG_STATE_HOME", base.toUtf8().constData());
    EXPECT_EQ(Platform::StateHomeFolder(), base);
    struct stat info;
    ASSERT_EQ(::stat(base.toUtf8().constData(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}
