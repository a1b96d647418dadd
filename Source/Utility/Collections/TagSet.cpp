#include "Utility/Collections/TagSet.h"

#include <cerrno>

#include <sys/xattr.h>

#include <QFile>

#include "Utility/Text/QVCaseFolding.h"

namespace
{

constexpr const char* kTagsAttribute = "user.xdg.tags";

QStringList SortedNames(QStringList names)
{
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int order = QVCaseInsensitiveCompare(a, b);
        return order != 0 ? order < 0 : a < b;
    });
    return names;
}

} // namespace

TagName::TagName(const QString& tag) : i_visibleName(tag), i_comparableName(QVCaseFold(tag)) {}

QString TagName::description() const
{
    return QStringLiteral("Tag Name %1 (%2)").arg(i_comparableName, i_visibleName);
}

size_t qHash(const TagName& tag, size_t seed)
{
    return qHash(tag.comparableName(), seed);
}

TagSet TagSet::tagSetForTagArray(const QStringList& tags)
{
    TagSet set;
    for (const QString& tag : tags)
        set.addObject(tag);
    return set;
}

TagSet TagSet::tagsForString(const QString& text)
{
    TagSet set;
    for (const QString& piece : text.split(QLatin1Char(',')))
    {
        const QString tag = piece.trimmed();
        if (!tag.isEmpty())
            set.addObject(tag);
    }
    return set;
}

std::optional<TagSet> TagSet::tagsForFile(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    const QByteArray file = QFile::encodeName(path);
    QByteArray value;
    for (;;)
    {
        const ssize_t size = ::getxattr(file.constData(), kTagsAttribute, nullptr, 0);
        if (size < 0)
            return std::nullopt;
        value.resize(size);
        const ssize_t got = ::getxattr(file.constData(), kTagsAttribute, value.data(), size_t(value.size()));
        if (got >= 0)
        {
            value.resize(got);
            break;
        }
        if (errno != ERANGE) // grown between the two calls: ask again
            return std::nullopt;
    }
    TagSet set;
    for (const QByteArray& piece : value.split(','))
        if (!piece.isEmpty())
            set.addObject(QString::fromUtf8(piece));
    return set;
}

std::optional<TagName> TagSet::member(const QString& tag) const
{
    const auto it = i_tags.constFind(QVCaseFold(tag));
    if (it == i_tags.constEnd())
        return std::nullopt;
    return *it;
}

void TagSet::addObject(const TagName& tag)
{
    if (!i_tags.contains(tag.comparableName()))
        i_tags.insert(tag.comparableName(), tag);
}

QStringList TagSet::tagArray() const
{
    QStringList names;
    names.reserve(i_tags.size());
    for (const TagName& tag : i_tags)
        names.append(tag.visibleName());
    return names;
}

QString TagSet::stringForTags() const
{
    return SortedNames(tagArray()).join(QLatin1Char(','));
}

bool TagSet::saveTagsForFile(const QString& path) const
{
    if (path.isEmpty())
        return false;
    const QStringList names = SortedNames(tagArray());
    // The attribute has no escape for the separator: such a tag cannot be stored faithfully.
    for (const QString& name : names)
        if (name.contains(QLatin1Char(',')) || name.contains(QChar(u'\0')))
            return false;
    const QByteArray file = QFile::encodeName(path);
    if (names.isEmpty())
        return ::removexattr(file.constData(), kTagsAttribute) == 0 || errno == ENODATA;
    const QByteArray value = names.join(QLatin1Char(',')).toUtf8();
    return ::setxattr(file.constData(), kTagsAttribute, value.constData(), size_t(value.size()), 0) == 0;
}

bool TagSet::addTagsForFile(const QString& path) const
{
    TagSet combined = tagsForFile(path).value_or(TagSet());
    for (const TagName& tag : i_tags)
        combined.addObject(tag);
    return combined.saveTagsForFile(path);
}

bool TagSet::removeTagsForFile(const QString& path) const
{
    TagSet combined = tagsForFile(path).value_or(TagSet());
    for (const TagName& tag : i_tags)
        combined.removeObject(tag);
    return combined.saveTagsForFile(path);
}

bool TagSet::toggleTagsForFile(const QString& path) const
{
    const TagSet original = tagsForFile(path).value_or(TagSet());
    TagSet combined = original;
    for (const TagName& tag : i_tags)
    {
        if (original.i_tags.contains(tag.comparableName()))
            combined.removeObject(tag);
        else
            combined.addObject(tag);
    }
    return combined.saveTagsForFile(path);
}
