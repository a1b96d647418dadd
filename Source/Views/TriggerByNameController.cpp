#include "Views/TriggerByNameController.h"

#include <algorithm>
#include <cmath>

#include "MFramework/MacroDeactivator.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroSerializedObject.h"
#include "Platform/Clock.h"
#include "Utility/Prompts/UsageSortOrder.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Views/MacroObjectByNameEntry.h"

// Shared with the action's handle and, weakly, with the macro deactivator.
struct TriggerByNameController::Outcome final : MacroDeactivatorProtocol
{
    QPointer<TriggerByNameController> controller;
    bool closed = false;
    void handleMacroDeactivator() override
    {
        if (TriggerByNameController* window = controller)
            window->Abandon();
    }
};

namespace
{
class TriggerByNameHandle final : public HEngineWindowController
{
public:
    explicit TriggerByNameHandle(std::shared_ptr<TriggerByNameController::Outcome> outcome)
        : mOutcome(std::move(outcome))
    {
    }
    bool IsComplete() override { return mOutcome->closed; }
    void ActionDestroyed() override
    {
        if (TriggerByNameController* controller = mOutcome->controller)
            controller->ActionDestroyed();
    }

private:
    std::shared_ptr<TriggerByNameController::Outcome> mOutcome;
};

// After the close the previous front window comes back before the macro starts.
constexpr double kTriggerRunDelay = 0.1;
// Past the execution that opened the window.
constexpr double kTriggerListenDelay = 0.1;
constexpr size_t kTriggerShowAllBelow = 20;
} // namespace

TriggerByNameController::TriggerByNameController() : mOutcome(std::make_shared<Outcome>())
{
    mOutcome->controller = this;
}

TriggerByNameController*
TriggerByNameController::newTriggerByNameControllerMacros(const MacrosAllowed& macros,
                                                          const QString& initialSearch)
{
    auto* controller = new TriggerByNameController;
    controller->mMacros = macros;
    if (!controller->SetupWithName(QStringLiteral("Trigger Macro By Name"), initialSearch))
    {
        delete controller;
        return nullptr;
    }
    QPointer<TriggerByNameController> weak(controller);
    controller->mPendingListen = Platform::Clock::Get().After(kTriggerListenDelay,
                                                              [weak]
                                                              {
                                                                  if (weak)
                                                                  {
                                                                      weak->mPendingListen = 0;
                                                                      weak->listenForDeactivation();
                                                                  }
                                                              });
    return controller;
}

void TriggerByNameController::listenForDeactivation()
{
    if (mOutcome->closed || mListening)
        return;
    mListening = true;
    MacroDeactivator::Listen(std::static_pointer_cast<MacroDeactivatorProtocol>(mOutcome));
}

void TriggerByNameController::stopListeningForDeactivation()
{
    if (mPendingListen)
        Platform::Clock::Get().Cancel(std::exchange(mPendingListen, 0));
    if (mListening)
    {
        mListening = false;
        MacroDeactivator::Unlisten(mOutcome.get());
    }
}

std::unique_ptr<HEngineWindowController> TriggerByNameController::NewHandle()
{
    return std::make_unique<TriggerByNameHandle>(mOutcome);
}

bool TriggerByNameController::IsComplete() const
{
    return mOutcome->closed;
}

QString TriggerByNameController::searchStringValueComponent(const QString& search)
{
    const qsizetype at = search.indexOf(QStringLiteral("//"));
    if (at < 0)
        return search;
    return qvr::qvr_stringByTrimmingWhitespace(search.mid(at + 2));
}

QString TriggerByNameController::searchStringSearchComponent(const QString& search)
{
    const qsizetype at = search.indexOf(QStringLiteral("//"));
    return at < 0 ? search : search.left(at);
}

AddSimpleByNameEntries TriggerByNameController::getAllEntries()
{
    AddSimpleByNameEntries entries;
    for (const MMacro* macro : mMacros.GetMatchingMacros(kMacrosAllowedDefaultAll))
        if (macro)
            entries.push_back(std::make_shared<MacroObjectByNameEntry>(*macro));
    std::stable_sort(entries.begin(), entries.end(),
                     [](const AddSimpleByNameEntry& a, const AddSimpleByNameEntry& b)
                     { return QVLocalizedStandardCompare(a->byNameText(), b->byNameText()) < 0; });
    return entries;
}

QStringList TriggerByNameController::getOrderedMapping(const QString& search)
{
    return UsageSortOrder::GetOrderedTriggerMacroByNameMapping(search);
}

void TriggerByNameController::addOrderedMapping(const QString& search, const QString& displayText)
{
    UsageSortOrder::AddTriggerMacroByNameMapping(search, displayText);
}

std::optional<QString> TriggerByNameController::emptyLabelStringValue()
{
    return QStringLiteral("Trigger Macro by Name");
}

bool TriggerByNameController::showAllForUselessSearch()
{
    return allEntries().size() < kTriggerShowAllBelow;
}

void TriggerByNameController::setExtraDisplay(const AddSimpleByNameEntry& entry)
{
    hideTitleDisplayAndInfo();
    hideHelp();
    if (!mInspector)
        mInspector = MacroInspectorViewController::CreateCentredIn(detailView());
    const auto* macro = dynamic_cast<const MacroObjectByNameEntry*>(entry.get());
    if (mInspector)
        mInspector->setMacroEntry(macro ? macro->macroObject() : nullptr);
}

void TriggerByNameController::commitWithEntry(const AddSimpleByNameEntry& entry, bool edit)
{
    const auto* macro = dynamic_cast<const MacroObjectByNameEntry*>(entry.get());
    if (!macro)
        return;
    mTriggerEdit = edit;
    mTriggerValue = searchStringValueComponent(searchValue());
    mTriggerMacro = macro->uid();
}

void TriggerByNameController::windowWillClose()
{
    mOutcome->closed = true;
    stopListeningForDeactivation();
    if (!mTriggerMacro.isEmpty() && MMacroSerializedObject::FindMacroByUID(mTriggerMacro))
    {
        const QString uid = mTriggerMacro;
        const QString value = mTriggerValue;
        const bool edit = mTriggerEdit;
        mTriggerMacro.clear();
        Platform::Clock::Get().After(
            kTriggerRunDelay,
            [uid, value, edit]
            {
                MMacro* macro = MMacroSerializedObject::FindMacroByUID(uid);
                if (!macro)
                    return;
                if (edit)
                    macro->Edit(0);
                else
                    macro->DoActionList(kDisplayInList, qvr::localized(QStringLiteral("hkTriggerByName")),
                                        qvr::localized(QStringLiteral("TriggerByNameAction")), value);
            });
    }
    AddSimpleByName::windowWillClose();
}
