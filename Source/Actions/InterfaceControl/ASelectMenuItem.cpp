#include "Actions/InterfaceControl/ASelectMenuItem.h"

#include "MFramework/AssistiveDevices.h"
#include "MFramework/XAXApplicationElement.h"
#include "MFramework/XAXMenuBar.h"
#include "MFramework/XAXMenuItemElement.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/QVRRunningApplication.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XRunningApplicationsList.h"

using Platform::AccessibleElement;

namespace
{
const QString kSelectMenuItemTargetingTypeKey = QStringLiteral("TargetingType");
const QString kSelectMenuItemTargetApplicationKey = QStringLiteral("TargetApplication");
const QString kMenuKey = QStringLiteral("Menu");
const QString kApplicationPlaceholder = QStringLiteral("QVAPPLICATIONQV");
constexpr double kSelectWaitSeconds = 20;
} // namespace

QV_DEFINE_ACTION_MAKER(ASelectMenuItem)
{
    Q_UNUSED(kind);
    return std::make_unique<ASelectMenuItem>();
}

const PlistFields<ASelectMenuItem>& ASelectMenuItem::Fields()
{
    static const PlistFields<ASelectMenuItem> fields{};
    return fields;
}

void ASelectMenuItem::SaveOtherKeys(QVariantMap& dictionary) const
{
    mTarget.SaveToDictionary(dictionary, kSelectMenuItemTargetingTypeKey, kSelectMenuItemTargetApplicationKey);
    dictionary.insert(kMenuKey, mPath);
}

void ASelectMenuItem::LoadOtherKeys(const QVariantMap& dictionary)
{
    mTarget.InitializeFromDictionary(dictionary, kSelectMenuItemTargetingTypeKey, kSelectMenuItemTargetApplicationKey);
    const QVariant path = dictionary.value(kMenuKey);
    if (path.typeId() == QMetaType::QStringList)
    {
        mPath = path.toStringList();
        return;
    }
    if (path.typeId() != QMetaType::QVariantList)
        QVThrow(QStringLiteral("dictionary->Get( CFSTR(\"Menu\"), menupath )"));
    mPath.clear();
    for (const QVariant& title : path.toList())
        mPath << (title.typeId() == QMetaType::QString ? title.toString() : QString());
}

void ASelectMenuItem::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mTarget.GetDisplayName());
    for (const QString& title : mPath)
        searchee.Add(title);
}

QString ASelectMenuItem::InternalGetActionDescriptionString() const
{
    const QString application = mTarget.GetKind() == kApplicationTargetFront
                                    ? qvr::localized(QStringLiteral("hkSelectMenuItemFrontAppName"))
                                    : mTarget.GetDisplayName();
    const QString first = mPath.value(0);
    if (!mPath.isEmpty() && mPath.last().isEmpty())
    {
        if (mPath.size() < 3)
            return QVFormat(qvr::localized(QStringLiteral("hkShowMenuBarItemTitleFormat")), first,
                            application);
        return QVFormat(qvr::localized(QStringLiteral("hkShowMenuItemTitleFormat")),
                        mPath.value(mPath.size() - 2), first, application);
    }
    return QVFormat(qvr::localized(QStringLiteral("hkSelectMenuItemTitleFormat")),
                    mPath.value(mPath.size() - 1), first, application);
}

int ASelectMenuItem::PressMenuItem(const XAXUIElement& item)
{
    // The wrapper logs a refusal.
    const int status = item.PerformAction(QStringLiteral("AXPress"));
    // A press that never replies is one the application is still answering: it runs a modal
    // dialog from the command, so the command was chosen.
    if (status == Platform::kAXErrorCannotComplete || status == Platform::kAXErrorAttributeUnsupported)
        return 0;
    return status;
}

QString ASelectMenuItem::PerformMenu(const XAXMenuBar& menuBar, const QStringList& path, int& status)
{
    QVLog("SelectMenu", "PerformMenu on %@ path %@ command %@", menuBar.Description(), QVariant(path),
          QStringLiteral("AXPress"));
    status = 0;
    QString error;
    const XAXMenuItemElement item(menuBar.CopyMenuItemWithPath(path));
    const QVResult<bool> enabled = item.IsEmpty() ? QVResult<bool>(false) : item.ReadIsEnabled(true);
    if (item.IsEmpty())
        error = QStringLiteral("SelectMenuItemNotFound");
    else if (!enabled)
        error = QStringLiteral("SelectMenuItemStateUnreadable");
    else if (!*enabled)
        error = QStringLiteral("SelectMenuItemDisabled");
    else
    {
        status = PressMenuItem(item);
        if (status != 0)
            error = QStringLiteral("SelectMenuItemFailed");
    }
    QVLog("SelectMenu", "PerformMenu Result is %@ %d", error, status);
    return error;
}

