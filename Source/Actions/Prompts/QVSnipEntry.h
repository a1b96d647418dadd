// One piece of a snippet as Prompt for Snippet shows it: plain text, or an %Ask…% field turned
// into an editable field with its default. A field alone on its line becomes a multi-line field
// and takes that line's line feed with it, so that rebuilding the snippet can give it back only
// when the field holds something; any other field is a one-line field inside its line.
//
// Pure: parsing reads only the variable store (for "=Name" defaults) and token expansion.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

class QVSnipEntry
{
public:
    enum State : int
    {
        kText = 0,
        kInline = 1,
        kMultiline = 2,
    };
    // The largest size numbers a field keeps; larger ones read as these.
    static constexpr uint32_t kMaxInlineSize = 100;
    static constexpr uint32_t kMaxMultilineSize = 20;

    static QVSnipEntry SnipWithText(const QString& text);
    static QVSnipEntry SnipWithInline(uint64_t size, const std::optional<QString>& defaultValue);
    static QVSnipEntry SnipWithMultiline(uint64_t size, const std::optional<QString>& defaultValue);
    // The snippet split into its pieces, in order; the first is marked first and the last last.
    static std::vector<QVSnipEntry> Snips(const QString& snippet);

    int state() const { return mState; }
    const QString& text() const { return mText; }
    uint32_t siz() const { return mSize; }
    bool isFirst() const { return mFirst; }
    bool isLast() const { return mLast; }
    void setFirst(bool first) { mFirst = first; }
    void setLast(bool last) { mLast = last; }

    // For the log: "<QVSnipEntry Inline:3 'text'>".
    QString description() const;

private:
    QVSnipEntry(int state, const QString& text, uint32_t size) : mState(state), mText(text), mSize(size) {}

    int mState = kText;
    QString mText;
    uint32_t mSize = 0;
    bool mFirst = false;
    bool mLast = false;
};
