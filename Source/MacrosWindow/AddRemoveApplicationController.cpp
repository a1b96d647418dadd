#include "MacrosWindow/AddRemoveApplicationController.h"

#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenu.h"
#include <QAbstractButton>

#include "HIFramework/QVWindow.h"
#include "XCAF/XErrorHandler.h"

AddRemoveApplicationController::AddRemoveApplicationController(QVView* view, AddRemoveApplicationProtocol* controller)
    : i_controller(controller)
{
    if (!view)
        return;
    InstallClasses();
    if (!qvr::qvr_cachedNibNamed(QStringLiteral("AddRemoveApplication"), this) || !i_applicationPopupButton)
        QVAssertFailed("nib");
    else
    {
        i_applicationPopupButton->setHidden(true);
        i_applicationPopupController = new ApplicationPopupMenuController(i_applicationPopupButton, this, this);
        // The hidden pop-up lives in the rows' view so that its menu opens in their window.
        view->addSubview(i_applicationPopupButton);
    }
    i_applicationsController = std::make_unique<AddRemoveController>(view, this);
    updateDisplay();
}

AddRemoveApplicationController::~AddRemoveApplicationController()
{
    if (i_applicationPopupController)
        i_applicationPopupController->setController(nullptr);
    // The rows go before the pop-up they may still name.
    i_applicationsController.reset();
    if (i_applicationPopupButton)
        delete i_applicationPopupButton.data();
}

void AddRemoveApplicationController::InstallClasses()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    AddRemoveApplicationEntryController::InstallClasses();
    QVLayoutLoader::RegisterOwnerClass(AddRemoveApplicationController::staticMetaObject,
                                       [] { return new AddRemoveApplicationController; });
}

void AddRemoveApplicationController::updateDisplay()
{
    if (!i_applicationsController)
        return;
    const bool needAdd = i_controller ? i_controller->addRemoveApplicationNeedAdd(this).value_or(true) : true;
    // Each row's application is resolved to its file when it is compared, named, iconned and
    // checked for translocation: once per rebuild is enough.
    XApplicationIdentifier::ResolvedPathScope resolving;
    i_applicationsController->setEntryListNeedAdd(needAdd, AddRemoveController::LastRowAdds, true);
}

XApplicationList AddRemoveApplicationController::OwnersList()
{
    return i_controller ? i_controller->addRemoveApplicationApplicationList(this) : XApplicationList();
}

void AddRemoveApplicationController::GiveToOwner(const XApplicationList& list)
{
    if (i_controller)
        i_controller->setAddRemoveApplicationApplicationList(this, list);
    updateDisplay();
}

int64_t AddRemoveApplicationController::addRemoveControllerCountEntries(AddRemoveController*)
{
    return i_controller ? int64_t(i_controller->addRemoveApplicationApplicationList(this).Count()) : 0;
}

std::unique_ptr<AddRemoveEntryController> AddRemoveApplicationController::addRemoveControllerEntryControllerForIndex(
    AddRemoveController*, int64_t index, QPointer<QObject>*)
{
    std::unique_ptr<AddRemoveApplicationEntryController> row =
        AddRemoveEntryController::create<AddRemoveApplicationEntryController>(this);
    if (!row)
    {
        QVAssertFailed("row");
        return std::make_unique<AddRemoveApplicationEntryController>(this);
    }
    if (index == kNotFound)
    {
        row->setCanRemove(false);
        row->setHasInfo(false);
    }
    else
        setEntryInfoForController(row.get(), index);
    return row;
}

void AddRemoveApplicationController::setEntryInfoForController(AddRemoveApplicationEntryController* entry,
                                                               int64_t index)
{
    if (!entry || !i_controller)
        return;
    const XApplicationList& list = i_controller->addRemoveApplicationApplicationList(this);
    if (index < 0 || size_t(index) >= list.Count())
        return;
    entry->setApplication(list.At(size_t(index)));
}

bool AddRemoveApplicationController::addRemoveControllerIsDifferentToIndex(AddRemoveController*,
                                                                           AddRemoveEntryController* entry,
                                                                           int64_t index)
{
    // A row holds an application exactly when it has information (setApplication gave it one).
    auto* row = qobject_cast<AddRemoveApplicationEntryController*>(entry);
    if (!row || !row->hasInfo() || !i_controller)
        return true;
    const XApplicationList& list = i_controller->addRemoveApplicationApplicationList(this);
    if (index < 0 || size_t(index) >= list.Count())
        return true;
    return row->application().StrictCompareWithSame(list.At(size_t(index))) != 0;
}

