#include "Views/SelectMenuByName.h"

#include "Defines/QVOpen.h"
#include "XCAF/XErrorHandler.h"
#include "Utility/Prompts/UsageSortOrder.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Text/StringSearcher.h"

struct SelectMenuByName::Outcome
{
    QPointer<SelectMenuByName> controller;
    bool closed = false;
    std::optional<QString> answerText;
    std::optional<QStringList> answerMenuPath;
};

namespace
{
class SelectMenuByNameHandle final : public HSelectMenuByNameController
{
public:
    explicit SelectMenuByNameHandle(std::shared_ptr<SelectMenuByName::Outcome> outcome)
        : mOutcome(std::move(outcome))
    {
    }
    bool IsComplete() override { return mOutcome->closed; }
    void ActionDestroyed() override
    {
        if (SelectMenuByName* controller = mOutcome->controller)
            controller->Abandon();
    }
    bool Good() override { return mOutcome->answerText.has_value(); }
    QStringList AnswerMenuPath() override { return mOutcome->answerMenuPath.value_or(QStringList()); }
    QString AnswerText() override { return mOutcome->answerText.value_or(QString()); }

private:
    std::shared_ptr<SelectMenuByName::Outcome> mOutcome;
};

constexpr size_t kMenuShowAllBelow = 550;
} // namespace

SelectMenuByNameEntry::SelectMenuByNameEntry(QStringList menuPath, bool fullPath)
    : mMenuPath(std::move(menuPath)), mFullPath(fullPath)
{
}

bool SelectMenuByNameEntry::matches(const StringSearcher& searcher) const
{
    StringSearchee searchee;
    for (const QString& title : mMenuPath)
        searchee.Add(title);
    return searcher.Matches(searchee);
}

QString SelectMenuByNameEntry::byNameText() const
{
    if (mFullPath)
        return mMenuPath.join(QStringLiteral("➤"));
    return mMenuPath.isEmpty() ? QString() : mMenuPath.last();
}

QString SelectMenuByNameEntry::wikiURL() const
{
    return QVOpen::WikiLinkURL(QStringLiteral("action"), QStringLiteral("Select_Menu_by_Name"));
}

SelectMenuByName::SelectMenuByName() : mOutcome(std::make_shared<Outcome>())
{
    mOutcome->controller = this;
}

SelectMenuByName* SelectMenuByName::newSelectMenuByName(const QList<QStringList>& menuPaths,
                                                       const QString& initialSearch, ByNameWidth::Type width,
                                                       bool sort, bool fullPath, const QString& uid)
{
    auto* controller = new SelectMenuByName;
    controller->mUID = uid;
    controller->mWidth = width;
    controller->mSort = sort;
    controller->mMenuPaths.reserve(size_t(menuPaths.size()));
    for (const QStringList& path : menuPaths)
        controller->mMenuPaths.push_back(std::make_shared<SelectMenuByNameEntry>(path, fullPath));
    if (!controller->SetupWithName(QStringLiteral("Select Menu By Name"), initialSearch))
    {
        delete controller;
        return nullptr;
    }
    return controller;
}

std::unique_ptr<HSelectMenuByNameController> SelectMenuByName::NewHandle()
{
    return std::make_unique<SelectMenuByNameHandle>(mOutcome);
}

bool SelectMenuByName::IsComplete() const
{
    return mOutcome->closed;
}

bool SelectMenuByName::good() const
{
    return mOutcome->answerText.has_value();
}

std::optional<QString> SelectMenuByName::answerText() const
{
    return mOutcome->answerText;
}

std::optional<QStringList> SelectMenuByName::answerMenuPath() const
{
    return mOutcome->answerMenuPath;
}

QStringList SelectMenuByName::getOrderedMapping(const QString& search)
{
    return UsageSortOrder::GetOrderedAddSelectMenuByNameMapping(search);
}

void SelectMenuByName::addOrderedMapping(const QString& search, const QString& displayText)
{
    UsageSortOrder::AddSelectMenuByNameMapping(search, displayText);
}

std::optional<QString> SelectMenuByName::emptyLabelStringValue()
{
    return QStringLiteral("Choose Menu to Select");
}

float SelectMenuByName::windowWidth()
{
    if (!mCachedWidth)
    {
        mCachedWidth = ByNameWidth::Width(mWidth);
        if (!mCachedWidth)
            mCachedWidth = automaticWidth();
    }
    return float(mCachedWidth);
}

bool SelectMenuByName::showAllForUselessSearch()
{
    return allEntries().size() < kMenuShowAllBelow;
}

void SelectMenuByName::commitWithEntries(const AddSimpleByNameEntries& entries, bool)
{
    if (entries.size() != 1)
    {
        QVAssertFailed("Select Menu By Name commits one entry");
        return;
    }
    const auto* entry = dynamic_cast<const SelectMenuByNameEntry*>(entries.front().get());
    if (!entry)
        return;
    mOutcome->answerText = searchValue();
    mOutcome->answerMenuPath = entry->menupath();
}

void SelectMenuByName::windowWillClose()
{
    mOutcome->closed = true;
    AddSimpleByName::windowWillClose();
}
