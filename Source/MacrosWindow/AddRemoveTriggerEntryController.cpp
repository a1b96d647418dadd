#include "MacrosWindow/AddRemoveTriggerEntryController.h"

#include <cmath>

#include "Descriptions/ActionColor.h"
#include "HIFramework/FlippedView.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/RyViewAnimation.h"
#include "Macros/MMacro.h"
#include "Triggers/TBaseTrigger.h"
#include "Triggers/TTriggerFactory.h"
#include "TriggerEditors/TriggerEditorRegistry.h"
#include "Utility/Text/StringSearcher.h"
#include "XCAF/XErrorHandler.h"

namespace
{
double gTriggerRowBaseHeight = -1;
} // namespace

AddRemoveTriggerEntryController::AddRemoveTriggerEntryController(AddRemoveEntryProtocol* controller)
    : AddRemoveEntryController(controller)
{
}

AddRemoveTriggerEntryController::~AddRemoveTriggerEntryController()
{
    // The pane's view lives in the row's view, which the base class deletes.
    if (i_triggerEditor && i_triggerEditor->view())
        i_triggerEditor->view()->removeFromSuperview();
    i_triggerEditor.reset();
}

void AddRemoveTriggerEntryController::InstallClasses()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QVLayoutLoader::RegisterOwnerClass(AddRemoveTriggerEntryController::staticMetaObject,
                                       [] { return new AddRemoveTriggerEntryController; });
}

double AddRemoveTriggerEntryController::BaseHeight()
{
    return gTriggerRowBaseHeight;
}

const TBaseTrigger* AddRemoveTriggerEntryController::trigger() const
{
    return i_triggerEditor ? i_triggerEditor->trigger() : nullptr;
}

QObject* AddRemoveTriggerEntryController::setTrigger(const TBaseTrigger& given)
{
    QVAssertText(&given != trigger(), "t != [self trigger]");
    QVView* row = view();
    if (gTriggerRowBaseHeight < 0 && row)
        gTriggerRowBaseHeight = row->frame().height();
    const QString description = TTriggerFactory::GetTriggerTypeDescription(given.GetTriggerType());
    QObject* responder = nullptr;
    if (i_triggerEditor && i_triggerEditor->trigger() &&
        i_triggerEditor->trigger()->GetTriggerType() == given.GetTriggerType())
    {
        if (i_triggerDescrition)
        {
            i_triggerDescrition->setHidden(false);
            i_triggerDescrition->setStringValue(description);
        }
        responder = i_triggerEditor->setTrigger(given);
    }
    else
    {
        RyViewAnimation::Animations animations;
        std::unique_ptr<TriggerEditorProtocol> old = std::move(i_triggerEditor);
        if (old)
        {
            old->entryWasRemoved();
            if (auto* oldView = old->view())
                RyViewAnimation::addAnimationsForSettingHidden(true, oldView, animations);
        }
        i_triggerEditor =
            TriggerEditorRegistry::Create(TriggerEditorRegistry::PaneClassNameFor(given.GetTriggerType()));
        i_triggerEditor->SetupWithController(this);
        QVView* pane = i_triggerEditor->view();
        if (!pane)
            QVAssertFailed("view");
        const double paneHeight = pane ? pane->frame().height() : 0;
        if (pane && row)
            pane->setFrame(QRectF(0, gTriggerRowBaseHeight, row->frame().width(), paneHeight));
        responder = i_triggerEditor->setTrigger(given);
        if (pane)
        {
            if (old)
                pane->setHidden(true);
            if (row)
                row->addSubview(pane);
        }
        if (i_triggerDescrition)
        {
            i_triggerDescrition->setHidden(false);
            i_triggerDescrition->setStringValue(description);
        }
        if (pane)
            RyViewAnimation::addAnimationsForSettingHidden(false, pane, animations);
        if (row)
            RyViewAnimation::addAnimationsForSlidingToHeight(int(std::trunc(paneHeight + gTriggerRowBaseHeight + 3)),
                                                             row, animations);
        RyViewAnimation::processQVAnimations(animations, true);
        if (old && old->view())
            old->view()->removeFromSuperview();
    }
    setCanRemove(true);
    setHasInfo(true);
    return responder;
}

void AddRemoveTriggerEntryController::setHasInfo(bool hasInfo)
{
    AddRemoveEntryController::setHasInfo(hasInfo);
    if (!hasInfo && i_triggerEditor)
    {
        if (QVView* pane = i_triggerEditor->view())
        {
            pane->setHidden(true);
            i_triggerEditor->entryWasRemoved();
            pane->removeFromSuperview();
        }
        else
            i_triggerEditor->entryWasRemoved();
        i_triggerEditor.reset();
    }
    if (i_triggerDescrition)
        i_triggerDescrition->setHidden(!hasInfo);
}

void AddRemoveTriggerEntryController::updateIsMatched(const StringSearcher& searcher)
{
    const TBaseTrigger* shown = trigger();
    setMatched(shown && !searcher.Useless() && shown->MatchesTextSearch(searcher));
}

void AddRemoveTriggerEntryController::setMatched(bool matched)
{
    if (matched == i_isMatched)
        return;
    i_isMatched = matched;
    auto* row = qobject_cast<FlippedView*>(view());
    if (!row)
        return;
    if (matched)
    {
        row->setColor(QVColor(ActionColor::ForSearchFill(ActionColor::kPlain, ActionColor::kNormal).color()));
        row->setFillInsetRight(15);
    }
    else
        row->setColor(std::nullopt);
    row->update();
}

void AddRemoveTriggerEntryController::triggerEditorSave(TriggerEditorProtocol*)
{
    if (controller())
        controller()->addRemoveEntryReplaceWith(this, {this});
}

MMacro* AddRemoveTriggerEntryController::triggerEditorMacro(TriggerEditorProtocol*)
{
    auto* owner = dynamic_cast<AddRemoveTriggerControllerProtocol*>(controller());
    return owner ? owner->addRemoveTriggerEntryGetOwningMacro() : nullptr;
}

MMacroGroup* AddRemoveTriggerEntryController::triggerEditorMacroGroup(TriggerEditorProtocol* pane)
{
    MMacro* macro = triggerEditorMacro(pane);
    if (!macro)
    {
        QVAssertFailed("m");
        return nullptr;
    }
    return macro->GetOwningGroup();
}

