#include "TriggerEditors/TApplicationTriggerEditor.h"

#include <array>
#include <cmath>

#include <QMessageBox>

#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "HIFramework/RyViewAnimation.h"
#include "Macros/MMacroGroup.h"
#include "MFramework/QVIconRegistry.h"
#include "TriggerEditors/PaneWidgets.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

namespace
{
// The fire type of each item of the fire-type menu, in menu order; the separator has none.
constexpr std::array<std::optional<ApplicationTriggerFireType>, 7> kFireTypeOfIndex{
    kApplicationTriggerFireLaunch,     kApplicationTriggerFireQuit,       kApplicationTriggerFireWhileRunning,
    std::nullopt,                      kApplicationTriggerFireActivate,   kApplicationTriggerFireDeactivate,
    kApplicationTriggerFireWhileActive};
constexpr int kWhileRunningIndex = 2;
constexpr int kWhileActiveIndex = 6;

bool Repeats(ApplicationTriggerFireType fireType)
{
    return fireType == kApplicationTriggerFireWhileActive || fireType == kApplicationTriggerFireWhileRunning;
}
} // namespace

const char* const TApplicationTriggerEditor::kWarningText =
    "The Application trigger will not fire in the current macro because of its activation settings.  Ensure the "
    "macro group is active before/after the trigger needs to fire or move this macro to a Global Macro Group.";

std::optional<ApplicationTriggerFireType> TApplicationTriggerEditor::FireTypeAtIndex(int index)
{
    if (index < 0 || index >= int(kFireTypeOfIndex.size()))
        return std::nullopt;
    return kFireTypeOfIndex[size_t(index)];
}

int TApplicationTriggerEditor::IndexOfFireType(ApplicationTriggerFireType fireType)
{
    for (size_t i = 0; i < kFireTypeOfIndex.size(); ++i)
        if (kFireTypeOfIndex[i] == fireType)
            return int(i);
    return -1;
}

std::unique_ptr<TApplicationTriggerEditor> TApplicationTriggerEditor::New()
{
    auto pane = std::make_unique<TApplicationTriggerEditor>();
    if (!LoadLayout(QStringLiteral("TApplicationTrigger"), pane.get()))
        return nullptr;
    TApplicationTriggerEditor* p = pane.get();
    // The layout gives the six fire types; the separator goes between the two groups.
    if (p->i_applicationFireType)
    {
        QVMenu* menu = p->i_applicationFireType->menu();
        const QList<QAction*> items = menu->actions();
        if (items.size() == kSeparatorIndex + 3)
            menu->insertAction(items[kSeparatorIndex], QVMenuItem::separatorItem(menu));
        else
            QVAssertFailed("fire types");
        p->i_applicationFireType->selectItemAtIndex(0);
    }
    if (p->i_applicationPopUp)
        p->i_applicationPopupMenuController = new ApplicationPopupMenuController(p->i_applicationPopUp, p, p);
    p->i_applicationRepeatingTimeController =
        std::make_unique<RepeatingTimeController>(p->i_repeatUnits, p->i_repeatCount, p->i_repeatStepper);
    p->i_applicationRepeatingTimeController->setView(p->i_applicationRepeat);
    PaneWidgets::HearChanges(p, p->i_applicationRepeatingTimeController.get(),
                             RepeatingTimeController::kChangedNotification,
                             [p] { p->doApplicationRepeatingTimeChanged(); });
    return pane;
}

void TApplicationTriggerEditor::InstallClasses()
{
    QVLayoutLoader::RegisterOwnerClass(TApplicationTriggerEditor::staticMetaObject,
                                       [] { return new TApplicationTriggerEditor; });
}

QObject* TApplicationTriggerEditor::setFieldsForApplication()
{
    if (!i_trigger)
    {
        QVAssertFailed("thisTrigger");
        return nullptr;
    }
    const TApplicationTrigger& trigger = *i_trigger;
    const ApplicationTargetApplicationType kind = trigger.GetTarget().GetKind();
    if (i_applicationPopupMenuController)
    {
        if (kind == kApplicationTargetFront)
            i_applicationPopupMenuController->selectFrontApplicationEntry();
        else
            i_applicationPopupMenuController->setApplication(trigger.GetTargetApplication());
    }
    if (i_applicationFireType)
        i_applicationFireType->menu()->setAutoenablesItems(false);
    if (i_applicationRepeatingTimeController)
        i_applicationRepeatingTimeController->setRepeatTime(trigger.GetRepeatTime());
    if (i_applicationFireType)
    {
        for (QAction* item : i_applicationFireType->menu()->actions())
            item->setEnabled(true);
        i_applicationFireType->selectItemAtIndex(IndexOfFireType(trigger.GetFireType()));
    }
    setFireTypeEnabledForApplicationTarget(kind);
    updateApplicationWarning(trigger);
    if (i_applicationRepeat)
        RyViewAnimation::setHiddenBySliding(!Repeats(trigger.GetFireType()), i_applicationRepeat, false);
    return nullptr;
}

