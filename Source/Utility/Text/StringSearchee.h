// The searchable record of one macro, group, action, trigger or list entry: the typed elements
// that the object adds to it (its name, notes, triggers, hot keys, dates, size and flags), in
// order. A parsed query (StringSearcher) holds elements of the same shape; this class answers
// whether such a query matches the record.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

class StringSearchPattern;
class StringSearchTexts;

class StringSearchee
{
public:
    // Numbered as stored in elements.
    enum Kind : int32_t
    {
        kText = 0,
        kWord = 1,
        kUID = 2,
        kAction = 3,
        kTrigger = 4,
        kHotKey = 5,
        kName = 6,
        kGroup = 7,
        kNote = 8,
        kApplication = 9,
        kDeprecated = 10,
        kGlobal = 11,
        kEnabled = 12,
        kCreated = 13,
        kModified = 14,
        kUsed = 15,
        kSize = 16,
        kAll = 17,
    };
    static constexpr int kKindCount = 18;

    // One element of a record or of a query.
    struct Element
    {
        // Queries only: the objects that match this element are excluded.
        bool negated = false;
        Kind kind = kText;
        // In queries a case-insensitive pattern, in records plain text.
        QString text;
        // Date elements of records: seconds since 1 January 2001.
        double time = 0;
        // Records: the age of a date (now minus time); queries: the limit of a date term.
        double age = 0;
        int64_t size = 0;
        // Queries: the compiled form of `text`, made once by the parser. Elements built without
        // one are compiled when they are matched.
        std::shared_ptr<const StringSearchPattern> pattern;

        Element() = default;
        Element(Kind kind_, QString text_) : kind(kind_), text(std::move(text_)) {}
        // The compiled form is derived from the text, so it takes no part in equality.
        bool operator==(const Element& other) const
        {
            return negated == other.negated && kind == other.kind && text == other.text &&
                   time == other.time && age == other.age && size == other.size;
        }
    };

    StringSearchee() = default;
    // A record whose plain texts are kept in `shared`, for records kept between searches.
    explicit StringSearchee(std::shared_ptr<StringSearchTexts> shared);

    // Text arguments that are empty add nothing.
    void Add(const QString& text);
    void AddUID(const QString& uid);
    void AddApp(const QString& applicationName);
    // An action's number in decimal.
    void AddAction(const QString& number);
    // The same for a number not yet written out, which every action of every macro adds.
    void AddAction(int64_t number);
    void AddName(const QString& name);
    void AddGroup(const QString& groupName);
    void AddNote(const QString& note);
    void AddTrigger(const QString& triggerDescription);
    void AddHotKey(const QString& glyphText);
    // Meant once per record: a second call is reported, and the element is still added.
    void AddEnabled(bool enabled);
    // An absolute time with its age in seconds (now minus the time).
    void AddCreated(double time, double age);
    void AddModified(double time, double age);
    void AddUsed(double time, double age);
    void AddSize(int64_t size);
    void AddGlobal();
    void AddDeprecated();

    // Filling a record with shared texts afresh for an object that filled `previous` with the
    // same shared texts: its plain texts are expected to come back in the same order, which is
    // cheaper to check than to look each up. `previous` must outlive the filling (up to
    // Squeeze or Clear).
    void FollowOrderOf(const StringSearchee& previous);

    // For a record kept between searches: seconds since it was filled, added to the age of every
    // date.
    void SetAgedBy(double seconds) { mAgedBy = seconds; }
    // Empties the record, keeping its buffers for the next filling.
    void Clear();
    // Gives back the spare room of the buffers, for a record that is kept. Elements may still
    // be added afterwards.
    void Squeeze();
    // Bytes held by the record's buffers.
    size_t MemoryUsed() const
    {
        return mJoined.capacity() + mFields.capacity() + mTextOrder.capacity() +
               mTextNumbers.capacity() * sizeof(uint32_t);
    }

    // The elements as they were added, made afresh from the compact form.
    std::vector<Element> Elements() const;

