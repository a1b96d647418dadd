// The shared editor of a list of applications (a macro group's targets, the switcher and
// launcher lists, the excluded applications): one row per application and a trailing add-only
// row, an add menu of applications that every add button opens, and the turning of the user's
// choices (one or several applications with a match type) into list entries. The list itself is
// the owner's: it is read through AddRemoveApplicationProtocol at every rebuild and every change
// goes back to the owner as a whole new list. Built with the layout "AddRemoveApplication",
// which holds the add menu's hidden pop-up. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QPointer>

#include "EditorFields/Popups/ApplicationPopupMenuController.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVPopUpButton.h"
#include "MFramework/XApplicationList.h"
#include "MacrosWindow/AddRemoveApplicationEntryController.h"
#include "EditorFields/Rows/AddRemoveController.h"

class AddRemoveApplicationController;

class AddRemoveApplicationProtocol
{
public:
    virtual ~AddRemoveApplicationProtocol() = default;
    // The current list (an empty list when the owner has none).
    virtual const XApplicationList& addRemoveApplicationApplicationList(AddRemoveApplicationController* list) = 0;
    // Stores the changed list in the model and commits the change.
    virtual void setAddRemoveApplicationApplicationList(AddRemoveApplicationController* list,
                                                        const XApplicationList& applications) = 0;
    // Whether the trailing add row shows; none (not answered) shows it.
    virtual std::optional<bool> addRemoveApplicationNeedAdd(AddRemoveApplicationController*) { return std::nullopt; }
};

class AddRemoveApplicationController : public QObject,
                                       public AddRemoveProtocol,
                                       public AddRemoveApplicationEntryOwner,
                                       public ApplicationPopupMenuProtocol
{
    Q_OBJECT
    Q_PROPERTY(QVPopUpButton* applicationPopupButton READ applicationPopupButton WRITE setApplicationPopupButton)
public:
    // Without a view the editor builds nothing (the layout check makes it this way).
    AddRemoveApplicationController(QVView* view = nullptr, AddRemoveApplicationProtocol* controller = nullptr);
    ~AddRemoveApplicationController() override;

    static void InstallClasses();

    // Rebuilds the rows from the owner's list.
    void updateDisplay();
    // The owner goes away: nothing reaches it from now.
    void clearController() { i_controller = nullptr; }

    AddRemoveController* applicationsController() const { return i_applicationsController.get(); }
    ApplicationPopupMenuController* applicationPopupController() const { return i_applicationPopupController; }
    QVPopUpButton* applicationPopupButton() const { return i_applicationPopupButton; }
    void setApplicationPopupButton(QVPopUpButton* button) { i_applicationPopupButton = button; }
    // The add button whose menu is open; null otherwise.
    QVButton* addButton() const { return i_addButton; }
    // Starts the add menu on the file manager and readies it for the list's window.
    QVPopUpButton* addPopupButtonCell();
    void setEntryInfoForController(AddRemoveApplicationEntryController* entry, int64_t index);

    // AddRemoveProtocol
    int64_t addRemoveControllerCountEntries(AddRemoveController* list) override;
    std::unique_ptr<AddRemoveEntryController>
    addRemoveControllerEntryControllerForIndex(AddRemoveController* list, int64_t index,
                                               QPointer<QObject>* desiredFirstResponder) override;
    bool addRemoveControllerIsDifferentToIndex(AddRemoveController* list, AddRemoveEntryController* entry,
                                               int64_t index) override;
    void addRemoveControllerSetInfoToIndex(AddRemoveController* list, AddRemoveEntryController* entry,
                                           int64_t index) override;
    // AddRemoveEntryProtocol
    void addRemoveEntryReplaceWith(AddRemoveEntryController* entry,
                                   const QVector<AddRemoveEntryController*>& replacements) override;
    bool addRemoveEntryAddButtonPopupsUp(AddRemoveEntryController*) override { return true; }
    QVPopUpButton* addRemoveEntryAddPopupButtonCell(AddRemoveEntryController*) override
    {
        return addPopupButtonCell();
    }
    void addRemoveEntryAddButtonWillPopup(AddRemoveEntryController*, QVButton* button) override
    {
        i_addButton = button;
    }
    void addRemoveEntryAddButtonFinishedPopup(AddRemoveEntryController*, QVButton*) override { i_addButton = nullptr; }
    // AddRemoveApplicationEntryOwner
    void addRemoveEntryReplaceWithApplications(
        AddRemoveEntryController* entry, const std::vector<AddRemoveApplicationEntryReplaceObject>& replacements) override;
    // ApplicationPopupMenuProtocol: the add menu.
    void applicationPopupMenuSelectApplication(ApplicationPopupMenuController* popup,
                                               const XApplicationIdentifier& application) override;
    bool applicationPopupMenuSelectsMultipleApplications() const override { return true; }
    void applicationPopupMenuSelectMultipleApplications(ApplicationPopupMenuController* popup, const QStringList& paths,
                                                        ApplicationIdentifierMatchType match) override;
    bool applicationPopupMenuReopenPopupMenu(ApplicationPopupMenuController* popup) override;

private:
    XApplicationList OwnersList();
    void GiveToOwner(const XApplicationList& list);

    QPointer<QVPopUpButton> i_applicationPopupButton;
    ApplicationPopupMenuController* i_applicationPopupController = nullptr;
    AddRemoveApplicationProtocol* i_controller = nullptr;
    std::unique_ptr<AddRemoveController> i_applicationsController;
    QPointer<QVButton> i_addButton;
};
