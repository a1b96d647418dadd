#include "Utility/Text/StringSearchee.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "Utility/Text/StringSearchPattern.h"
#include "Utility/Text/StringSearchTexts.h"
#include "XCAF/XErrorHandler.h"

namespace
{

// The tag byte of a field: the kind in the low bits, then how its text is stored.
constexpr uint8_t kKindMask = 0x1F;
// UTF-8 of plain characters only: ASCII but the vertical tab and the separator, and inert
// characters (StringSearchPattern::IsInert), so the quick scan decides.
constexpr uint8_t kPlainFlag = 0x20;
// UTF-16 code units, two bytes each, as the QString held them (lone surrogates included).
constexpr uint8_t kWideFlag = 0x40;
// A number into the record's shared texts.
constexpr uint8_t kSharedFlag = 0x80;

static_assert(StringSearchee::kKindCount <= kKindMask + 1);

bool IsPlainCharacter(char16_t c)
{
    if (c >= 0x80)
        return StringSearchPattern::IsInert(c);
    return c != 0x0B && c != char16_t(StringSearchPattern::kSeparator);
}

bool IsPlainText(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return IsPlainCharacter(c.unicode()); });
}

bool IsASCII(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

bool HasText(StringSearchee::Kind kind)
{
    switch (kind)
    {
    case StringSearchee::kCreated:
    case StringSearchee::kModified:
    case StringSearchee::kUsed:
    case StringSearchee::kSize:
    case StringSearchee::kGlobal:
    case StringSearchee::kDeprecated:
        return false;
    default:
        return true;
    }
}

// The kinds that plain terms search (besides identities, which only some terms search).
bool IsSearchedAsText(StringSearchee::Kind kind)
{
    switch (kind)
    {
    case StringSearchee::kText:
    case StringSearchee::kTrigger:
    case StringSearchee::kHotKey:
    case StringSearchee::kName:
    case StringSearchee::kNote:
        return true;
    default:
        return false;
    }
}

bool IsDate(StringSearchee::Kind kind)
{
    return kind == StringSearchee::kCreated || kind == StringSearchee::kModified ||
           kind == StringSearchee::kUsed;
}

void PutNumber(std::string& out, uint64_t value)
{
    while (value >= 0x80)
    {
        out.push_back(char(uint8_t(value) | 0x80));
        value >>= 7;
    }
    out.push_back(char(value));
}

uint64_t TakeNumber(const char*& at)
{
    uint64_t value = 0;
    for (int shift = 0;; shift += 7)
    {
        const auto byte = uint8_t(*at++);
        value |= uint64_t(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            return value;
    }
}


// How large the last record with shared texts squeezed on this thread grew while it was filled. A
// record filled with no earlier one to follow (every record of the first search after loading)
// most likely grows as large, so it is given that room at once instead of growing step by step.
struct FilledSizes
{
    size_t order = 0;
    size_t fields = 0;
    size_t numbers = 0;
};
thread_local FilledSizes tLastFilled;

template <typename T> void Put(std::string& out, T value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <typename T> T Take(const char*& at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    at += sizeof value;
    return value;
}

} // namespace

// One field, read in place.
struct StringSearchee::Field
{
    Kind kind = kText;
    uint8_t flags = 0;
    // Joined texts added before this field, since the previous field.
    uint64_t joinedBefore = 0;
    const char* data = nullptr;
    qsizetype length = 0;
    const StringSearchTexts* shared = nullptr;
    uint32_t number = 0;
    double time = 0;
    double age = 0;
    int64_t size = 0;

    QString Text() const
    {
        if (flags & kSharedFlag)
            return shared->Text(number);
        if (flags & kPlainFlag)
            return QString::fromUtf8(data, length);
        if (!(flags & kWideFlag))
            return QString::fromLatin1(data, length);
        QString text(length, Qt::Uninitialized);
        std::memcpy(text.data(), data, size_t(length) * 2);
        return text;
    }

    bool TextEquals(const QString& other) const
    {
        if (flags & (kPlainFlag | kSharedFlag))
            return Text() == other;
        if (other.size() != length)
            return false;
        if (flags & kWideFlag)
            return std::memcmp(other.constData(), data, size_t(length) * 2) == 0;
        const char16_t* units = reinterpret_cast<const char16_t*>(other.utf16());
        for (qsizetype i = 0; i < length; ++i)
            if (units[i] != char16_t(uint8_t(data[i])))
                return false;
        return true;
    }

    bool Found(const StringSearchPattern& pattern, bool asWord) const
    {
        if (flags & kSharedFlag)
            return shared->Found(pattern, asWord)[number];
        if (flags & kPlainFlag)
            if (const std::optional<bool> found = pattern.FoundInJoined(data, length, asWord))
                return *found;
        const QString text = Text();
        return asWord ? pattern.FoundAsWordIn(text) : pattern.FoundIn(text);
    }
};

class StringSearchee::FieldReader
{
public:
    explicit FieldReader(const StringSearchee& record)
        : mAt(record.mFields.data()), mEnd(record.mFields.data() + record.FieldsEnd()),
          mShared(record.mShared.get())
    {
    }

    bool Next(Field& field)
    {
        if (mAt >= mEnd)
            return false;
        const auto tag = uint8_t(*mAt++);
        field.kind = Kind(tag & kKindMask);
        field.flags = tag & ~kKindMask;
        field.joinedBefore = TakeNumber(mAt);
        if (IsDate(field.kind))
        {
            field.time = Take<double>(mAt);
            field.age = Take<double>(mAt);
        }
        else if (field.kind == kSize)
        {
            field.size = Take<int64_t>(mAt);
        }
        else if (field.flags & kSharedFlag)
        {
            field.shared = mShared;
            field.number = uint32_t(TakeNumber(mAt));
        }
        else if (HasText(field.kind))
        {
            field.length = qsizetype(TakeNumber(mAt));
            field.data = mAt;
            mAt += (field.flags & kWideFlag) ? field.length * 2 : field.length;
        }
        return true;
    }

private:
    const char* mAt;
    const char* mEnd;
    const StringSearchTexts* mShared;
};

void StringSearchee::Unsqueeze()
{
    if (mNumbersAt == std::string::npos)
        return;
    const char* at = mFields.data() + mNumbersAt;
    const char* end = mFields.data() + mFields.size();
    uint32_t number = 0;
    while (at < end)
    {
        number += uint32_t(TakeNumber(at));
        mTextNumbers.push_back(number);
    }
    mFields.resize(mNumbersAt);
    mNumbersAt = std::string::npos;
}

void StringSearchee::AppendHeader(Kind kind, uint8_t flags)
{
    Unsqueeze();
    mFields.push_back(char(uint8_t(kind) | flags));
    PutNumber(mFields, mTrailingJoined);
    mTrailingJoined = 0;
}

StringSearchee::StringSearchee(std::shared_ptr<StringSearchTexts> shared) : mShared(std::move(shared))
{
    mTextOrder.reserve(tLastFilled.order);
    mFields.reserve(tLastFilled.fields);
    mTextNumbers.reserve(tLastFilled.numbers);
}

void StringSearchee::Append(Kind kind, const QString& text)
{
    if (text.isEmpty())
        return;
    if (mShared && IsSearchedAsText(kind))
    {
        Unsqueeze();
        uint32_t number = 0;
        bool expected = false;
        if (kind == kText && mExpectedAt < mExpectedEnd)
        {
            // A text that differs (an edited action) still leaves the ones after it in place.
            number = uint32_t(TakeNumber(mExpectedAt));
            expected = mShared->InternAs(text, number);
        }
        if (!expected)
            number = mShared->Intern(text);
        // Only distinct numbers are kept, and most repeats come in a row (an action's description
        // stands in for its missing name): those are left out at once, which leaves less to sort.
        if (mTextNumbers.empty() || mTextNumbers.back() != number)
            mTextNumbers.push_back(number);
        if (kind == kText)
        {
            PutNumber(mTextOrder, number);
            ++mTrailingJoined;
            return;
        }
        AppendHeader(kind, kSharedFlag);
        PutNumber(mFields, number);
        return;
    }
    const bool plain = IsPlainText(text);
    if (kind == kText && plain)
    {
        if (!mJoined.empty())
            mJoined.push_back(StringSearchPattern::kSeparator);
        AppendPlainUTF8(mJoined, text);
        ++mTrailingJoined;
        return;
    }
    if (plain)
    {
        AppendHeader(kind, kPlainFlag);
        const size_t lengthAt = mFields.size();
        AppendPlainUTF8(mFields, text);
        // The length goes before the bytes; it is known only now.
        std::string length;
        PutNumber(length, mFields.size() - lengthAt);
        mFields.insert(lengthAt, length);
        return;
    }
    const bool narrow = IsASCII(text);
    AppendHeader(kind, narrow ? 0 : kWideFlag);
    PutNumber(mFields, uint64_t(text.size()));
    if (narrow)
        mFields.append(text.toLatin1().constData(), size_t(text.size()));
    else
        mFields.append(reinterpret_cast<const char*>(text.constData()), size_t(text.size()) * 2);
}

void StringSearchee::AppendDate(Kind kind, double time, double age)
{
    AppendHeader(kind, 0);
    Put(mFields, time);
    Put(mFields, age);
}

void StringSearchee::FollowOrderOf(const StringSearchee& previous)
{
    if (!mShared || previous.mShared != mShared)
        return;
    mPrevious = &previous;
    mExpectedAt = previous.mTextOrder.data();
    mExpectedEnd = mExpectedAt + previous.mTextOrder.size();
    // The record will most likely be as large as the last: grown once, and left as it is when
    // squeezed.
    mTextOrder.reserve(previous.mTextOrder.size());
    mFields.reserve(previous.mFields.size());
    mTextNumbers.reserve(previous.mTextOrder.size() + 16);
}

void StringSearchee::Add(const QString& text)
{
    Append(kText, text);
}

void StringSearchee::AddUID(const QString& uid)
{
    Append(kUID, uid);
}

void StringSearchee::AddApp(const QString& applicationName)
{
    Append(kApplication, applicationName);
}

void StringSearchee::AddAction(const QString& number)
{
    Append(kAction, number);
}

void StringSearchee::AddAction(int64_t number)
{
    // As Append stores the decimal text: plain, its length before its bytes.
    char digits[24];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), number);
    const auto length = size_t(written.ptr - digits);
    AppendHeader(kAction, kPlainFlag);
    PutNumber(mFields, length);
    mFields.append(digits, length);
}

