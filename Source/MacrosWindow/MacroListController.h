// The Macros window's macro list: it owns the list of macro rows (the macros of the group list's
// selection, sorted by the sort kind and filtered by the search field), the filtered-macro holder
// that stands for the rows the search hides, the macros the next rebuild selects, the sort kind
// with its two header buttons, and the find commands. It asks the group list which macros its
// selection stands for and tells its window through MacroListOwner; the window reacts to the
// selection through the view list's own notifications.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include "HIFramework/QVButton.h"
#include "HIFramework/QVTextField.h"
#include "Views/ViewList.h"

class MMacro;
class MacroEditDetailController;
class MacroGroupListController;
class MacroViewListItemController;
class MacrosWindowController;
class StringSearcher;

class MacroListOwner
{
public:
    virtual ~MacroListOwner() = default;
    // The window the macro rows belong to.
    virtual MacrosWindowController* macroRowsWindow() = 0;
    // The macro editor while the detail area shows it; null otherwise.
    virtual MacroEditDetailController* macroListShownEditor() = 0;
    // The macro the shown editor edits went away.
    virtual void macroListEditedMacroGone() = 0;
    // The rows were laid out again, perhaps with another selection: the detail area follows.
    virtual void macroListDidReload() = 0;
    // Showing every macro puts the actions library away.
    virtual void macroListHideActionsList() = 0;
    // A re-sort animates only while the actions library does not cover the list.
    virtual bool macroListActionsListVisible() const = 0;
};

class MacroListController
{
public:
    using MacroControllers = std::vector<std::shared_ptr<MacroViewListItemController>>;
    using MacroStrictCompare = bool (*)(const MMacro*, const MMacro*);
    // The sort kinds by value; their names are kMacroSortArrayNames' and the settings'.
    enum SortKind : int64_t
    {
        kSortByName = 0,
        kSortByTrigger,
        kSortByCreation,
        kSortByModification,
        kSortByExecution,
        kSortByEnabled,
        kSortBySize,
        kSortByUseCount,
        kSortByTimeSaved,
    };
    // The filtered-macro holder's place: after every macro.
    static constexpr int64_t kFilteredMacroHolderIndex = 999999;
    // The strict orders of the sort kinds 1-8, indexed by kind minus 1.
    static const MacroStrictCompare kMacroStrictCompares[8];

    MacroListController(MacroListOwner& owner, MacroGroupListController& groups);
    ~MacroListController();
    MacroListController(const MacroListController&) = delete;
    MacroListController& operator=(const MacroListController&) = delete;

    ViewList* viewList() const { return i_macrosViewList; }
    void setViewList(ViewList* list) { i_macrosViewList = list; }
    QVTextField* searchField() const { return i_searchField; }
    void setSearchField(QVTextField* field) { i_searchField = field; }
    QVButton* sortMacrosByNameButton() const { return i_sortMacrosByNameButton; }
    void setSortMacrosByNameButton(QVButton* button) { i_sortMacrosByNameButton = button; }
    QVButton* sortMacrosByTriggerButton() const { return i_sortMacrosByTriggerButton; }
    void setSortMacrosByTriggerButton(QVButton* button) { i_sortMacrosByTriggerButton = button; }

