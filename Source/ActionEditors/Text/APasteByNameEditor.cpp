#include "ActionEditors/Text/APasteByNameEditor.h"

#include "ActionEditors/ActionEditorRegistry.h"
#include "ActionEditors/Text/TextPaneAction.h"
#include "Actions/Clipboard/APasteByName.h"
#include "EditorFields/ActionEnumMenuExtra.h"
#include "HIFramework/ContextualMenuImages.h"
#include "HIFramework/QVLayoutLoader.h"

namespace
{
constexpr ActionPaneField kPasteByNameFields[] = {
    {.outlet = "initialSearch", .key = "InitialSearch", .control = ActionPaneControl::Text},
};

QVMenuItem* PasteByNameToggle(QObject* target, const char* title, const QByteArray& action, bool on)
{
    // These two titles are shown as they stand.
    auto* item = new QVMenuItem(QString::fromLatin1(title), action, QString());
    item->setTarget(target);
    item->setState(on ? QVMenuItem::OnState : QVMenuItem::OffState);
    qvr::qvr_setContextualMenuImages(item);
    return item;
}
} // namespace

void APasteByNameEditor::Register()
{
    QVLayoutLoader::RegisterOwnerClass(staticMetaObject, [] { return new APasteByNameEditor; });
    ActionEditorRegistry::Register(QStringLiteral("APasteByNameEditor"),
                                   [] { return std::make_unique<APasteByNameEditor>(); });
}

APasteByNameEditor::APasteByNameEditor() : mFields(*this, kPasteByNameFields) {}

APasteByName* APasteByNameEditor::thisMacroAction() const
{
    return TextPaneAction<APasteByName>(*this, HActionType::PasteByName);
}

std::vector<QVMenuItem*> APasteByNameEditor::actionMenuExtraItemsJustGear(bool)
{
    const APasteByName* action = thisMacroAction();
    if (!action)
        return {};
    std::vector<QVMenuItem*> items;
    for (QVMenuItem* item : ByNameWidth::ActionMenuExtraItems(this, action->GetWindowWidth()))
        items.push_back(item);
    items.push_back(QVMenuItem::separatorItem());
    items.push_back(PasteByNameToggle(this, "Allow Multiple Selections", "doAllowMultipleChanged:",
                                      action->GetAllowMultiple()));
    items.push_back(PasteByNameToggle(this, "Sort Entries", "doSortChanged:", action->GetSort()));
    return items;
}

void APasteByNameEditor::doByNameWidth(QObject* sender)
{
    APasteByName* action = thisMacroAction();
    auto* item = qobject_cast<QVMenuItem*>(sender);
    if (!action || !item || !ByNameWidth::kTypes.Name(ByNameWidth::Type(item->tag())))
        return;
    action->SetWindowWidth(ByNameWidth::Type(item->tag()));
    madeChange();
}

void APasteByNameEditor::doAllowMultipleChanged(QObject*)
{
    if (APasteByName* action = thisMacroAction())
    {
        action->SetAllowMultiple(!action->GetAllowMultiple());
        madeChange();
    }
}

void APasteByNameEditor::doSortChanged(QObject*)
{
    if (APasteByName* action = thisMacroAction())
    {
        action->SetSort(!action->GetSort());
        madeChange();
    }
}