void StringSearchee::AddName(const QString& name)
{
    Append(kName, name);
}

void StringSearchee::AddGroup(const QString& groupName)
{
    Append(kGroup, groupName);
}

void StringSearchee::AddNote(const QString& note)
{
    Append(kNote, note);
}

void StringSearchee::AddTrigger(const QString& triggerDescription)
{
    Append(kTrigger, triggerDescription);
}

void StringSearchee::AddHotKey(const QString& glyphText)
{
    Append(kHotKey, glyphText);
}

void StringSearchee::AddEnabled(bool enabled)
{
    if (mHasEnabled)
        QVAssertFailed("!HasEnabledElement()");
    mHasEnabled = true;
    Append(kEnabled, enabled ? QStringLiteral("1") : QStringLiteral("0"));
}

void StringSearchee::AddCreated(double time, double age)
{
    AppendDate(kCreated, time, age);
}

void StringSearchee::AddModified(double time, double age)
{
    AppendDate(kModified, time, age);
}

void StringSearchee::AddUsed(double time, double age)
{
    AppendDate(kUsed, time, age);
}

void StringSearchee::AddSize(int64_t size)
{
    AppendHeader(kSize, 0);
    Put(mFields, size);
}

void StringSearchee::AddGlobal()
{
    AppendHeader(kGlobal, 0);
}

