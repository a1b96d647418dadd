#include "EditorFields/EditorFieldClasses.h"

#include "EditorFields/ActionOnChangeSecureTextField.h"
#include "EditorFields/ActionOnChangeTextField.h"
#include "EditorFields/ActionOnChangeTextView.h"
#include "EditorFields/Files/FileReferenceButton.h"
#include "EditorFields/HeightResizingTextField.h"
#include "EditorFields/Icons/IconChooserImageView.h"
#include "EditorFields/Icons/ImageViewWithQuickLook.h"
#include "EditorFields/InlinePopUpButton.h"
#include "EditorFields/Recording/GestureView.h"
#include "EditorFields/Recording/HIDView.h"
#include "EditorFields/Recording/HotKeyView.h"
#include "EditorFields/SampleTextView.h"
#include "EditorFields/Scripts/ScriptResultController.h"
#include "EditorFields/Scripts/ScriptSourceController.h"
#include "EditorFields/SearchFieldWithCompletions.h"
#include "HIFramework/QVLayoutLoader.h"

namespace EditorFields
{
void InstallClasses()
{
    QVLayoutLoader::RegisterClass<ActionOnChangeTextField>();
    QVLayoutLoader::RegisterClass<ActionOnChangeSecureTextField>();
    QVLayoutLoader::RegisterClass<HeightResizingTextField>();
    QVLayoutLoader::RegisterClass<ActionOnChangeTextView>();
    QVLayoutLoader::RegisterClass<SampleTextView>();
    QVLayoutLoader::RegisterClass<SearchFieldWithCompletions>();
    QVLayoutLoader::RegisterClass<HotKeyView>();
    QVLayoutLoader::RegisterClass<GestureView>();
    QVLayoutLoader::RegisterClass<HIDView>();
    QVLayoutLoader::RegisterClass<InlinePopUpButton>();
    QVLayoutLoader::RegisterClass<FileReferenceButton>();
    QVLayoutLoader::RegisterClass<IconChooserImageView>();
    QVLayoutLoader::RegisterClass<ImageViewWithQuickLook>();
    QVLayoutLoader::RegisterOwnerClass(ScriptSourceController::staticMetaObject, [] { return new ScriptSourceController; });
    QVLayoutLoader::RegisterOwnerClass(ScriptResultController::staticMetaObject, [] { return new ScriptResultController; });
}
} // namespace EditorFields