float ASelectMenuItem::DoAction()
{
    QString error;
    int status = 0;
    bool switched = false;
    bool shown = false;
    std::optional<QVRRunningApplication> wasFront;
    std::optional<QVRRunningApplication> application;
    QStringList path = mPath;
    if (!AssistiveDevices::Enabled())
    {
        error = QStringLiteral("SelectMenuItemRequiresAccess");
        status = -1;
    }
    else
    {
        wasFront = XRunningApplicationsList::GetApplication(1);
        application = mTarget.GetCurrentlyTargetedRunningApplication();
        if (!application)
            error = QStringLiteral("SelectMenuApplicationNotFoundApp");
        else if (!(wasFront && *wasFront == *application))
            switched = application->activateOneWindow();
        if (error.isEmpty())
        {
            for (QString& title : path)
                title = TokenText::GetResult(title, {.mode = kTextTokensOnly});
            // Every step reads the application: one job on the accessibility thread, where the
            // reads are direct calls, rather than a round trip to that thread for each.
            struct Outcome
            {
                QString error;
                int status = 0;
                bool shown = false;
            };
            auto outcome = std::make_shared<Outcome>();
            const qint64 processIdentifier = application->processIdentifier();
            const bool finished = Platform::Accessibility::Current().RunAsRead(
                [outcome, processIdentifier, path]
                {
                    const XAXApplicationElement element(processIdentifier);
                    const XAXMenuBar menuBar = element.IsEmpty() ? XAXMenuBar() : element.GetMenuBar();
                    if (element.IsEmpty() || menuBar.IsEmpty())
                    {
                        outcome->error = element.IsEmpty() ? QStringLiteral("SelectMenuApplicationNotFound")
                                                           : QStringLiteral("SelectMenuBarNotFound");
                        outcome->status = -5620;
                    }
                    else if (path.size() >= 2 && path.last().isEmpty())
                    {
                        // Opening each menu along the path in turn leaves them showing.
                        for (qsizetype count = 1; count < path.size() && outcome->error.isEmpty(); ++count)
                            outcome->error = PerformMenu(menuBar, path.mid(0, count), outcome->status);
                        outcome->shown = outcome->error.isEmpty();
                    }
                    else
                        outcome->error = PerformMenu(menuBar, path, outcome->status);
                },
                kSelectWaitSeconds);
            if (finished)
            {
                error = outcome->error;
                status = outcome->status;
                shown = outcome->shown;
            }
            else
            {
                // An application that stops answering gives each call a second; past the bound
                // the press may still happen, but the action does not wait for it.
                error = QStringLiteral("SelectMenuItemFailed");
                status = Platform::kAXErrorCannotComplete;
            }
        }
        else
            status = -5620;
    }
    if (switched && !shown && wasFront)
    {
        const bool activated = wasFront->activateOneWindow();
        QVAssertText(activated, "[frontApp activateOneWindow]");
    }
    if (!error.isEmpty())
    {
        const int code = status != 0 ? status : -2;
        QString message = QVFormat(qvr::localized(error), path.join(QStringLiteral("➤")), code);
        const QString name = application ? application->displayName() : mTarget.GetDisplayName();
        message.replace(kApplicationPlaceholder, name);
        ThisActionFailed(message);
    }
    return switched ? 10 : 2;
}

bool ASelectMenuItem::GetMenuKeyCommand(uint32_t& modifiers, char16_t& character) const
{
    modifiers = 0;
    if (mTarget.GetKind() != kApplicationTargetSpecific)
        return false;
    QVAssertText(mTarget.GetTargetApplication().HasValue(), "GetTargetApplication().HasValue()");
    const std::optional<QVRRunningApplication> application = mTarget.GetCurrentlyTargetedRunningApplication();
    if (!application)
        return false;
    const XAXMenuBar menuBar = XAXApplicationElement(*application).GetMenuBar();
    if (menuBar.IsEmpty())
        return false;
    const XAXMenuItemElement item(menuBar.CopyMenuItemWithPath(mPath));
    return !item.IsEmpty() && item.GetMenuKeyCommand(modifiers, character);
}
