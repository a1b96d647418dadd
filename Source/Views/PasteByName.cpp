#include "Views/PasteByName.h"

#include <QApplication>

#include "Defines/QVOpen.h"
#include "Defines/QVPreferences.h"
#include "HIFramework/EngineWindowHandling.h"
#include "MFramework/ApplicationTarget.h"
#include "MFramework/UCGRemoteControl.h"
#include "MFramework/XClipboardDataSet.h"
#include "MFramework/XClipboardHistory.h"
#include "Platform/Clock.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Utility/Prompts/UsageSortOrder.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVDisplayText.h"
#include "Utility/Text/QVStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Text/StringSearcher.h"
#include "Views/PasteKeystroke.h"
#include "XCAF/XErrorHandler.h"

struct PasteByName::Outcome
{
    QPointer<PasteByName> controller;
    bool closed = false;
    std::optional<QString> answerText;
};

namespace
{
class PasteByNameHandle final : public HPasteByNameWindowController
{
public:
    explicit PasteByNameHandle(std::shared_ptr<PasteByName::Outcome> outcome) : mOutcome(std::move(outcome)) {}
    bool IsComplete() override { return mOutcome->closed; }
    void ActionDestroyed() override
    {
        if (PasteByName* controller = mOutcome->controller)
            controller->Abandon();
    }
    bool Good() override { return mOutcome->answerText.has_value(); }
    QString AnswerText() override { return mOutcome->answerText.value_or(QString()); }

private:
    std::shared_ptr<PasteByName::Outcome> mOutcome;
};

constexpr qsizetype kPasteSummaryLength = 200;
constexpr size_t kPasteShowAllBelow = 550;
// The window has gone and the previous front application has the keyboard again by then.
constexpr double kPasteDelay = 0.1;
// On a busy machine the window manager may take longer to give the keyboard back; until it has,
// Command-V would reach no one. Checked this often, this many times, then pasted regardless.
constexpr double kPasteFrontCheck = 0.05;
constexpr int kPasteFrontWaits = 40;

void CommandKeyOnceTheFrontIsBack(const QUuid& group, char16_t character, int waitsLeft)
{
    const bool back = !QApplication::activeWindow() && EngineWindowHandling::KeyboardWithAnotherProgram();
    if (waitsLeft > 0 && !back)
    {
        Platform::Clock::Get().After(kPasteFrontCheck, [group, character, waitsLeft]
                                     { CommandKeyOnceTheFrontIsBack(group, character, waitsLeft - 1); });
        return;
    }
    if (!back)
        QVLog("PasteKeystroke", "The keyboard did not come back to the program in front: Command-%@ sent regardless",
              QString(QChar(character)));
    UCGRemoteControl::SimulateCommandKey(ApplicationTarget(), group, character, 0);
}
} // namespace

void PasteKeystroke::SimulateCommandKeyOnceTheFrontIsBack(const QUuid& group, char16_t character)
{
    CommandKeyOnceTheFrontIsBack(group, character, kPasteFrontWaits);
}

PasteByNameEntry::PasteByNameEntry(QString text, const QString& name, QString md5)
    : mText(std::move(text)), mName(qvr::qvr_stringByTrimmingWhitespace(name)), mMD5(std::move(md5))
{
}

bool PasteByNameEntry::matches(const StringSearcher& searcher) const
{
    StringSearchee searchee;
    searchee.Add(mText);
    return searcher.Matches(searchee);
}

QString PasteByNameEntry::wikiURL() const
{
    return QVOpen::WikiLinkURL(QStringLiteral("action"), QStringLiteral("Paste_by_Name"));
}

PasteByName::PasteByName() : mOutcome(std::make_shared<Outcome>())
{
    mOutcome->controller = this;
}

PasteByName* PasteByName::newPasteByName(const QString& initialSearch, ByNameWidth::Type width, bool sort,
                                         bool allowMultiple, const QString& uid)
{
    auto* controller = new PasteByName;
    controller->mUID = uid;
    controller->mWidth = width;
    controller->mSort = sort;
    controller->mMultiple = allowMultiple;
    if (!controller->SetupWithName(QStringLiteral("Paste By Name"), initialSearch))
    {
        delete controller;
        return nullptr;
    }
    return controller;
}