void StringSearchee::AddDeprecated()
{
    AppendHeader(kDeprecated, 0);
}

void StringSearchee::Clear()
{
    mJoined.clear();
    mFields.clear();
    mTextOrder.clear();
    mExpectedAt = mExpectedEnd = nullptr;
    mPrevious = nullptr;
    mTextNumbers.clear();
    mNumbersAt = std::string::npos;
    mTrailingJoined = 0;
    mHasEnabled = false;
    mAgedBy = 0;
}

bool StringSearchee::SameSharedTextsAs(const StringSearchee& other) const
{
    // Every number is in the text order or in a field of its own.
    if (mTextOrder != other.mTextOrder)
        return false;
    FieldReader mine(*this);
    FieldReader theirs(other);
    const auto nextShared = [](FieldReader& reader, Field& field)
    {
        while (reader.Next(field))
            if (field.flags & kSharedFlag)
                return true;
        return false;
    };
    Field a, b;
    for (;;)
    {
        const bool more = nextShared(mine, a);
        if (more != nextShared(theirs, b))
            return false;
        if (!more)
            return true;
        if (a.number != b.number)
            return false;
    }
}

void StringSearchee::Squeeze()
{
    Unsqueeze();
    if (mShared)
        tLastFilled = FilledSizes{mTextOrder.size(), mFields.size() + mTextNumbers.size() * 2, mTextNumbers.size()};
    // A record that holds the same texts as the one it followed (only its dates aged) has its
    // distinct numbers too, already sorted.
    const StringSearchee* last = mPrevious;
    if (last && last->mShared == mShared && last->mNumbersAt != std::string::npos && SameSharedTextsAs(*last))
    {
        mNumbersAt = mFields.size();
        mFields.append(last->mFields, last->mNumbersAt);
    }
    else
    {
        std::sort(mTextNumbers.begin(), mTextNumbers.end());
        mTextNumbers.erase(std::unique(mTextNumbers.begin(), mTextNumbers.end()), mTextNumbers.end());
        // The distinct numbers go after the fields, rising, each as the step from the one
        // before, so that a search reads one block of memory per record.
        mNumbersAt = mFields.size();
        uint32_t previous = 0;
        for (const uint32_t number : mTextNumbers)
        {
            PutNumber(mFields, number - previous);
            previous = number;
        }
    }
    mTextNumbers = {};
    mExpectedAt = mExpectedEnd = nullptr;
    mPrevious = nullptr;
    mJoined.shrink_to_fit();
    mFields.shrink_to_fit();
    mTextOrder.shrink_to_fit();
}

