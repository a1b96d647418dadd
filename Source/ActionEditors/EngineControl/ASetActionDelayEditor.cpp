#include "ActionEditors/EngineControl/ASetActionDelayEditor.h"

#include <algorithm>

#include "ActionEditors/ActionEditorRegistry.h"
#include "Actions/EngineControl/ASetActionDelay.h"
#include "Actions/Executor/HDelayPreference.h"
#include "EditorFields/Numbers/NumberExpressionStepperController.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVViewExtensions.h"
#include "HIFramework/RyViewAnimation.h"
#include "Utility/Tokens/Calculate.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

#include <QLineEdit>

namespace
{
constexpr const char* kPreferenceKey = "Preference";

void RefreshDelayResult(ActionEditorPane& pane)
{
    static_cast<ASetActionDelayEditor&>(pane).updateResult();
}

void ResetChosen(ActionEditorPane& pane)
{
    auto& editor = static_cast<ASetActionDelayEditor&>(pane);
    editor.updateValueContainer(true);
    editor.updateResult();
}

// The value is a calculation: the field colours it from where it fails.
constexpr ActionPaneField kSetActionDelayFields[] = {
    {.outlet = "value", .key = "Value", .control = ActionPaneControl::Number, .afterEdit = &RefreshDelayResult},
    {.outlet = "reset", .key = "Reset", .control = ActionPaneControl::PopUpByTag, .afterEdit = &ResetChosen},
    {.outlet = "permanently", .key = "Permanent", .control = ActionPaneControl::PopUpByTag,
     .afterEdit = &RefreshDelayResult},
};
} // namespace

void ASetActionDelayEditor::Register()
{
    QVLayoutLoader::RegisterOwnerClass(staticMetaObject, [] { return new ASetActionDelayEditor; });
    ActionEditorRegistry::Register(QStringLiteral("ASetActionDelayEditor"),
                                   [] { return std::make_unique<ASetActionDelayEditor>(); });
}

ASetActionDelayEditor::ASetActionDelayEditor() : mFields(*this, kSetActionDelayFields) {}

ASetActionDelayEditor::~ASetActionDelayEditor()
{
    if (mDisplay)
        mDisplay->setDelegate(nullptr);
}

ASetActionDelay* ASetActionDelayEditor::thisMacroAction() const
{
    HBaseAction* action = macroAction();
    if (action && action->GetActionType() != HActionType::SetActionDelay)
    {
        QVAssertFailed("thisMacroAction");
        return nullptr;
    }
    return static_cast<ASetActionDelay*>(action);
}

const std::vector<std::pair<int32_t, QString>>& ASetActionDelayEditor::KindsByDisplayName()
{
    static const std::vector<std::pair<int32_t, QString>> kinds = [] {
        std::vector<std::pair<int32_t, QString>> list;
        for (int32_t kind = HDelayPreference::Clipboard; kind <= HDelayPreference::LargeTextDisplay; ++kind)
            list.emplace_back(kind, HDelayPreference::Name(kind));
        std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
            return a.second.compare(b.second, Qt::CaseInsensitive) < 0;
        });
        return list;
    }();
    return kinds;
}

void ASetActionDelayEditor::fillMenu()
{
    if (!i_preference || i_preference->itemTitles().size() != 1)
        return;
    QStringList titles;
    QVariantList tags;
    for (const auto& [kind, name] : KindsByDisplayName())
    {
        titles << name;
        tags << qint64(kind);
    }
    // The layout's one item only holds the place.
    i_preference->setItemTitles(titles);
    i_preference->setItemTags(tags);
}

void ASetActionDelayEditor::initializeDetailView()
{
    ASetActionDelay* action = thisMacroAction();
    if (!action)
        return;
    fillMenu();
    if (i_preference)
    {
        i_preference->setTarget(this);
        i_preference->setAction(QByteArrayLiteral("doPreferenceChanged:"));
        i_preference->selectItemWithTag(action->GetDelay());
        i_preference->resizePopUpButtonHorizontallyToFit();
    }
    mFields.initialize();
    i_values.insert(action->GetDelay(), action->GetValue());
    updateValueContainer(false);
    if (i_variableTransformationDisplayView)
    {
        mDisplay = std::make_unique<VariableTransformationDisplay>(i_variableTransformationDisplayView);
        mDisplay->setDelegate(this);
    }
    updateResult();
}

void ASetActionDelayEditor::updateValueContainer(bool animate)
{
    const ASetActionDelay* action = thisMacroAction();
    if (action && i_valueContainer)
        RyViewAnimation::setHiddenBySliding(action->GetReset(), i_valueContainer, animate);
}

void ASetActionDelayEditor::updateResult()
{
    if (mDisplay)
        mDisplay->updateVariableTransformationDisplay();
}

void ASetActionDelayEditor::doPreferenceChanged(QObject*)
{
    if (!mFields.mayEdit() || !i_preference)
        return;
    ASetActionDelay* action = thisMacroAction();
    if (!action)
        return;
    const qint64 tag = i_preference->selectedTag();
    if (tag < 0 || !kHDelayPreferences.Name(HDelayPreference::Delay(tag)))
        return;
    const auto kind = std::optional<HDelayPreference::Delay>(HDelayPreference::Delay(tag));
    i_values.insert(action->GetDelay(), action->GetValue());
    action->SetPlistFieldValue(QString::fromLatin1(kPreferenceKey), kHDelayPreferences.StoredName(*kind));
    i_preference->resizePopUpButtonHorizontallyToFit();
    QString value = i_values.value(*kind);
    if (!i_values.contains(*kind))
    {
        value = Calculate::DoubleValue(HDelayPreference::GetDefault(*kind));
        i_values.insert(*kind, value);
    }
    if (value != action->GetValue())
    {
        action->SetValue(value);
        if (NumberExpressionStepperController* number = mFields.number("value"))
            number->setNumberValue(value);
        if (i_value)
            i_value->lineEdit()->selectAll();
    }
    madeChange();
    updateResult();
}

const VariableTransformationAction* ASetActionDelayEditor::variableTransformationDisplayAction(
    VariableTransformationDisplay*)
{
    if (qvr::isHiddenOrHasHiddenAncestorOrIsNotInWindow(actionDetailView()))
        return nullptr;
    return thisMacroAction();
}

ActionListUpdatees ASetActionDelayEditor::actionListUpdateesOfPane()
{
    ActionListUpdatees updatees;
    QPointer<ASetActionDelayEditor> self(this);
    updatees.push_back([self] {
        if (self)
            self->updateResult();
    });
    return updatees;
}

void ASetActionDelayEditor::viewListItemWillBeRemovedFromViewList()
{
    if (mDisplay)
        mDisplay->setDelegate(nullptr);
}
