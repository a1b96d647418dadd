#include "MacrosWindow/AddRemoveApplicationEntryController.h"

#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVPopUpButton.h"
#include "XCAF/XErrorHandler.h"

AddRemoveApplicationEntryController::AddRemoveApplicationEntryController(AddRemoveEntryProtocol* controller)
    : AddRemoveEntryController(controller)
{
}

AddRemoveApplicationEntryController::~AddRemoveApplicationEntryController()
{
    if (i_applicationPopupMenuController)
        i_applicationPopupMenuController->setController(nullptr);
}

void AddRemoveApplicationEntryController::InstallClasses()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QVLayoutLoader::RegisterOwnerClass(AddRemoveApplicationEntryController::staticMetaObject,
                                       [] { return new AddRemoveApplicationEntryController; });
}

bool AddRemoveApplicationEntryController::initWithController()
{
    InstallClasses();
    if (!AddRemoveEntryController::initWithController())
        return false;
    MakePopupMenuController();
    setHasInfo(false);
    return true;
}

void AddRemoveApplicationEntryController::MakePopupMenuController()
{
    if (mPopUpButton && !i_applicationPopupMenuController)
        i_applicationPopupMenuController = new ApplicationPopupMenuController(mPopUpButton, this, this);
}

void AddRemoveApplicationEntryController::viewWasBuilt()
{
    MakePopupMenuController();
    if (i_applicationPopupMenuController && mWaitingApplication)
        i_applicationPopupMenuController->setApplication(*mWaitingApplication);
    mWaitingApplication.reset();
}

void AddRemoveApplicationEntryController::setApplication(const XApplicationIdentifier& application)
{
    if (!viewIsBuilt())
        mWaitingApplication = application;
    else if (i_applicationPopupMenuController)
        i_applicationPopupMenuController->setApplication(application);
    setCanRemove(true);
    setHasInfo(true);
}

XApplicationIdentifier AddRemoveApplicationEntryController::application() const
{
    if (!viewIsBuilt())
        return mWaitingApplication.value_or(XApplicationIdentifier());
    return i_applicationPopupMenuController ? i_applicationPopupMenuController->application()
                                            : XApplicationIdentifier();
}

void AddRemoveApplicationEntryController::setHasInfo(bool hasInfo)
{
    AddRemoveEntryController::setHasInfo(hasInfo);
    if (mPopUpButton)
        mPopUpButton->setHidden(!hasInfo);
}

void AddRemoveApplicationEntryController::applicationPopupMenuSelectMultipleApplications(
    ApplicationPopupMenuController*, const QStringList& paths, ApplicationIdentifierMatchType match)
{
    std::vector<AddRemoveApplicationEntryReplaceObject> replacements;
    replacements.reserve(size_t(paths.size()));
    for (const QString& path : paths)
        replacements.emplace_back(match, path);
    if (auto* owner = dynamic_cast<AddRemoveApplicationEntryOwner*>(controller()))
        owner->addRemoveEntryReplaceWithApplications(this, replacements);
}

void AddRemoveApplicationEntryController::applicationPopupMenuSelectApplication(
    ApplicationPopupMenuController* popup, const XApplicationIdentifier& application)
{
    // The pop-up always takes the multiple form with this row as its owner.
    QVAssertFailed("false");
    const std::optional<QString> path = application.ComparablePath();
    applicationPopupMenuSelectMultipleApplications(popup, path ? QStringList{*path} : QStringList(),
                                                   application.GetMatchType());
}
