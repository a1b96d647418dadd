#include "Utility/Text/StringSearchee.h"

#include <algorithm>

#include "Utility/Text/StringSearchPattern.h"
#include "XCAF/XErrorHandler.h"

void StringSearchee::Append(Kind kind, const QString& text)
{
    if (!text.isEmpty())
        mElements.emplace_back(kind, text);
}

void StringSearchee::AppendDate(Kind kind, double time, double age)
{
    Element element;
    element.kind = kind;
    element.time = time;
    element.age = age;
    mElements.push_back(std::move(element));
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
    const bool already = std::any_of(mElements.begin(), mElements.end(),
                                     [](const Element& element) { return element.kind == kEnabled; });
    if (already)
        QVAssertFailed("!HasEnabledElement()");
    mElements.emplace_back(kEnabled, enabled ? QStringLiteral("1") : QStringLiteral("0"));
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
    Element element;
    element.kind = kSize;
    element.size = size;
    mElements.push_back(std::move(element));
}

void StringSearchee::AddGlobal()
{
    mElements.emplace_back(kGlobal, QString());
}

void StringSearchee::AddDeprecated()
{
    mElements.emplace_back(kDeprecated, QString());
}

QStringList StringSearchee::PlainTexts() const
{
    QStringList texts;
    for (const Element& element : mElements)
        if (element.kind == kText)
            texts.append(element.text);
    return texts;
}

// ---- Matching

bool StringSearchee::MatchesText(const StringSearchPattern& pattern, bool asWord) const
{
    const bool searchUIDs = asWord ? pattern.SearchesUIDsAsWord() : pattern.SearchesUIDs();
    for (const Element& element : mElements)
    {
        switch (element.kind)
        {
        case kText:
        case kTrigger:
        case kHotKey:
        case kName:
        case kNote:
            if (asWord ? pattern.FoundAsWordIn(element.text) : pattern.FoundIn(element.text))
                return true;
            break;
        case kUID:
            if (searchUIDs && pattern.FoundIn(element.text))
                return true;
            break;
        case kWord:
        case kAll:
            // Query-only kinds: a record that holds one was filled wrongly.
            QVAssertFailedValue("element.kind != kWord && element.kind != kAll", element.kind);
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
    const auto hasKind = [&](Kind kind)
    {
        return std::any_of(mElements.begin(), mElements.end(),
                           [kind](const Element& element) { return element.kind == kind; });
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
        for (const Element& element : mElements)
            if (element.kind == query.kind && (query.text.isEmpty() || pattern().FoundIn(element.text)))
                return true;
        return false;
    case kAction:
        if (query.text.isEmpty())
            return false;
        return std::any_of(mElements.begin(), mElements.end(),
                           [&](const Element& element)
                           { return element.kind == kAction && element.text == query.text; });
    case kDeprecated:
    case kGlobal:
        return hasKind(query.kind);
    case kEnabled:
        return std::any_of(mElements.begin(), mElements.end(),
                           [&](const Element& element)
                           { return element.kind == kEnabled && element.text == query.text; });
    case kCreated:
    case kModified:
    case kUsed:
        for (const Element& element : mElements)
        {
            if (element.kind == query.kind && element.age < query.age)
            {
                nextChange = std::min(nextChange, query.age - element.age);
                return true;
            }
        }
        return false;
    case kSize:
        return std::any_of(mElements.begin(), mElements.end(),
                           [&](const Element& element)
                           { return element.kind == kSize && element.size > query.size; });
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

bool StringSearchee::PrivateMatches(const std::vector<Element>& query, double& nextChange) const
{
    for (const Element& element : query)
        if (PrivateMatches(element, nextChange) == element.negated)
            return false;
    return true;
}
