#include "EditorFields/QVVariablesEditor.h"

#include "Actions/Variables/ASetVariableToText.h"
#include "Defines/QVVariables.h"
#include "EditorFields/MenuSearchFieldController.h"
#include "HIFramework/QVControlExtensions.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVViewExtensions.h"
#include "Utility/Colors/NamedColors.h"
#include "Utility/Tokens/TokenText.h"

namespace
{
// Menus of this many variables or more get a search field.
constexpr qsizetype kSearchFieldFrom = 21;

void SetFieldColor(QVTextField* field, const QVColor& color)
{
    field->setTextColor(color.Resolve());
}
} // namespace

namespace QVVariablesEditor
{

void FillInsertVariablesMenu(QVMenu* menu, QObject* target, const QByteArray& action)
{
    const QStringList names = QVVariables::List(QVVariables::kNullInstance, QVVariables::IncludeLocalVariables::Yes);
    if (names.size() >= kSearchFieldFrom)
        MenuSearchFieldController::attachToMenu(menu, int32_t(menu->actions().size()));
    QList<QAction*> items;
    items.reserve(names.size());
    for (const QString& name : names)
    {
        auto* item = new QVMenuItem(name, action, QString(), menu);
        item->setTarget(target);
        item->setEnabled(true);
        items << item;
    }
    menu->addActions(items);
}

std::optional<QString> SetVariableFieldColor(QVTextField* field, ColorAllowIndex allowIndex,
                                             ColorAllowTextTokens allowTextTokens, ColorSetLastSelected setLastSelected,
                                             ColorAllowEmpty allowEmpty)
{
    const QString text = field->stringValue();
    const std::optional<QString> accepted = QVVariables::ValidVariable(text);
    if (text.trimmed().isEmpty())
    {
        SetFieldColor(field, NamedColors::textNormal());
        return allowEmpty == kColorAllowEmpty ? std::optional<QString>(QString()) : std::nullopt;
    }
    if (accepted)
    {
        SetFieldColor(field, NamedColors::textNormal());
        if (setLastSelected == kColorSetLastSelected)
            QVVariables::SetLastSelected(*accepted);
        return accepted;
    }
    if (allowIndex == kColorAllowIndex && (text.contains(u'%') || text.contains(u'[')))
    {
        if (ASetVariableToText::IsValidVariable(text))
        {
            SetFieldColor(field, NamedColors::textNormal());
            return text;
        }
        if (ASetVariableToText::PossiblyValidVariable(text))
        {
            SetFieldColor(field, NamedColors::textWarning());
            return text;
        }
        SetFieldColor(field, NamedColors::textError());
        return std::nullopt;
    }
    if (allowTextTokens == kColorAllowTextTokens && text.contains(u'%'))
    {
        const QString expanded = TokenText::GetResult(text, {.conceal = kYes});
        SetFieldColor(field, QVVariables::ValidVariable(expanded) ? NamedColors::textNormal() : NamedColors::textWarning());
        return text;
    }
    SetFieldColor(field, NamedColors::textError());
    return std::nullopt;
}

} // namespace QVVariablesEditor

VariablePopupMenuController::VariablePopupMenuController(QVPopUpButton* button, QVTextField* text,
                                                         VariablePopupMenuProtocol* delegate, QObject* parent)
    : QObject(parent), mDelegate(delegate), mText(text), mButton(button)
{
    if (mButton)
        mButton->menu()->setDelegate(this);
}

VariablePopupMenuController::~VariablePopupMenuController()
{
    if (mButton && mButton->menu()->delegate() == this)
        mButton->menu()->setDelegate(nullptr);
}

void VariablePopupMenuController::menuNeedsUpdate(QVMenu* menu)
{
    qvr::qvr_removeAllItemsExceptFirst(menu);
    QVVariablesEditor::FillInsertVariablesMenu(menu, this, "doInsertVariable:");
}

void VariablePopupMenuController::doInsertVariable(QObject* sender)
{
    auto* item = qobject_cast<QVMenuItem*>(sender);
    if (!item || !mText)
        return;
    const QString name = item->title();
    QVVariables::SetLastSelected(name);
    qvr::insertTextFromMenu(mText, name, !mInsert, false);
    if (mButton)
        mButton->selectItemAtIndex(0);
    if (mDelegate)
        mDelegate->variablePopupMenuDidSetVariable(this);
}
