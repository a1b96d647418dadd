// The one kind of menu from which every editor pane chooses an application: the front
// application entry, the applications (running ones, or every installed one), the recently quit
// ones, the more-applications and other-application items, and the match types. The functions
// fill a menu whose items send their actions to a controller adopting
// ApplicationMenuControllerProtocol; none of them changes the model.
//
// An application here is its desktop entry (or a program file): its path is the entry's file,
// its name and icon the entry's. Nothing of an entry is ever run. Main thread.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include "MFramework/XApplicationIdentifier.h"

class QVMenu;
class QVMenuItem;
class QVWindow;

// The menu's actions, each taking the chosen item (or the controller itself); a controller is a
// QObject that answers them as invokable methods of these names.
class ApplicationMenuControllerProtocol
{
public:
    virtual ~ApplicationMenuControllerProtocol() = default;
    virtual void doSelectFrontApplication(QObject* sender) = 0;
    virtual void doSelectApplication(QObject* sender) = 0;
    virtual void doSelectMoreApplications(QObject* sender) = 0;
    virtual void doSelectOtherApplication(QObject* sender) = 0;
    virtual void doClearRecentApplications(QObject* sender) = 0;
    virtual void doSelectApplicationMatchType(QObject* sender) = 0;
    // The paths the open panel for another application returned, in order.
    virtual void selectedOtherApplications(const QStringList& paths) = 0;
};

// The saved names of ApplicationIdentifierMatchType, in value order.
extern const QStringList kApplicationIdentifierMatchTypeNames;

namespace ApplicationMenuController
{
// Refills `menu`; the index of the item that stands for `application` (0 for none chosen).
int SetupMenu(QVMenu* menu, ApplicationMenuControllerProtocol* controller,
              const std::optional<QString>& frontName, ApplicationIdentifierMatchType match,
              bool listAllApplications, const XApplicationIdentifier& application);
QVMenuItem* MenuItemForApplication(ApplicationMenuControllerProtocol* controller,
                                   const XApplicationIdentifier& application, bool showPath);
// The item's title back to the plain name kept beside it, when it was shown with its path.
void CleanMenuItem(QVMenu* menu, int index);
void SetupMenuForOneApplication(QVMenu* menu, ApplicationMenuControllerProtocol* controller,
                                const std::optional<QString>& frontName,
                                const XApplicationIdentifier& application);
// The open panel for another application, as a sheet on `window`; the controller hears of the
// chosen paths only when the user confirms.
void SelectOtherApplications(ApplicationMenuControllerProtocol* controller, QVWindow* window,
                             bool allowMultiple);
// What that panel accepts: desktop entries and executable files.
bool IsApplicationFile(const QString& path);
// The folder that panel opens first.
QString ApplicationsFolder();
} // namespace ApplicationMenuController
