#include "EditorFields/Popups/ApplicationMenuController.h"

#include <QFileInfo>
#include <QHash>
#include <QPointer>

#include "EditorFields/ActionEnumMenuExtra.h"
#include "EditorKit/FilePanelSheets.h"
#include "EditorKit/ItemProperties.h"
#include "HIFramework/QVControlExtensions.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVOpenPanel.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/SetImage16x16.h"
#include "MFramework/CopyAllApplications.h"
#include "MFramework/XApplicationList.h"
#include "Utility/Files/QVSystemFolderExtension.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

const QStringList kApplicationIdentifierMatchTypeNames{QStringLiteral("Default"), QStringLiteral("Path"),
                                                       QStringLiteral("BundleID")};

namespace
{
QObject* TargetOf(ApplicationMenuControllerProtocol* controller)
{
    return dynamic_cast<QObject*>(controller);
}

QVMenuItem* AddAppMenuItem(QVMenu* menu, ApplicationMenuControllerProtocol* controller, const QString& title,
                           const QByteArray& action)
{
    auto* item = new QVMenuItem(title, action, QString(), menu);
    if (!action.isEmpty())
        item->setTarget(TargetOf(controller));
    return menu->addItem(item);
}

// Items go later rather than at once: the chosen item's own action may be what refills its menu.
void RemoveAllAppMenuItems(QVMenu* menu)
{
    qvr::qvr_removeItemsMatching(menu, [](QVMenuItem*) { return true; });
}

// Every identity takes the menu's match type; each display name is counted so that duplicates
// can show their paths.
QHash<QString, int> TakeMatchAndCountNames(XApplicationList& list, ApplicationIdentifierMatchType match)
{
    QHash<QString, int> names;
    for (size_t i = 0; i < list.Count(); ++i)
    {
        XApplicationIdentifier entry = list.At(i);
        entry.SetMatchType(match);
        list.SetValueAtIndex(long(i), std::move(entry));
        ++names[list.At(i).GetName()];
    }
    return names;
}

void AddApplicationItems(QVMenu* menu, ApplicationMenuControllerProtocol* controller,
                         const XApplicationList& list, const QHash<QString, int>& names,
                         const XApplicationIdentifier* application, int* result)
{
    for (size_t i = 0; i < list.Count(); ++i)
    {
        const XApplicationIdentifier& entry = list.At(i);
        if (application && result && application->SameSpecificApplication(entry))
            *result = int(menu->actions().size());
        QVMenuItem* item = ApplicationMenuController::MenuItemForApplication(
            controller, entry, names.value(entry.GetName()) >= 2);
        menu->addItem(item);
        item->setParent(menu);
    }
}
} // namespace

