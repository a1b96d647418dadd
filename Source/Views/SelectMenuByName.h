// The pick-by-name window of Select Menu by Name: one entry per menu path of an application's
// menu bar, found by words of the item's title and of the menus above it. On commit the window
// hands the chosen path back to the action, which selects the item.
#pragma once

#include <memory>

#include <QStringList>

#include "Actions/Executor/HEngineWindows.h"
#include "Views/AddSimpleByName.h"

class SelectMenuByNameEntry final : public AddSimpleByNameEntryProtocol
{
public:
    SelectMenuByNameEntry(QStringList menuPath, bool fullPath);
    const QStringList& menupath() const { return mMenuPath; }
    // Every title of the path on its own, so a query can mix words of the menus and the item.
    bool matches(const StringSearcher& searcher) const override;
    QString byNameText() const override;
    QString byNameInfo() const override { return QString(); }
    QString wikiURL() const override;

private:
    QStringList mMenuPath;
    bool mFullPath;
};

class SelectMenuByName : public AddSimpleByName
{
    Q_OBJECT
public:
    // The window, set up and shown; null (logged) where it cannot be built.
    static SelectMenuByName* newSelectMenuByName(const QList<QStringList>& menuPaths, const QString& initialSearch,
                                                 ByNameWidth::Type width, bool sort, bool fullPath,
                                                 const QString& uid);
    // What the action holds: complete once the window has closed; outlives the controller.
    std::unique_ptr<HSelectMenuByNameController> NewHandle();

    bool IsComplete() const;
    bool good() const;
    std::optional<QString> answerText() const;
    std::optional<QStringList> answerMenuPath() const;

    AddSimpleByNameEntries getAllEntries() override { return mMenuPaths; }
    QStringList getOrderedMapping(const QString& search) override;
    void addOrderedMapping(const QString& search, const QString& displayText) override;
    std::optional<QString> emptyLabelStringValue() override;
    float windowWidth() override;
    float columnWidth() override { return windowWidth(); }
    bool sort() override { return mSort; }
    bool showAllForUselessSearch() override;
    QString initialSearchSaveKey() override { return mUID; }
    void commitWithEntries(const AddSimpleByNameEntries& entries, bool edit) override;
    void windowWillClose() override;

    struct Outcome;

private:
    SelectMenuByName();

    AddSimpleByNameEntries mMenuPaths;
    QString mUID;
    ByNameWidth::Type mWidth = ByNameWidth::kNormal;
    int mCachedWidth = 0;
    bool mSort = true;
    std::shared_ptr<Outcome> mOutcome;
};