void TApplicationTriggerEditor::setFireTypeEnabledForApplicationTarget(ApplicationTargetApplicationType kind)
{
    if (!i_applicationFireType)
        return;
    const QList<QAction*> items = i_applicationFireType->menu()->actions();
    const int selected = i_applicationFireType->indexOfSelectedItem();
    for (const int index : {kWhileRunningIndex, kWhileActiveIndex})
        if (index < items.size())
            items[index]->setEnabled(kind == kApplicationTargetSpecific || index == selected);
}

void TApplicationTriggerEditor::updateApplicationWarning(const TApplicationTrigger& trigger)
{
    bool show = false;
    if (trigger.GetTarget().GetKind() == kApplicationTargetSpecific && i_controller)
        if (const MMacroGroup* group = i_controller->triggerEditorMacroGroup(this))
            show = !group->GetAppTarget().CanTriggerFor(trigger.GetFireType(), trigger.GetTargetApplication());
    if (i_applicationWarningButton)
        i_applicationWarningButton->setHidden(!show);
}

void TApplicationTriggerEditor::EditTarget(ApplicationTargetApplicationType kind,
                                           const XApplicationIdentifier& application)
{
    EditTrigger(
        [&](TApplicationTrigger& trigger)
        {
            ApplicationTarget target = trigger.GetTarget();
            target.SetKind(kind);
            target.SetTargetApplication(application);
            trigger.SetTarget(target);
            if (i_applicationPopupMenuController)
            {
                if (kind == kApplicationTargetFront)
                    i_applicationPopupMenuController->selectFrontApplicationEntry();
                else
                    i_applicationPopupMenuController->setApplication(trigger.GetTargetApplication());
            }
            setFireTypeEnabledForApplicationTarget(kind);
            updateApplicationWarning(trigger);
        },
        WhenHidden::Write);
}

void TApplicationTriggerEditor::applicationPopupMenuSelectApplication(ApplicationPopupMenuController*,
                                                                      const XApplicationIdentifier& application)
{
    EditTarget(kApplicationTargetSpecific, application);
}

void TApplicationTriggerEditor::applicationPopupMenuSelectFrontApplicationEntry(ApplicationPopupMenuController*)
{
    EditTarget(kApplicationTargetFront, XApplicationIdentifier());
}

std::optional<QString> TApplicationTriggerEditor::applicationPopupMenuSelectFrontApplicationName(
    ApplicationPopupMenuController*)
{
    // The program's own title of the entry, the same in every language.
    return QStringLiteral("Any Application");
}

void TApplicationTriggerEditor::doApplicationFireTypeChanged(QObject*)
{
    EditTrigger(
        [this](TApplicationTrigger& trigger)
        {
            const std::optional<ApplicationTriggerFireType> fireType =
                FireTypeAtIndex(i_applicationFireType ? i_applicationFireType->indexOfSelectedItem() : -1);
            if (!fireType)
                return;
            trigger.SetFireType(*fireType);
            if (i_applicationRepeat)
            {
                if (Repeats(*fireType))
                    RyViewAnimation::setUnhiddenBySlidingView(
                        i_applicationRepeat,
                        i_applicationRepeatingTimeController ? i_applicationRepeatingTimeController->desiredFirstResponder()
                                                             : nullptr,
                        true);
                else
                    RyViewAnimation::setHiddenBySliding(true, i_applicationRepeat, true);
            }
            updateApplicationWarning(trigger);
        });
}

void TApplicationTriggerEditor::doApplicationRepeatingTimeChanged()
{
    if (!i_applicationRepeatingTimeController)
        return;
    EditTrigger(
        [this](TApplicationTrigger& trigger)
        {
            // std::round takes halves away from zero.
            trigger.SetRepeatTime(int32_t(std::round(i_applicationRepeatingTimeController->repeatTime())));
        },
        WhenHidden::Write);
}

QMessageBox* TApplicationTriggerEditor::NewWarningAlert(QWidget* parent)
{
    auto* alert = new QMessageBox(QMessageBox::Warning, QString(), qvr::localized(QStringLiteral("TriggerWarningTitle")),
                                  QMessageBox::NoButton, parent);
    alert->setObjectName(QStringLiteral("ApplicationTriggerWarning"));
    alert->setInformativeText(QString::fromUtf8(kWarningText));
    alert->addButton(qvr::localized(QStringLiteral("qvOKButton")), QMessageBox::AcceptRole);
    const QIcon icon = qvr::iconForRegistryEntry(QVIconRegistry::kAlertCaution);
    if (!icon.isNull())
        alert->setIconPixmap(icon.pixmap(64, 64));
    return alert;
}

void TApplicationTriggerEditor::doApplicationWarning(QObject*)
{
    QVWindow* window = i_view ? i_view->qvWindow() : nullptr;
    QMessageBox* alert = NewWarningAlert(window);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    mWarningAlert = alert;
    qvr::qvr_safeBeginSheetModalForWindow(alert, window, [](int) {});
}