namespace ApplicationMenuController
{
QVMenuItem* MenuItemForApplication(ApplicationMenuControllerProtocol* controller,
                                   const XApplicationIdentifier& application, bool showPath)
{
    const QString name = application.GetName();
    const std::optional<QString> path = application.ComparablePath();
    QString title = name;
    auto* item = new QVMenuItem();
    if (application.IsTranslocated())
        title = name + QStringLiteral(" (⚠️ Translocated!)");
    else if (showPath)
    {
        title = name + QStringLiteral(" (%1)").arg(path.value_or(QString()));
        qvr::setQvr_extraRepresentedObject(item, name);
    }
    item->setTitle(title);
    if (const std::optional<QVImage> image = application.GetXIcon().GetImageForDisplay())
        SetImage16x16(item, *image);
    if (path)
        item->setRepresentedObject(*path);
    if (controller)
    {
        item->setAction("doSelectApplication:");
        item->setTarget(TargetOf(controller));
    }
    return item;
}

int SetupMenu(QVMenu* menu, ApplicationMenuControllerProtocol* controller,
              const std::optional<QString>& frontName, ApplicationIdentifierMatchType match,
              bool listAllApplications, const XApplicationIdentifier& application)
{
    RemoveAllAppMenuItems(menu);
    if (frontName)
    {
        AddAppMenuItem(menu, controller, *frontName, "doSelectFrontApplication:");
        menu->addItem(QVMenuItem::separatorItem(menu));
    }

    XApplicationList applications;
    CopyAllApplications::CopyApplications(listAllApplications ? CopyAllApplications::kEverything
                                                              : CopyAllApplications::kRunning,
                                          applications, XApplicationList(), XApplicationList());
    QHash<QString, int> names = TakeMatchAndCountNames(applications, match);
    const bool hasValue = application.HasValue();
    if (hasValue)
    {
        QVAssertText(application.GetMatchType() == match, "application.GetMatch() == match");
        // The current choice is always listed, even once it is gone from the disk.
        if (!applications.ContainsExistingApplication(application))
        {
            applications.Append(application);
            ++names[application.GetName()];
        }
    }
    applications.SortAlphabetically();

    int result = hasValue ? int(menu->actions().size()) : 0;
    AddApplicationItems(menu, controller, applications, names, hasValue ? &application : nullptr, &result);
    menu->addItem(QVMenuItem::separatorItem(menu));

    if (!listAllApplications)
    {
        XApplicationList recent;
        CopyAllApplications::CopyApplications(CopyAllApplications::kRecent, recent, XApplicationList(),
                                              XApplicationList());
        const QHash<QString, int> recentNames = TakeMatchAndCountNames(recent, match);
        if (!recent.IsEmpty())
        {
            recent.SortAlphabetically();
            QVMenuItem* holder = AddAppMenuItem(
                menu, controller, qvr::localized(QStringLiteral("kApplicationMenuRecent")), QByteArray());
            auto* submenu = new QVMenu(holder->title(), menu);
            QObject::connect(holder, &QObject::destroyed, submenu, &QObject::deleteLater);
            AddApplicationItems(submenu, controller, recent, recentNames, nullptr, nullptr);
            submenu->addItem(QVMenuItem::separatorItem(submenu));
            AddAppMenuItem(submenu, controller, qvr::localized(QStringLiteral("kApplicationMenuClearMenu")),
                           "doClearRecentApplications:");
            holder->setSubmenu(submenu);
        }
        AddAppMenuItem(menu, controller, qvr::localized(QStringLiteral("kApplicationMenuMore")),
                       "doSelectMoreApplications:");
    }
    AddAppMenuItem(menu, controller, qvr::localized(QStringLiteral("kApplicationMenuOther")),
                   "doSelectOtherApplication:");
    menu->addItem(QVMenuItem::separatorItem(menu));

    for (QVMenuItem* item :
         ActionEnumMenuExtra::Items(TargetOf(controller), "doSelectApplicationMatchType:", match,
                                    QStringLiteral("MenuMatch"), kApplicationIdentifierMatchTypeNames))
    {
        item->setParent(menu);
        menu->addItem(item);
    }
    return result;
}

void CleanMenuItem(QVMenu* menu, int index)
{
    auto* item = qobject_cast<QVMenuItem*>(menu->actions().value(index));
    if (!item)
        return;
    const QVariant name = qvr::qvr_extraRepresentedObject(item);
    if (name.typeId() == QMetaType::QString)
        item->setTitle(name.toString());
}

void SetupMenuForOneApplication(QVMenu* menu, ApplicationMenuControllerProtocol* controller,
                                const std::optional<QString>& frontName,
                                const XApplicationIdentifier& application)
{
    RemoveAllAppMenuItems(menu);
    if (application.HasValue())
    {
        QVMenuItem* item = MenuItemForApplication(controller, application, false);
        item->setParent(menu);
        menu->addItem(item);
    }
    else
        AddAppMenuItem(menu, controller, frontName.value_or(QString()), "doSelectFrontApplication:");
}

bool IsApplicationFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    return info.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0 || info.isExecutable();
}

QString ApplicationsFolder()
{
    const QString folder = qvr::pathForSystemFolder(kQVSystemApplicationsFolder);
    return folder.isEmpty() ? QStringLiteral("/usr/share/applications") : folder;
}

void SelectOtherApplications(ApplicationMenuControllerProtocol* controller, QVWindow* window,
                             bool allowMultiple)
{
    auto* panel = new QVOpenPanel(window);
    panel->setObjectName(QStringLiteral("OtherApplicationPanel"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setAllowsMultipleSelection(allowMultiple);
    panel->setDirectoryURL(ApplicationsFolder());
    panel->setShouldEnableURL(&IsApplicationFile);
    QPointer<QObject> target(TargetOf(controller));
    QPointer<QVOpenPanel> guarded(panel);
    qvr::qvr_safeBeginSheetModalForWindow(panel, window,
                                          [target, controller, guarded](int response)
                                          {
                                              if (!guarded)
                                                  return;
                                              QStringList paths;
                                              if (response == QVOpenPanel::kModalResponseOK)
                                                  for (const QUrl& url : guarded->URLs())
                                                  {
                                                      const QString path = url.toLocalFile();
                                                      if (path.isEmpty())
                                                          QVAssertFailed("path");
                                                      else
                                                          paths << path;
                                                  }
                                              guarded->orderOut();
                                              guarded->deleteLater();
                                              if (response == QVOpenPanel::kModalResponseOK && target)
                                                  controller->selectedOtherApplications(paths);
                                          });
}
} // namespace ApplicationMenuController
