#include "Themed/MacroPaletteItemApplicationMenuHandler.h"

#include "Actions/Executor/MacroPaletteItemActions.h"
#include "Defines/QVPreferences.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "MFramework/QVExcludedApplications.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

MacroPaletteItemApplicationMenuHandler::MacroPaletteItemApplicationMenuHandler(QVMenu* menu) : QObject(menu) {}

void MacroPaletteItemApplicationMenuHandler::MenuNeedsUpdate(QVMenu* menu, const MacroPaletteItem& item)
{
    if (item.mKind != MacroPaletteItemKind::kApplication)
    {
        QVAssertFailed("mKind == MacroPaletteItemKind::kApplication");
        return;
    }
    auto* handler = menu->findChild<MacroPaletteItemApplicationMenuHandler*>(QString(), Qt::FindDirectChildrenOnly);
    if (!handler)
        handler = new MacroPaletteItemApplicationMenuHandler(menu);
    handler->i_application = item;
    handler->menuNeedsUpdate(menu);
}

QVMenuItem* MacroPaletteItemApplicationMenuHandler::itemWithTitle(const QString& title, const QByteArray& action,
                                                                  int64_t tag)
{
    auto* item = new QVMenuItem(QVMenuItem::LiteralTitle(title), action, QString());
    item->setTarget(this);
    item->setRepresentedObject(QVariant::fromValue(static_cast<QObject*>(this)));
    item->setTag(tag);
    item->setEnabled(true);
    return item;
}

void MacroPaletteItemApplicationMenuHandler::menuNeedsUpdate(QVMenu* menu)
{
    for (QVMenuItem* item : menu->items())
        menu->removeItem(item);
    menu->setAutoenablesItems(false);
    const bool hideOthers = QVPreferences::Get(QVPreferences::kApplicationsPaletteHideOthersWhenSwitchingID);
    const struct
    {
        const char* title;
        ApplyModifiersToApplicationResult result;
        bool separatorAfter;
    } results[] = {
        {"Activate", kApplyModifiersActivate, false},
        {"Activate Without New", kApplyModifiersActivateWithoutNew, false},
        {"Activate & Hide Others", kApplyModifiersActivateHideOthers, false},
        {"Activate & Hide Others Without New", kApplyModifiersActivateHideOthersWithoutNew, false},
        {"Hide", kApplyModifiersHide, true},
        {"Get Info", kApplyModifiersGetInfo, false},
        {"Reveal", kApplyModifiersReveal, true},
        {"Quit", kApplyModifiersQuit, true},
    };
    for (const auto& row : results)
    {
        QString title = QString::fromUtf8(row.title);
        // The title says which modifiers choose the same result with a click on the entry.
        if (const unsigned mask = XApplicationIdentifier::ApplyModifiersToApplicationResultToModifiers(row.result, hideOthers))
            title = QStringLiteral("%1 (%2)").arg(title, SystemDefinedKeys::GetModifierText(mask));
        menu->addItem(itemWithTitle(title, "doApply:", row.result));
        if (row.separatorAfter)
            menu->addItem(QVMenuItem::separatorItem());
    }
    menu->addItem(itemWithTitle(QStringLiteral("Exclude from Applications Palette"), "doExclude:", 0));
    menu->addItem(itemWithTitle(QStringLiteral("Restore Excluded Applications\u2026"), "doRestoreExcluded:", 0));
    menu->addItem(QVMenuItem::separatorItem());
    QVMenuItem* sort = itemWithTitle(QStringLiteral("Sort by Launch Date"), "doSortByLaunchDate:", 0);
    sort->setState(QVPreferences::Get(QVPreferences::kApplicationsPaletteSortByLaunchDateID) ? 1 : 0);
    menu->addItem(sort);
    QVMenuItem* hide = itemWithTitle(QStringLiteral("Hide Others When Switching"), "doHideOthersWhenSwitching:", 0);
    hide->setState(hideOthers ? 1 : 0);
    menu->addItem(hide);
}

void MacroPaletteItemApplicationMenuHandler::doApply(QObject* sender)
{
    const auto* item = qobject_cast<QVMenuItem*>(sender);
    if (!item || item->tag() < kApplyModifiersActivate || item->tag() > kApplyModifiersQuit)
        return;
    MacroPaletteItemActions::ApplyToApplication(i_application, ApplyModifiersToApplicationResult(item->tag()));
}

void MacroPaletteItemApplicationMenuHandler::doExclude(QObject*)
{
    QVExcludedApplications::ExcludeApplicationFromApplicationsPalette(i_application.mApplication);
}

void MacroPaletteItemApplicationMenuHandler::doRestoreExcluded(QObject*)
{
    QVExcludedApplications::RestoreExcludedApplications();
}

void MacroPaletteItemApplicationMenuHandler::doSortByLaunchDate(QObject*)
{
    QVPreferences::SetBoolean(QVPreferences::kApplicationsPaletteSortByLaunchDateID,
                              !QVPreferences::Get(QVPreferences::kApplicationsPaletteSortByLaunchDateID));
    XNotificationCenter::PostNotification(QStringLiteral("QV_ApplicationsPaletteSortByLaunchDate"));
}

void MacroPaletteItemApplicationMenuHandler::doHideOthersWhenSwitching(QObject*)
{
    QVPreferences::SetBoolean(QVPreferences::kApplicationsPaletteHideOthersWhenSwitchingID,
                              !QVPreferences::Get(QVPreferences::kApplicationsPaletteHideOthersWhenSwitchingID));
}
