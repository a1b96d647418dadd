#include "ActionEditors/Text/AApplyTextFactoryEditor.h"

#include "ActionEditors/ActionEditorRegistry.h"
#include "ActionEditors/Text/TextPaneAction.h"
#include "Actions/Text/AApplyTextFactory.h"
#include "Defines/QVFileTypes.h"
#include "EditorFields/Files/FileReferenceButtonController.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVViewExtensions.h"

void AApplyTextFactoryEditor::Register()
{
    QVLayoutLoader::RegisterOwnerClass(staticMetaObject, [] { return new AApplyTextFactoryEditor; });
    ActionEditorRegistry::Register(QStringLiteral("AApplyTextFactoryEditor"),
                                   [] { return std::make_unique<AApplyTextFactoryEditor>(); });
}

AApplyTextFactoryEditor::AApplyTextFactoryEditor() = default;

AApplyTextFactoryEditor::~AApplyTextFactoryEditor()
{
    if (i_fileButtonController)
        i_fileButtonController->setDelegate(nullptr);
    if (i_destinationNamedClipboard)
        i_destinationNamedClipboard->setController(nullptr);
}

AApplyTextFactory* AApplyTextFactoryEditor::thisMacroAction() const
{
    return TextPaneAction<AApplyTextFactory>(*this, HActionType::ApplyTextFactory);
}

void AApplyTextFactoryEditor::initializeDetailView()
{
    const AApplyTextFactory* action = thisMacroAction();
    if (!action)
        return;
    if (i_path && i_fileButton)
    {
        i_fileButtonController = std::make_unique<FileReferenceButtonController>(this, i_path, i_fileButton);
        i_fileButtonController->setPath(action->GetFactory());
    }
    if (i_clipboard)
    {
        i_destinationNamedClipboard = std::make_unique<NamedClipboardPopupMenuController>(i_clipboard, this);
        i_destinationNamedClipboard->setNamedClipboardUID(action->GetTarget().GetGenericNamedClipboardUID());
    }
}

QObject* AApplyTextFactoryEditor::detailDisclosedFirstResponder()
{
    return i_fileButtonController ? i_fileButtonController->desiredFirstResponder() : nullptr;
}

bool AApplyTextFactoryEditor::mayEdit() const
{
    return !qvr::isHiddenOrHasHiddenAncestorOrIsNotInWindow(actionDetailView()) && owner() &&
           !owner()->reloadInProgress() && thisMacroAction();
}

void AApplyTextFactoryEditor::fileReferenceButtonSetPath(FileReferenceButtonController*, const QString& path)
{
    if (!mayEdit())
        return;
    thisMacroAction()->SetFactory(path);
    madeChange();
}

bool AApplyTextFactoryEditor::fileReferenceButtonShouldShowFilename(FileReferenceButtonController*,
                                                                    const QString& path)
{
    return QVFileTypes::ShouldShowTextFactoryFilename(path);
}

bool AApplyTextFactoryEditor::namedClipboardPopupMenuDisplay(NamedClipboardPopupMenuController*, int32_t display)
{
    return display != kDisplayScreen;
}

void AApplyTextFactoryEditor::namedClipboardPopupMenuSelectNamedClipboard(NamedClipboardPopupMenuController*,
                                                                          const QString& uid)
{
    if (!mayEdit())
        return;
    AApplyTextFactory* action = thisMacroAction();
    ClipboardTarget target = action->GetTarget();
    target.SetGenericNamedClipboardUID(uid);
    action->SetTarget(target);
    madeChange();
}

void AApplyTextFactoryEditor::namedClipboardsChanged()
{
    if (i_destinationNamedClipboard)
        i_destinationNamedClipboard->updateTitle();
}