std::vector<StringSearchee::Element> StringSearchee::Elements() const
{
    std::vector<Element> elements;
    size_t joinedAt = 0;
    const char* orderAt = mTextOrder.data();
    const char* orderEnd = orderAt + mTextOrder.size();
    const auto takeJoined = [&](uint64_t count)
    {
        if (mShared)
        {
            for (; count > 0 && orderAt < orderEnd; --count)
                elements.emplace_back(kText, mShared->Text(uint32_t(TakeNumber(orderAt))));
            return;
        }
        for (; count > 0 && joinedAt < mJoined.size(); --count)
        {
            size_t end = mJoined.find(StringSearchPattern::kSeparator, joinedAt);
            if (end == std::string::npos)
                end = mJoined.size();
            elements.emplace_back(kText,
                                  QString::fromUtf8(mJoined.data() + joinedAt, qsizetype(end - joinedAt)));
            joinedAt = end + 1;
        }
    };
    FieldReader reader(*this);
    Field field;
    while (reader.Next(field))
    {
        takeJoined(field.joinedBefore);
        Element element;
        element.kind = field.kind;
        if (IsDate(field.kind))
        {
            element.time = field.time;
            element.age = field.age + mAgedBy;
        }
        else if (field.kind == kSize)
        {
            element.size = field.size;
        }
        else if (HasText(field.kind))
        {
            element.text = field.Text();
        }
        elements.push_back(std::move(element));
    }
    takeJoined(mTrailingJoined);
    return elements;
}

QStringList StringSearchee::PlainTexts() const
{
    QStringList texts;
    for (const Element& element : Elements())
        if (element.kind == kText)
            texts.append(element.text);
    return texts;
}

// ---- Matching

bool StringSearchee::JoinedOneByOne(const StringSearchPattern& pattern, bool asWord) const
{
    size_t at = 0;
    while (at < mJoined.size())
    {
        size_t end = mJoined.find(StringSearchPattern::kSeparator, at);
        if (end == std::string::npos)
            end = mJoined.size();
        const QString text = QString::fromUtf8(mJoined.data() + at, qsizetype(end - at));
        if (asWord ? pattern.FoundAsWordIn(text) : pattern.FoundIn(text))
            return true;
        at = end + 1;
    }
    return false;
}