    // What a desktop search index keeps of a record: its texts (action texts left out) joined
    // by line breaks, and its dates (0 when the record has none).
    struct ContentAttributes
    {
        std::optional<QString> textContent;
        double contentCreationDate = 0;
        double contentModificationDate = 0;
        double lastUsedDate = 0;
    };
    void AddContentCreationModificationText(ContentAttributes& attributes) const;
    // The texts of the kText elements, in order.
    QStringList PlainTexts() const;

    // Records kept between searches are filled afresh only when what they show may have
    // changed. Whatever reads something outside the object being described while it fills a
    // record (another macro's name, a named clipboard) notes it here, so that the owner of the
    // record can tell a record that shows only its own object from one that shows others.
    // Counted per thread: lookups happen on other threads too, fillings on the main thread.
    static void NoteOutsideRead() { ++sOutsideReads; }
    static uint64_t OutsideReads() { return sOutsideReads; }
    // What every record may show and no model change announces (the key names of the keyboard
    // layout): a change of it makes every kept record stale.
    static void SharedInputsChanged() { sSharedInputsGeneration.fetch_add(1, std::memory_order_relaxed); }
    static uint64_t SharedInputsGeneration() { return sSharedInputsGeneration.load(std::memory_order_relaxed); }
    const StringSearchTexts* SharedTexts() const { return mShared.get(); }

    // Whether one query element matches this record; a date element that matches may lower
    // `nextChange` to the seconds left until it stops matching.
    bool PrivateMatches(const Element& query, double& nextChange) const;
    // Whether a whole query matches: every plain element matches and no negated one does.
    // Stops at the first element that decides against it. `more` (optional) holds further
    // elements of the same object, added after this record's: those that change without the
    // object changing, beside a record that is kept.
    bool PrivateMatches(const std::vector<Element>& query, double& nextChange,
                        const StringSearchee* more = nullptr) const;

private:
    struct Field;
    class FieldReader;

    void Append(Kind kind, const QString& text);
    void Unsqueeze();
    size_t FieldsEnd() const { return mNumbersAt == std::string::npos ? mFields.size() : mNumbersAt; }
    void AppendHeader(Kind kind, uint8_t flags);
    void AppendDate(Kind kind, double time, double age);
    bool MatchesText(const StringSearchPattern& pattern, bool asWord) const;
    // Whether both records hold the same shared texts in the same places.
    bool SameSharedTextsAs(const StringSearchee& other) const;
    bool JoinedOneByOne(const StringSearchPattern& pattern, bool asWord) const;

    // Records are kept for every macro between searches, so they are compact: the plain texts
    // (kText of ASCII and inert characters, which is nearly all of a record) as UTF-8, joined by
    // StringSearchPattern::kSeparator so that a term is one scan; every other element in
    // `mFields` as a tag byte, the number of joined texts added before it since the previous
    // field (so the order of addition can be told), and its value.
    std::string mJoined;
    std::string mFields;
    // With shared texts, every kText is a number into `mShared` instead (and counts as joined):
    // in order (each a variable-length number), and each distinct number once (after Squeeze),
    // which is what a search reads.
    std::shared_ptr<StringSearchTexts> mShared;
    std::string mTextOrder;
    // The record followed while filling, and its plain texts' numbers from the next expected.
    const StringSearchee* mPrevious = nullptr;
    const char* mExpectedAt = nullptr;
    const char* mExpectedEnd = nullptr;
    std::vector<uint32_t> mTextNumbers;
    // After Squeeze, the distinct numbers are at the end of `mFields`, from here.
    size_t mNumbersAt = std::string::npos;
    // Joined texts added after the last field.
    uint32_t mTrailingJoined = 0;
    bool mHasEnabled = false;
    double mAgedBy = 0;

    static inline thread_local uint64_t sOutsideReads = 0;
    static inline std::atomic<uint64_t> sSharedInputsGeneration = 1;
};