    // ---- Rebuilding, the search and the filtered-macro holder ----
    // Rebuilds the list from the group list's selection, the sort kind and the search; the list
    // is laid out without animation whatever `animate` says.
    void reloadMacros(bool animate);
    // While set (a saved selection being restored), reloadMacros does nothing.
    bool deferReloadMacros() const { return i_deferReloadMacros; }
    void setDeferReloadMacros(bool defer) { i_deferReloadMacros = defer; }
    // Whether the last rebuild depended on the current time.
    bool filterReloadTimeSensitive() const { return i_filterReloadTimeSensitive; }
    // The macros (by UID) the next rebuild selects; the window's selection change consumes them.
    const QSet<QString>& selectMacros() const { return i_selectMacros; }
    void setSelectMacros(const QSet<QString>& uids) { i_selectMacros = uids; }
    void setSelectMacros(const std::vector<const MMacro*>& macros);
    MacroViewListItemController* filteredMacroHolder() const { return i_filteredMacroHolder.get(); }
    // The macro rows in list order, hidden ones and the holder included.
    MacroControllers macroControllers() const;
    // The selected macro rows as they are (a selected holder not expanded).
    MacroControllers selectedMacroViewControllers() const;
    // `controllers` with the holder, when among them, replaced by the rows the search hides.
    MacroControllers expandControllersArrayIncludingFiltered(const MacroControllers& controllers) const;
    MacroControllers selectedMacroViewControllersIncludingFiltered() const;
    MacroControllers allMacroViewControllersIncludingFiltered() const;
    // The UIDs of the selected macros, the holder expanded; rows whose macro is gone are skipped.
    QStringList selectedMacroUIDs() const;
    // The holder's page: the names and icons of the hidden macros.
    QString displayContentForFilteredMacroHolder() const;
    // The window in front with `text` in its search field, the field focused; then a rebuild,
    // of the shown groups' macros or of all macros.
    void setMacrosFilter(const QString& text);
    void setAllMacrosFilter(const QString& text);
    // The search text of the most recent rebuild in any window of the process.
    static const QString& lastSearch();
    static void setLastSearchForTesting(const QString& text);
    // How many times the macro editor was told of a changed search (for tests and tools).
    int searchChangedUpdates() const { return mSearchChangedUpdates; }

    // ---- The selected rows ----
    bool hasMacroSelection() const;
    bool filteredMacroHolderIsSelected() const;
    // The macro of the one selected row; null when not exactly one row is selected, or the holder.
    MMacro* singleSelectedMacro() const;

    // ---- Sorting ----
    // The sort kinds by their saved names, in index order.
    static const QStringList& kMacroSortArrayNames();
    static MacroStrictCompare StrictCompareForSortKind(int64_t kind);
    int64_t sortKind() const { return i_sortMacros; }
    // Stores the kind (an unknown one as Name) and sets the header buttons; does not reload.
    void setSortMacros(int64_t sort);
    bool sortDisabledMacrosToBottom() const { return i_sortDisabledMacrosToBottom; }
    void setSortDisabledMacrosToBottom(bool bottom) { i_sortDisabledMacrosToBottom = bottom; }
    void sortMacros(std::vector<MMacro*>& macros) const;
    // Re-sorts the rows already shown, moving them only when some position changed; true when
    // the list was laid out again.
    bool resortMacros();
    // A kind other than the current one is taken and the list rebuilt.
    void doSortMacrosBy(int64_t kind);
    void doSortMacrosByEnabled();
    void doSortDisabledMacrosToBottom();
    // New statistics re-sort the list under the kinds that depend on them.
    void doResortForMacroStatsChanged();

    // ---- The search and find ----
    QString searchText() const;
    QString canonicalSearchString() const;
    StringSearcher copyOfStringSearcher() const;
    // Macros waiting to be selected that the search would hide clear the search first.
    void checkIfSearchNeedsClearing();
    // Shows every macro: the all-macros smart group (or every group) is selected and the list
    // rebuilt; a list whose every row is selected already is left as it is.
    void displayAllMacros(bool reload);
    // A second Find widens the search to all macros.
    void doFind();
    void doFindInAllMacros();
    // The selected text of the focused editor field; none for the search field or anything else.
    std::optional<QString> getSelectionForFind() const;
    bool canDoUseSelectionForFind() const;
    void doUseSelectionForFind();

private:
    void SearchFieldForFilter(const QString& text);

    MacroListOwner& mOwner;
    MacroGroupListController& mGroups;
    QPointer<ViewList> i_macrosViewList;
    QPointer<QVTextField> i_searchField;
    QPointer<QVButton> i_sortMacrosByNameButton;
    QPointer<QVButton> i_sortMacrosByTriggerButton;
    std::shared_ptr<MacroViewListItemController> i_filteredMacroHolder;
    bool i_deferReloadMacros = false;
    bool i_filterReloadTimeSensitive = false;
    QSet<QString> i_selectMacros;
    int64_t i_sortMacros = 0;
    bool i_sortDisabledMacrosToBottom = false;
    int mSearchChangedUpdates = 0;
};