std::unique_ptr<HPasteByNameWindowController> PasteByName::NewHandle()
{
    return std::make_unique<PasteByNameHandle>(mOutcome);
}

bool PasteByName::IsComplete() const
{
    return mOutcome->closed;
}

bool PasteByName::good() const
{
    return mOutcome->answerText.has_value();
}

std::optional<QString> PasteByName::answerText() const
{
    return mOutcome->answerText;
}

QString PasteByName::SummaryOfText(const QString& text, bool concealed)
{
    qsizetype blank = 0;
    while (blank < text.size() && text.at(blank).isSpace())
        ++blank;
    QString summary = qvr::qvr_summaryText(blank ? QStringLiteral("…") + text.mid(blank) : text, kPasteSummaryLength);
    if (concealed)
        qvr::concealPassword(summary);
    return qvr::qvr_stringByTrimmingWhitespace(summary);
}

AddSimpleByNameEntries PasteByName::EntriesFromHistory()
{
    AddSimpleByNameEntries entries;
    const int count = XClipboardHistory::Count();
    entries.reserve(size_t(count));
    for (int index = 0; index < count; ++index)
    {
        const std::shared_ptr<XClipboardDataSet> set = XClipboardHistory::Get(index);
        if (!set || set->IsTransient())
            continue;
        const std::optional<QString> text = set->PlainText();
        if (!text)
            continue;
        const QString summary = SummaryOfText(*text, set->IsConcealed());
        if (summary.isEmpty())
            continue;
        entries.push_back(std::make_shared<PasteByNameEntry>(*text, summary, set->GetMD5NSString()));
    }
    return entries;
}

QStringList PasteByName::getOrderedMapping(const QString& search)
{
    return UsageSortOrder::GetOrderedAddPasteByNameMapping(search);
}

void PasteByName::addOrderedMapping(const QString& search, const QString& displayText)
{
    UsageSortOrder::AddPasteByNameMapping(search, displayText);
}

std::optional<QString> PasteByName::emptyLabelStringValue()
{
    return QStringLiteral("Select Clipboard to Paste");
}

float PasteByName::windowWidth()
{
    if (!mCachedWidth)
    {
        mCachedWidth = ByNameWidth::Width(mWidth);
        if (!mCachedWidth)
            mCachedWidth = automaticWidth();
    }
    return float(mCachedWidth);
}

bool PasteByName::showAllForUselessSearch()
{
    return allEntries().size() < kPasteShowAllBelow;
}

void PasteByName::commitWithEntries(const AddSimpleByNameEntries& entries, bool)
{
    // Looked up again by digest: a clipboard that left the history meanwhile is not pasted.
    std::vector<std::shared_ptr<XClipboardDataSet>> sets;
    const int count = XClipboardHistory::Count();
    for (const AddSimpleByNameEntry& entry : entries)
    {
        const auto* clipboard = dynamic_cast<const PasteByNameEntry*>(entry.get());
        if (!clipboard)
            continue;
        for (int index = 0; index < count; ++index)
            if (std::shared_ptr<XClipboardDataSet> set = XClipboardHistory::Get(index);
                set && set->GetMD5NSString() == clipboard->md5())
                sets.push_back(std::move(set));
    }
    const bool plain = Modifiers::EventBehaviour(commitModifierFlags(), true, 0).shiftOnly;
    if (sets.empty() ||
        !XClipboardHistory::MergeClipboardsToSystemClipboard(sets, plain, false,
                                                             QVPreferences::MultipleClipboardSeparator()))
        return;
    mOutcome->answerText = searchValue();
    Platform::Clock::Get().After(kPasteDelay,
                                 [] { PasteKeystroke::SimulateCommandKeyOnceTheFrontIsBack(QUuid(), u'v'); });
}

void PasteByName::windowWillClose()
{
    mOutcome->closed = true;
    AddSimpleByName::windowWillClose();
}
