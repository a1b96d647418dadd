#include "TriggerEditors/TIdleTriggerEditor.h"

#include "HIFramework/QVControlExtensions.h"
#include "HIFramework/QVLayoutLoader.h"
#include "TriggerEditors/PaneWidgets.h"
#include "XCAF/XErrorHandler.h"

std::unique_ptr<TIdleTriggerEditor> TIdleTriggerEditor::New()
{
    auto pane = std::make_unique<TIdleTriggerEditor>();
    if (!LoadLayout(QStringLiteral("TIdleTrigger"), pane.get()))
        return nullptr;
    TIdleTriggerEditor* p = pane.get();
    p->i_idleController = std::make_unique<NumberStepperController>(p->i_idleText, p->i_idleStepper);
    PaneWidgets::HearChanges(p, p->i_idleController.get(), NumberStepperController::kChangedNotification,
                             [p] { p->doIdleChanged(nullptr); });
    return pane;
}

void TIdleTriggerEditor::InstallClasses()
{
    QVLayoutLoader::RegisterOwnerClass(TIdleTriggerEditor::staticMetaObject, [] { return new TIdleTriggerEditor; });
}

QObject* TIdleTriggerEditor::setFieldsForIdle()
{
    if (!i_trigger)
    {
        QVAssertFailed("thisTrigger");
        return nullptr;
    }
    if (i_idleAndAfter)
        qvr::setIntegerWithBooleanValue(i_idleAndAfter, i_trigger->GetAndAfter());
    if (!i_idleController)
        return nullptr;
    i_idleController->setNumberValue(i_trigger->GetIdle());
    return i_idleController->desiredFirstResponder();
}

void TIdleTriggerEditor::doIdleChanged(QObject*)
{
    if (!i_idleController || !i_idleAndAfter)
        return;
    EditTrigger(
        [this](TIdleTrigger& trigger)
        {
            trigger.SetIdle(uint32_t(std::max<int64_t>(i_idleController->numberValue(), 0)));
            trigger.SetAndAfter(qvr::qvr_booleanControlValue(i_idleAndAfter));
        });
}
