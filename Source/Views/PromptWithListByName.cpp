#include "Views/PromptWithListByName.h"

#include "Defines/QVOpen.h"
#include "Defines/QVPreferences.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Utility/Prompts/UsageSortOrder.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Text/StringSearcher.h"
#include "Views/SpotlightLikeWindow.h"

struct PromptWithListByName::Outcome
{
    QPointer<PromptWithListByName> controller;
    bool closed = false;
    std::optional<QString> answer;
    QString answerText;
    uint32_t answerModifiers = 0;
};

namespace
{
class PromptWithListHandle final : public HPromptWithListController
{
public:
    explicit PromptWithListHandle(std::shared_ptr<PromptWithListByName::Outcome> outcome)
        : mOutcome(std::move(outcome))
    {
    }
    bool IsComplete() override { return mOutcome->closed; }
    void ActionDestroyed() override { Abandon(); }
    std::optional<QString> Answer() override { return mOutcome->answer; }
    QString AnswerText() override { return mOutcome->answerText; }
    uint32_t AnswerModifiers() override { return mOutcome->answerModifiers; }
    void Abandon() override
    {
        if (PromptWithListByName* controller = mOutcome->controller)
            controller->Abandon();
    }

private:
    std::shared_ptr<PromptWithListByName::Outcome> mOutcome;
};

// Line feed, vertical tab, form feed, carriage return, next line and the two Unicode
// separators each end a line, so CR LF leaves an empty line between them.
bool IsPromptListLineEnd(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

QStringView TrimmedPromptText(QStringView text, bool trim)
{
    return trim ? text.trimmed() : text;
}
} // namespace

std::shared_ptr<PromptWithListByNameEntry> PromptWithListByNameEntry::initWithLine(QStringView line, bool trimLines)
{
    QStringView value = line;
    QStringView title = line;
    if (const qsizetype at = line.indexOf(u"__"); at >= 0)
    {
        value = line.left(at);
        title = line.mid(at + 2);
    }
    title = TrimmedPromptText(title, trimLines);
    if (title.isEmpty())
        return nullptr;
    // The one copy each line's texts get.
    return std::make_shared<PromptWithListByNameEntry>(title.toString(), TrimmedPromptText(value, trimLines).toString());
}

bool PromptWithListByNameEntry::matches(const StringSearcher& searcher) const
{
    StringSearchee searchee;
    searchee.Add(mName);
    return searcher.Matches(searchee);
}

QString PromptWithListByNameEntry::wikiURL() const
{
    return QVOpen::WikiLinkURL(QStringLiteral("action"), QStringLiteral("Prompt_With_List"));
}

AddSimpleByNameEntries PromptWithListByName::EntriesOfList(const QString& list, bool trimLines)
{
    AddSimpleByNameEntries entries;
    const QStringView text(list);
    qsizetype start = 0;
    for (qsizetype at = 0; at <= text.size(); ++at)
    {
        if (at < text.size() && !IsPromptListLineEnd(text[at]))
            continue;
        if (auto entry = PromptWithListByNameEntry::initWithLine(text.mid(start, at - start), trimLines))
            entries.push_back(std::move(entry));
        start = at + 1;
    }
    return entries;
}

PromptWithListByName::PromptWithListByName() : mOutcome(std::make_shared<Outcome>())
{
    mOutcome->controller = this;
}

PromptWithListByName* PromptWithListByName::newPromptWithList(const HPromptWithListContents& contents)
{
    auto* controller = new PromptWithListByName;
    controller->mContents = contents;
    if (!controller->initAddSimpleByName())
    {
        delete controller;
        return nullptr;
    }
    // Command-Return commits like Return.
    if (auto* window = dynamic_cast<SpotlightLikeWindow*>(controller->window()))
        window->setRemoveCommandReturnModifier(true);
    if (!controller->SetupWithName(QStringLiteral("Prompt With List"), contents.initialSearch))
    {
        delete controller;
        return nullptr;
    }
    return controller;
}

std::unique_ptr<HPromptWithListController> PromptWithListByName::NewHandle()
{
    return std::make_unique<PromptWithListHandle>(mOutcome);
}

bool PromptWithListByName::IsComplete() const
{
    return mOutcome->closed;
}

std::optional<QString> PromptWithListByName::answer() const
{
    return mOutcome->answer;
}

QString PromptWithListByName::answerText() const
{
    return mOutcome->answerText;
}

uint32_t PromptWithListByName::answerModifiers() const
{
    return mOutcome->answerModifiers;
}

QStringList PromptWithListByName::getOrderedMapping(const QString& search)
{
    return UsageSortOrder::GetOrderedAddPromptWithListMapping(search);
}

void PromptWithListByName::addOrderedMapping(const QString& search, const QString& displayText)
{
    UsageSortOrder::AddPromptWithListMapping(search, displayText);
}

std::optional<QString> PromptWithListByName::emptyLabelStringValue()
{
    return mContents.title.isEmpty() ? QStringLiteral("Select Entry") : mContents.title;
}

float PromptWithListByName::windowWidth()
{
    if (!mCachedWidth)
    {
        mCachedWidth = ByNameWidth::Width(mContents.width);
        if (!mCachedWidth)
            mCachedWidth = automaticWidth();
    }
    return float(mCachedWidth);
}

bool PromptWithListByName::showAllForUselessSearch()
{
    const uint32_t limit = QVPreferences::Get(QVPreferences::kPromptWithListShowAllLimitID);
    return mContents.alwaysShowAllEntries || limit == 0 || allEntries().size() < limit;
}

void PromptWithListByName::commitWithEntries(const AddSimpleByNameEntries& entries, bool)
{
    QString answer;
    for (const AddSimpleByNameEntry& entry : entries)
        if (const auto* line = dynamic_cast<const PromptWithListByNameEntry*>(entry.get()))
            answer += line->value() + QLatin1Char('\n');
    if (entries.size() == 1 && answer.endsWith(QLatin1Char('\n')))
        answer.chop(1);
    mOutcome->answer = answer;
    mOutcome->answerText = searchValue();
    mOutcome->answerModifiers =
        Modifiers::CocoaToCarbon(commitModifierFlags(), ModifiersWithoutAlpha, ModifiersWithoutExtras);
}

void PromptWithListByName::windowWillClose()
{
    mOutcome->closed = true;
    AddSimpleByName::windowWillClose();
}
