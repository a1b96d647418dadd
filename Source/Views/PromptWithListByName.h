// The pick-by-name window of Prompt With List: one entry per line of a text, each line either
// a title alone or "value__title", so that the user picks by the title while the action gets
// the value. On commit the window answers the chosen values, the typed text and the modifier
// keys held.
#pragma once

#include <memory>

#include "Actions/Executor/HEngineWindows.h"
#include "Views/AddSimpleByName.h"

class PromptWithListByNameEntry final : public AddSimpleByNameEntryProtocol
{
public:
    // None for a line whose title comes out empty.
    static std::shared_ptr<PromptWithListByNameEntry> initWithLine(QStringView line, bool trimLines);
    PromptWithListByNameEntry(QString name, QString value) : mName(std::move(name)), mValue(std::move(value)) {}
    const QString& value() const { return mValue; }
    bool matches(const StringSearcher& searcher) const override;
    QString byNameText() const override { return mName; }
    QString byNameInfo() const override { return QString(); }
    QString wikiURL() const override;

private:
    QString mName;
    QString mValue;
};

class PromptWithListByName : public AddSimpleByName
{
    Q_OBJECT
public:
    // The window, set up and shown with the keyboard; null (logged) where it cannot be built.
    static PromptWithListByName* newPromptWithList(const HPromptWithListContents& contents);
    // What the action holds: complete once the window has closed; outlives the controller.
    std::unique_ptr<HPromptWithListController> NewHandle();

    // The entries of a list text, in the order of its lines.
    static AddSimpleByNameEntries EntriesOfList(const QString& list, bool trimLines);

    bool IsComplete() const;
    std::optional<QString> answer() const;
    QString answerText() const;
    uint32_t answerModifiers() const;

    AddSimpleByNameEntries getAllEntries() override { return EntriesOfList(mContents.list, mContents.trimLines); }
    QStringList getOrderedMapping(const QString& search) override;
    void addOrderedMapping(const QString& search, const QString& displayText) override;
    std::optional<QString> emptyLabelStringValue() override;
    float windowWidth() override;
    float columnWidth() override { return windowWidth(); }
    bool allowMultiple() override { return mContents.allowMultiple; }
    bool sort() override { return mContents.sort; }
    bool showAllForUselessSearch() override;
    QString initialSearchSaveKey() override { return mContents.promptUID; }
    void commitWithEntries(const AddSimpleByNameEntries& entries, bool edit) override;
    void windowWillClose() override;

    struct Outcome;

private:
    PromptWithListByName();

    HPromptWithListContents mContents;
    int mCachedWidth = 0;
    std::shared_ptr<Outcome> mOutcome;
};
