#include <cerrno>

#include <sys/xattr.h>

#include <QFile>

#include <gtest/gtest.h>

#include "Support/TestSupport.h"
#include "Utility/Collections/MinMaxMultiset.h"
#include "Utility/Collections/TagSet.h"

namespace
{

QString TaggedFile(const QString& name, const QByteArray& tags)
{
    const QString path = TestSupport::TestRoot() + QLatin1Char('/') + name;
    TestSupport::WriteFile(path, "x");
    if (!tags.isNull())
        ::setxattr(QFile::encodeName(path).constData(), "user.xdg.tags", tags.constData(), size_t(tags.size()), 0);
    return path;
}

QByteArray RawTags(const QString& path)
{
    char buffer[1024];
    const ssize_t size = ::getxattr(QFile::encodeName(path).constData(), "user.xdg.tags", buffer, sizeof buffer);
    return size < 0 ? QByteArray() : QByteArray(buffer, size);
}

bool UserAttributesWork()
{
    const QString path = TaggedFile(QStringLiteral("xattr-probe"), QByteArray());
    return ::setxattr(QFile::encodeName(path).constData(), "user.xdg.tags", "a", 1, 0) == 0;
}

} // namespace

TEST(TagSet, TextsAndMembership)
{
    const TagSet tags = TagSet::tagsForString(QStringLiteral(" Red, ,blue ,Red"));
    EXPECT_EQ(tags.count(), 2);
    EXPECT_EQ(tags.stringForTags(), QStringLiteral("blue,Red"));
    ASSERT_TRUE(tags.member(QStringLiteral("RED")));
    EXPECT_EQ(tags.member(QStringLiteral("RED"))->visibleName(), QStringLiteral("Red"));
    EXPECT_FALSE(tags.member(QStringLiteral("green")));

    TagSet set = TagSet::tagSetForTagArray({QStringLiteral("Work"), QStringLiteral("WORK")});
    EXPECT_EQ(set.tagArray(), QStringList{QStringLiteral("Work")}); // the first spelling stays
    set.removeObject(QStringLiteral("work"));
    EXPECT_EQ(set.count(), 0);
    EXPECT_EQ(TagName(QStringLiteral("Red")).description(), QStringLiteral("Tag Name red (Red)"));
    EXPECT_TRUE(TagName(QStringLiteral("Red")) == TagName(QStringLiteral("rED")));
}

TEST(TagSet, FileTagsLiveInTheExtendedAttribute)
{
    if (!UserAttributesWork())
        GTEST_SKIP() << "the test folder's file system refuses user extended attributes";

    EXPECT_FALSE(TagSet::tagsForFile(TaggedFile(QStringLiteral("untagged"), QByteArray())));
    EXPECT_FALSE(TagSet::tagsForFile(TestSupport::TestRoot() + QStringLiteral("/missing")));

    const QString toggled = TaggedFile(QStringLiteral("toggled"), "Red,Green");
    ASSERT_TRUE(TagSet::tagsForString(QStringLiteral("red,Blue")).toggleTagsForFile(toggled));
    EXPECT_EQ(TagSet::tagsForFile(toggled)->stringForTags(), QStringLiteral("Blue,Green"));

    const QString added = TaggedFile(QStringLiteral("added"), "Red");
    ASSERT_TRUE(TagSet::tagsForString(QStringLiteral("RED,Work")).addTagsForFile(added));
    EXPECT_EQ(RawTags(added), QByteArray("Red,Work"));

    ASSERT_TRUE(TagSet::tagsForString(QStringLiteral("work,red")).removeTagsForFile(added));
    EXPECT_FALSE(TagSet::tagsForFile(added)); // no tags left: no attribute

    const QString plain = TaggedFile(QStringLiteral("plain"), QByteArray());
    ASSERT_TRUE(TagSet::tagsForString(QStringLiteral("Ünïcode,b")).addTagsForFile(plain));
    EXPECT_EQ(TagSet::tagsForFile(plain)->stringForTags(), QStringLiteral("b,Ünïcode"));

    // A tag holding the separator cannot be stored faithfully: refused, file unchanged.
    TagSet comma;
    comma.addObject(QStringLiteral("a,b"));
    EXPECT_FALSE(comma.saveTagsForFile(plain));
    EXPECT_EQ(TagSet::tagsForFile(plain)->count(), 2);
    EXPECT_FALSE(TagSet::tagsForString(QStringLiteral("x")).saveTagsForFile(TestSupport::TestRoot() + "/missing"));
}

TEST(MinMaxMultiset, AnswersItsRangeOrTheDefaults)
{
    MinMaxMultiset<int> set(0, 10);
    EXPECT_FALSE(set.HasValue());
    EXPECT_EQ(set.MinValue(), 0);
    EXPECT_EQ(set.MaxValue(), 10);
    set.Add(5);
    set.Add(5);
    set.Add(8);
    set.Remove(5);
    EXPECT_EQ(set.MinValue(), 5);
    EXPECT_EQ(set.MaxValue(), 8);
    set.Remove(3); // never added: unchanged
    EXPECT_EQ(set.MinValue(), 5);
    set.Remove(5);
    set.Remove(8);
    EXPECT_FALSE(set.HasValue());
    EXPECT_EQ(set.MinValue(), 0);
    EXPECT_EQ(set.MaxValue(), 10);
}