void AddRemoveApplicationController::addRemoveControllerSetInfoToIndex(AddRemoveController*,
                                                                       AddRemoveEntryController* entry, int64_t index)
{
    setEntryInfoForController(qobject_cast<AddRemoveApplicationEntryController*>(entry), index);
}

QVPopUpButton* AddRemoveApplicationController::addPopupButtonCell()
{
    if (!i_applicationPopupController || !i_applicationPopupButton)
        return nullptr;
    i_applicationPopupController->setApplication(XApplicationIdentifier::FinderDefaultApplication());
    QVView* view = i_applicationsController ? i_applicationsController->view() : nullptr;
    i_applicationPopupController->popupButtonWillPopUpInWindow(view ? view->qvWindow() : nullptr);
    return i_applicationPopupButton;
}

void AddRemoveApplicationController::applicationPopupMenuSelectMultipleApplications(ApplicationPopupMenuController*,
                                                                                    const QStringList& paths,
                                                                                    ApplicationIdentifierMatchType match)
{
    XApplicationList list = OwnersList();
    for (const QString& path : paths)
        list.Append(XApplicationIdentifier(path, match));
    GiveToOwner(list);
}

void AddRemoveApplicationController::applicationPopupMenuSelectApplication(ApplicationPopupMenuController* popup,
                                                                          const XApplicationIdentifier& application)
{
    // The add menu always takes the multiple form, which this editor answers.
    QVAssertFailed("false");
    const std::optional<QString> path = application.ComparablePath();
    applicationPopupMenuSelectMultipleApplications(popup, path ? QStringList{*path} : QStringList(),
                                                   application.GetMatchType());
}

bool AddRemoveApplicationController::applicationPopupMenuReopenPopupMenu(ApplicationPopupMenuController*)
{
    QVButton* button = i_addButton;
    if (!i_applicationPopupButton || !button || !button->superview())
    {
        QVAssertFailed("cell && [i_addButton superview]");
        return true;
    }
    QWidget* face = button->button() ? static_cast<QWidget*>(button->button()) : button;
    i_applicationPopupButton->menu()->popup(face->mapToGlobal(QPoint(0, face->height())));
    return true;
}

void AddRemoveApplicationController::addRemoveEntryReplaceWith(AddRemoveEntryController* entry,
                                                              const QVector<AddRemoveEntryController*>& replacements)
{
    // Rows send only the remove button's empty replacement through here; chosen applications
    // come as replacement objects.
    if (!replacements.isEmpty())
    {
        QVAssertFailed("replacements.count == 0");
        return;
    }
    addRemoveEntryReplaceWithApplications(entry, {});
}

void AddRemoveApplicationController::addRemoveEntryReplaceWithApplications(
    AddRemoveEntryController* entry, const std::vector<AddRemoveApplicationEntryReplaceObject>& replacements)
{
    XApplicationList list = OwnersList();
    const int64_t index = i_applicationsController ? i_applicationsController->indexOfEntry(entry) : kNotFound;
    if (index == kNotFound)
    {
        QVAssertFailed("index != NSNotFound");
        GiveToOwner(list);
        return;
    }
    const bool isAddRow = size_t(index) >= list.Count();
    if (isAddRow == entry->hasInfo())
        QVAssertFailed("isAddOnly == ![entryController hasInfo]");
    if (replacements.empty())
    {
        if (isAddRow)
        {
            QVAssertFailed("!isAddOnly");
            return;
        }
        list.RemoveValueAtIndex(long(index));
        GiveToOwner(list);
        return;
    }
    const XApplicationIdentifier first = replacements.front().application();
    if (isAddRow)
        list.Append(first);
    else
        list.SetValueAtIndex(long(index), first);
    if (auto* row = qobject_cast<AddRemoveApplicationEntryController*>(entry))
        row->setApplication(first);
    for (size_t i = 1; i < replacements.size(); ++i)
        list.Append(replacements[i].application());
    GiveToOwner(list);
}
