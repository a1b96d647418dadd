// File tags: a set of tag names that compares them without regard to case but keeps their
// spelling. A file's tags live in its "user.xdg.tags" extended attribute, comma-separated.
#pragma once

#include <optional>

#include <QHash>
#include <QString>
#include <QStringList>

class TagName
{
public:
    explicit TagName(const QString& tag);
    static TagName tagNameWithTag(const QString& tag) { return TagName(tag); }

    const QString& visibleName() const { return i_visibleName; }
    const QString& comparableName() const { return i_comparableName; }
    QString description() const;

    bool isEqualToTagName(const TagName& other) const { return i_comparableName == other.i_comparableName; }
    bool operator==(const TagName& other) const { return isEqualToTagName(other); }

private:
    QString i_visibleName;
    QString i_comparableName;
};

size_t qHash(const TagName& tag, size_t seed = 0);

class TagSet
{
public:
    TagSet() = default;

    static TagSet tagSetForTagArray(const QStringList& tags);
    // The text split at ",", each piece trimmed of white space; empty pieces are skipped.
    static TagSet tagsForString(const QString& text);
    // The file's tags; nullopt when the file has none or they cannot be read.
    static std::optional<TagSet> tagsForFile(const QString& path);

    qsizetype count() const { return i_tags.size(); }
    // The stored tag equal to `tag` ignoring case.
    std::optional<TagName> member(const QString& tag) const;
    // A tag already in the set keeps its spelling.
    void addObject(const QString& tag) { addObject(TagName(tag)); }
    void addObject(const TagName& tag);
    void removeObject(const QString& tag) { removeObject(TagName(tag)); }
    void removeObject(const TagName& tag) { i_tags.remove(tag.comparableName()); }

    // The visible names, in no particular order.
    QStringList tagArray() const;
    // The visible names sorted ignoring case and joined by "," without spaces.
    QString stringForTags() const;

    bool saveTagsForFile(const QString& path) const;
    bool addTagsForFile(const QString& path) const;
    bool removeTagsForFile(const QString& path) const;
    bool toggleTagsForFile(const QString& path) const;

private:
    QHash<QString, TagName> i_tags; // by comparable name
};
