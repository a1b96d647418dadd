// The pick-by-name window of Paste by Name: the clipboard history, newest first, by a one-line
// summary of each clipboard's text, searched by the whole text. On commit the chosen clipboards
// go onto the system clipboard (joined when there are several) and 0.1 seconds later Command-V
// pastes them into the application in front.
#pragma once

#include <memory>

#include "Actions/Executor/HEngineWindows.h"
#include "Views/AddSimpleByName.h"

// One clipboard of the history: found by its whole text, shown by its summary, and known again
// by the digest of its flavours when it is committed.
class PasteByNameEntry final : public AddSimpleByNameEntryProtocol
{
public:
    PasteByNameEntry(QString text, const QString& name, QString md5);
    const QString& md5() const { return mMD5; }
    bool matches(const StringSearcher& searcher) const override;
    QString byNameText() const override { return mName; }
    QString byNameInfo() const override { return QString(); }
    QString wikiURL() const override;

private:
    QString mText;
    QString mName;
    QString mMD5;
};

class PasteByName : public AddSimpleByName
{
    Q_OBJECT
public:
    // The window, set up and shown; null (logged) where it cannot be built.
    static PasteByName* newPasteByName(const QString& initialSearch, ByNameWidth::Type width, bool sort,
                                       bool allowMultiple, const QString& uid);
    // What the action holds: complete once the window has closed; outlives the controller.
    std::unique_ptr<HPasteByNameWindowController> NewHandle();

    // The history's clipboards that can be pasted by name, as the window lists them.
    static AddSimpleByNameEntries EntriesFromHistory();
    // The summary a clipboard's text is listed by (empty: not listed).
    static QString SummaryOfText(const QString& text, bool concealed);

    bool IsComplete() const;
    bool good() const;
    std::optional<QString> answerText() const;

    AddSimpleByNameEntries getAllEntries() override { return EntriesFromHistory(); }
    QStringList getOrderedMapping(const QString& search) override;
    void addOrderedMapping(const QString& search, const QString& displayText) override;
    std::optional<QString> emptyLabelStringValue() override;
    float windowWidth() override;
    float columnWidth() override { return windowWidth(); }
    bool allowMultiple() override { return mMultiple; }
    bool allowReallyGoodMultiple() override { return false; }
    bool sort() override { return mSort; }
    bool showAllForUselessSearch() override;
    QString initialSearchSaveKey() override { return mUID; }
    void commitWithEntries(const AddSimpleByNameEntries& entries, bool edit) override;
    void windowWillClose() override;

    struct Outcome;

private:
    PasteByName();

    QString mUID;
    ByNameWidth::Type mWidth = ByNameWidth::kNormal;
    int mCachedWidth = 0;
    bool mSort = true;
    bool mMultiple = false;
    std::shared_ptr<Outcome> mOutcome;
};
