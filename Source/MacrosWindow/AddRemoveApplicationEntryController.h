// One application of an application list (AddRemoveApplicationController): its application
// pop-up, which takes several applications at once. A choice in the pop-up hands the chosen
// paths, with their match type, to the row's owner, which replaces the row's application with
// them (or, for the empty add-only row, adds them). Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "EditorFields/Popups/ApplicationPopupMenuController.h"
#include "MFramework/XApplicationIdentifier.h"
#include "EditorFields/Rows/AddRemoveEntryController.h"

class QVPopUpButton;

// One chosen application on its way from a row to the list's owner.
class AddRemoveApplicationEntryReplaceObject
{
public:
    AddRemoveApplicationEntryReplaceObject(ApplicationIdentifierMatchType match, const QString& path)
        : i_match(match), i_path(path)
    {
    }
    ApplicationIdentifierMatchType match() const { return i_match; }
    const QString& path() const { return i_path; }
    // Read from the application file at the path, with the match type.
    XApplicationIdentifier application() const { return XApplicationIdentifier(i_path, i_match); }

private:
    ApplicationIdentifierMatchType i_match;
    QString i_path;
};

// The owner of application rows: besides the rows' common requests, the applications a row's
// pop-up chose.
class AddRemoveApplicationEntryOwner : public AddRemoveEntryProtocol
{
public:
    virtual void addRemoveEntryReplaceWithApplications(
        AddRemoveEntryController* entry, const std::vector<AddRemoveApplicationEntryReplaceObject>& replacements) = 0;
};

class AddRemoveApplicationEntryController : public AddRemoveEntryController, public ApplicationPopupMenuProtocol
{
    Q_OBJECT
    Q_PROPERTY(QVPopUpButton* applicationPopUpButton READ applicationPopUpButton WRITE setApplicationPopUpButton)
public:
    explicit AddRemoveApplicationEntryController(AddRemoveEntryProtocol* controller = nullptr);
    ~AddRemoveApplicationEntryController() override;

    static void InstallClasses();

    QString nibName() override { return QStringLiteral("AddRemoveApplicationEntryView"); }

    // Shows the application; the row then holds one and can be removed.
    void setApplication(const XApplicationIdentifier& application);
    XApplicationIdentifier application() const;
    // The add-only row shows no pop-up.
    void setHasInfo(bool hasInfo);

    // Both build a row whose widgets wait.
    ApplicationPopupMenuController* applicationPopupMenuController() const
    {
        const_cast<AddRemoveApplicationEntryController*>(this)->buildView();
        return i_applicationPopupMenuController;
    }
    QVPopUpButton* applicationPopUpButton() const
    {
        const_cast<AddRemoveApplicationEntryController*>(this)->buildView();
        return mPopUpButton;
    }
    void setApplicationPopUpButton(QVPopUpButton* button) { mPopUpButton = button; }

    // ApplicationPopupMenuProtocol
    void applicationPopupMenuSelectApplication(ApplicationPopupMenuController* popup,
                                               const XApplicationIdentifier& application) override;
    bool applicationPopupMenuSelectsMultipleApplications() const override { return true; }
    void applicationPopupMenuSelectMultipleApplications(ApplicationPopupMenuController* popup, const QStringList& paths,
                                                        ApplicationIdentifierMatchType match) override;

    // The row's layout with its pop-up; false when it cannot be built.
    bool initWithController() override;

protected:
    bool addAloneCopiesAddButton() const override { return true; }
    // A group may target hundreds of applications, of which a few rows show at once.
    bool buildsViewWhenNeeded() const override { return true; }
    void viewWasBuilt() override;

private:
    void MakePopupMenuController();

    // The application of a row whose widgets wait.
    std::optional<XApplicationIdentifier> mWaitingApplication;
    ApplicationPopupMenuController* i_applicationPopupMenuController = nullptr;
    QPointer<QVPopUpButton> mPopUpButton;
};