bool StringSearchee::MatchesText(const StringSearchPattern& pattern, bool asWord) const
{
    if (mShared && (!mTextNumbers.empty() || mNumbersAt < mFields.size()))
    {
        const std::vector<uint8_t>& found = mShared->Found(pattern, asWord);
        for (const uint32_t number : mTextNumbers)
            if (found[number])
                return true;
        if (mNumbersAt != std::string::npos)
        {
            const char* at = mFields.data() + mNumbersAt;
            const char* end = mFields.data() + mFields.size();
            uint32_t number = 0;
            while (at < end)
            {
                number += uint32_t(TakeNumber(at));
                if (found[number])
                    return true;
            }
        }
    }
    const bool searchUIDs = asWord ? pattern.SearchesUIDsAsWord() : pattern.SearchesUIDs();
    // With shared texts, identities are all that is left in the fields for plain terms.
    if (mShared && !searchUIDs)
        return false;
    if (!mJoined.empty())
    {
        const std::optional<bool> found =
            pattern.FoundInJoined(mJoined.data(), qsizetype(mJoined.size()), asWord);
        if (found ? *found : JoinedOneByOne(pattern, asWord))
            return true;
    }
    FieldReader reader(*this);
    Field field;
    while (reader.Next(field))
    {
        switch (field.kind)
        {
        case kText:
        case kTrigger:
        case kHotKey:
        case kName:
        case kNote:
            if (field.Found(pattern, asWord))
                return true;
            break;
        case kUID:
            if (searchUIDs && field.Found(pattern, false))
                return true;
            break;
        case kWord:
        case kAll:
            // Query-only kinds: a record that holds one was filled wrongly.
            QVAssertFailedValue("element.kind != kWord && element.kind != kAll", field.kind);
            break;
        default:
            // Groups, applications, actions, dates, sizes and flags have terms of their own.
            break;
        }
    }
    return false;
}

bool StringSearchee::PrivateMatches(const Element& query, double& nextChange) const
{
    // Elements made by the parser carry their compiled pattern; others are compiled here.
    std::shared_ptr<const StringSearchPattern> compiled = query.pattern;
    const auto pattern = [&]() -> const StringSearchPattern&
    {
        if (!compiled)
            compiled = std::make_shared<const StringSearchPattern>(query.text);
        return *compiled;
    };
    // Field terms look only at the fields, never at the joined plain texts, which are most of
    // a record.
    const auto anyField = [&](const auto& test)
    {
        FieldReader reader(*this);
        Field field;
        while (reader.Next(field))
            if (test(field))
                return true;
        return false;
    };

    switch (query.kind)
    {
    case kAll:
        return true;
    case kName:
    case kGroup:
    case kNote:
    case kTrigger:
    case kHotKey:
    case kApplication:
        return anyField(
            [&](const Field& field)
            { return field.kind == query.kind && (query.text.isEmpty() || field.Found(pattern(), false)); });
    case kAction:
        if (query.text.isEmpty())
            return false;
        return anyField([&](const Field& field)
                        { return field.kind == kAction && field.TextEquals(query.text); });
    case kDeprecated:
    case kGlobal:
        return anyField([&](const Field& field) { return field.kind == query.kind; });
    case kEnabled:
        return anyField([&](const Field& field)
                        { return field.kind == kEnabled && field.TextEquals(query.text); });
    case kCreated:
    case kModified:
    case kUsed:
        return anyField(
            [&](const Field& field)
            {
                if (field.kind != query.kind || !(field.age + mAgedBy < query.age))
                    return false;
                nextChange = std::min(nextChange, query.age - (field.age + mAgedBy));
                return true;
            });
    case kSize:
        return anyField([&](const Field& field) { return field.kind == kSize && field.size > query.size; });
    case kText:
        return MatchesText(pattern(), false);
    case kWord:
        return MatchesText(pattern(), true);
    case kUID:
        QVAssertFailed("query.kind != kUID");
        return false;
    }
    QVAssertFailedValue("known query kind", query.kind);
    return false;
}

bool StringSearchee::PrivateMatches(const std::vector<Element>& query, double& nextChange,
                                    const StringSearchee* more) const
{
    for (const Element& element : query)
    {
        const bool matched =
            PrivateMatches(element, nextChange) || (more && more->PrivateMatches(element, nextChange));
        if (matched == element.negated)
            return false;
    }
    return true;
}

void StringSearchee::AddContentCreationModificationText(ContentAttributes& attributes) const
{
    const std::vector<Element> elements = Elements();
    QStringList texts;
    for (const Element& element : elements)
    {
        switch (element.kind)
        {
        case kText:
        case kUID:
        case kTrigger:
        case kHotKey:
        case kName:
        case kGroup:
        case kNote:
        case kApplication:
            texts << element.text;
            break;
        case kCreated:
            attributes.contentCreationDate = element.time;
            break;
        case kModified:
            attributes.contentModificationDate = element.time;
            break;
        case kUsed:
            attributes.lastUsedDate = element.time;
            break;
        case kWord:
        case kAll:
            // Query kinds: a record never holds them.
            QVAssertFailedValue("element kind of a record", int(element.kind));
            break;
        default:
            // Action texts, flags and sizes are not content.
            break;
        }
    }
    if (!elements.empty())
        attributes.textContent = texts.join(u'\n');
}
