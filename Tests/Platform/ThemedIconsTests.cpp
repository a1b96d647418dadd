// Themed icon names as the desktop finds them: the user's chosen theme first, then Adwaita, then
// hicolor; within a theme the largest bitmap up to 256 pixels, else the smallest larger one,
// else the scalable picture.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Platform/ApplicationIcons.h"
#include "Platform/Folders.h"

namespace
{
void Put(const QString& path)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("icon");
}
} // namespace

TEST(ThemedIcons, UserThemeThenFallbacksAndSizes)
{
    const QString icons = Platform::DataHomeFolder() + QStringLiteral("/icons");
    Put(Platform::ConfigHomeFolder() + QStringLiteral("/gtk-3.0/settings.ini"));
    QFile settings(Platform::ConfigHomeFolder() + QStringLiteral("/gtk-3.0/settings.ini"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[Settings]\ngtk-icon-theme-name = \"Mine\"\n");
    settings.close();

    Put(icons + QStringLiteral("/Mine/48x48/places/qv-test-both.png"));
    Put(icons + QStringLiteral("/hicolor/48x48/apps/qv-test-both.png"));
    Put(icons + QStringLiteral("/hicolor/32x32/apps/qv-test-sizes.png"));
    Put(icons + QStringLiteral("/hicolor/128x128/apps/qv-test-sizes.png"));
    Put(icons + QStringLiteral("/hicolor/512x512/apps/qv-test-sizes.png"));
    Put(icons + QStringLiteral("/hicolor/1024x1024/apps/qv-test-large.png"));
    Put(icons + QStringLiteral("/hicolor/512x512/apps/qv-test-large.png"));
    Put(icons + QStringLiteral("/hicolor/scalable/apps/qv-test-large.svg"));
    Put(icons + QStringLiteral("/hicolor/scalable/status/qv-test-vector.svg"));
    // Only "<size>x<size>" and "<size>x<size>@<scale>" are size folders.
    Put(icons + QStringLiteral("/hicolor/24x24@2/apps/qv-test-scaled.png"));
    for (const char* notSized : {"128x", "x192", "160x160@", "200x200z", "220x220@2x", "240"})
        Put(icons + QStringLiteral("/hicolor/%1/apps/qv-test-scaled.png").arg(QLatin1String(notSized)));
    Platform::ForgetApplicationIcons();

    const struct
    {
        const char* name;
        const char* file; // under the icons folder; empty: none
    } cases[] = {
        {"qv-test-both", "/Mine/48x48/places/qv-test-both.png"},
        {"qv-test-sizes", "/hicolor/128x128/apps/qv-test-sizes.png"},
        {"qv-test-large", "/hicolor/512x512/apps/qv-test-large.png"},
        {"qv-test-vector", "/hicolor/scalable/status/qv-test-vector.svg"},
        {"qv-test-scaled", "/hicolor/24x24@2/apps/qv-test-scaled.png"},
        {"qv-test-none", ""},
        {"../hicolor/32x32/apps/qv-test-sizes", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QVResult<QString> found = Platform::IconFileForName(QString::fromLatin1(c.name));
        if (*c.file)
        {
            ASSERT_TRUE(found) << found.error().toStdString();
            EXPECT_EQ(*found, icons + QString::fromLatin1(c.file));
        }
        else
            EXPECT_FALSE(found);
    }
    Platform::ForgetApplicationIcons();
}

TEST(ThemedIcons, ADesktopEntryRewrittenNamesItsNewIcon)
{
    const QString icons = Platform::DataHomeFolder() + QStringLiteral("/icons");
    Put(icons + QStringLiteral("/hicolor/48x48/apps/qv-entry-first.png"));
    Put(icons + QStringLiteral("/hicolor/48x48/apps/qv-entry-other.png"));
    Put(icons + QStringLiteral("/hicolor/48x48/apps/qv-entry-third.png"));
    Platform::ForgetApplicationIcons();
    const QString entry = Platform::DataHomeFolder() + QStringLiteral("/applications/qv-entry-icon.desktop");
    const auto write = [&](const char* icon, const QDateTime& modified) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(entry).path()));
        QFile file(entry);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray("[Desktop Entry]\nType=Application\nName=Entry\nIcon=") + icon + "\n");
        // Written out before the time is set, or closing would set it to now.
        ASSERT_TRUE(file.flush());
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    };
    const QDateTime start = QDateTime::currentDateTimeUtc();
    const struct
    {
        const char* icon;
        int secondsLater;
    } steps[] = {
        {"qv-entry-first", 0},
        {"qv-entry-first", 0},   // asked again, the same answer
        {"qv-entry-other", 10},  // the same size, written later
        {"qv-entry-third-x", 20}, // another size: no such icon
        {"qv-entry-third", 20},   // back to the size before, at the same time: told by its size
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.icon);
        write(step.icon, start.addSecs(step.secondsLater));
        const QVResult<QString> found = Platform::DesktopEntryIconFile(entry);
        if (QString::fromLatin1(step.icon).endsWith(QLatin1String("-x")))
            EXPECT_FALSE(found);
        else
        {
            ASSERT_TRUE(found) << found.error().toStdString();
            EXPECT_EQ(*found, icons + QStringLiteral("/hicolor/48x48/apps/%1.png").arg(QLatin1String(step.icon)));
        }
    }
    // Replaced by another file of the same size and times, as a program saving it whole does.
    const QString replacement = entry + QStringLiteral(".new");
    {
        QFile file(replacement);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nName=Entry\nIcon=qv-entry-other\n");
        ASSERT_TRUE(file.flush());
        ASSERT_TRUE(file.setFileTime(start.addSecs(20), QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(QFile::remove(entry));
    ASSERT_TRUE(QFile::rename(replacement, entry));
    const QVResult<QString> replaced = Platform::DesktopEntryIconFile(entry);
    ASSERT_TRUE(replaced) << replaced.error().toStdString();
    EXPECT_EQ(*replaced, icons + QStringLiteral("/hicolor/48x48/apps/qv-entry-other.png"));
    // A gone entry names no icon.
    QFile::remove(entry);
    EXPECT_FALSE(Platform::DesktopEntryIconFile(entry));
    Platform::ForgetApplicationIcons();
}
