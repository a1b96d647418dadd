#include "ActionEditors/Files/AOpen1FileEditor.h"

#include <sys/stat.h>

#include <QFile>

#include "ActionEditors/ActionEditorRegistry.h"
#include "ActionEditors/Files/FilePaneSupport.h"
#include "Actions/Files/AOpen1File.h"
#include "EditorFields/Files/FileReferenceFieldController.h"
#include "HIFramework/QVLayoutLoader.h"
#include "Utility/Files/FileReference.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kDefaultApplicationTitle = QStringLiteral("Default Application");

QVariant GetOpen1FilePath(const HBaseAction& action)
{
    return static_cast<const AOpen1File&>(action).GetPath();
}

void SetOpen1FilePath(HBaseAction& action, const QVariant& value)
{
    static_cast<AOpen1File&>(action).SetPath(PlistString(value).value_or(QString()));
}

void Open1FilePathStored(ActionEditorPane& pane)
{
    static_cast<AOpen1FileEditor&>(pane).updateWarning();
}

constexpr ActionPaneField kOpen1FileFields[] = {
    {.outlet = "file", .key = "Path", .control = ActionPaneControl::FilePath, .button = "fileButton",
     .afterEdit = &Open1FilePathStored, .get = &GetOpen1FilePath, .set = &SetOpen1FilePath},
};
} // namespace

void AOpen1FileEditor::Register()
{
    FilePaneSupport::RegisterPane<AOpen1FileEditor>();
}

std::optional<QString> AOpen1FileEditor::WarningFor(const QString& path, bool defaultApplication)
{
    if (!defaultApplication)
        return std::nullopt;
    const std::optional<QString> actual = FileReference::PathToActualPath(path);
    if (!actual || actual->isEmpty())
        return std::nullopt;
    bool program = actual->endsWith(QLatin1String(".desktop")) || actual->endsWith(QLatin1String(".app"));
    if (!program)
    {
        struct stat info{};
        program = ::stat(QFile::encodeName(*actual).constData(), &info) == 0 && S_ISREG(info.st_mode) &&
                  (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
    }
    if (!program)
        return std::nullopt;
    return QStringLiteral("Generally it is better to use an Activate Application action to launch or activate an "
                          "application.  If you must use this action, do not open it with the Default Application "
                          "since that could be anything, instead open it with the Finder or another specific "
                          "application.");
}

AOpen1FileEditor::AOpen1FileEditor() : mFields(*this, kOpen1FileFields) {}

AOpen1FileEditor::~AOpen1FileEditor()
{
    if (mApplication)
        mApplication->setController(nullptr);
}

AOpen1File* AOpen1FileEditor::thisMacroAction() const
{
    return FilePaneSupport::PaneAction<AOpen1File>(*this, HActionType::Open1File);
}

void AOpen1FileEditor::initializeDetailView()
{
    const AOpen1File* action = thisMacroAction();
    if (!action)
        return;
    mFields.initialize();
    if (i_applicationPopupMenu)
    {
        mApplication = std::make_unique<ApplicationPopupMenuController>(i_applicationPopupMenu, this);
        if (action->IsDefaultApplication())
            mApplication->selectFrontApplicationEntry();
        else
            mApplication->setApplication(action->GetApplication());
    }
}

void AOpen1FileEditor::updateWarning()
{
    const AOpen1File* action = thisMacroAction();
    if (!action || !owner())
        return;
    owner()->setWarning(WarningFor(action->GetPath(), action->IsDefaultApplication()));
}

void AOpen1FileEditor::applicationPopupMenuSelectApplication(ApplicationPopupMenuController*,
                                                             const XApplicationIdentifier& application)
{
    AOpen1File* action = thisMacroAction();
    if (!action || !mFields.mayEdit())
        return;
    action->SetApplication(application);
    action->SetIsDefaultApplication(false);
    if (mApplication)
        mApplication->setApplication(application);
    updateWarning();
    madeChange();
}

void AOpen1FileEditor::applicationPopupMenuSelectFrontApplicationEntry(ApplicationPopupMenuController*)
{
    AOpen1File* action = thisMacroAction();
    if (!action || !mFields.mayEdit())
        return;
    action->SetIsDefaultApplication(true);
    if (mApplication)
        mApplication->selectFrontApplicationEntry();
    updateWarning();
    madeChange();
}

std::optional<QString> AOpen1FileEditor::applicationPopupMenuSelectFrontApplicationName(ApplicationPopupMenuController*)
{
    return kDefaultApplicationTitle;
}

QObject* AOpen1FileEditor::detailDisclosedFirstResponder()
{
    FileReferenceFieldController* file = mFields.filePath("file");
    return file ? file->desiredFirstResponder() : nullptr;
}
