#include "Actions/Prompts/APromptForFile.h"

#include <QDir>

#include "Defines/QVVariables.h"
#include "Utility/Files/FileReference.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kPromptForFileTypeKey = QStringLiteral("FileType");
const QString kPromptForFileVariableKey = QStringLiteral("Variable");
const QString kPromptForFileParameterKey = QStringLiteral("Parameter");
const QString kPromptForFileTitleKey = QStringLiteral("WindowTitle");
const QString kPromptForFileLocationKey = QStringLiteral("Location");
} // namespace

QV_DEFINE_ACTION_MAKER(APromptForFile)
{
    Q_UNUSED(kind);
    return std::make_unique<APromptForFile>();
}

const PlistFields<APromptForFile>& APromptForFile::Fields()
{
    static const PlistFields<APromptForFile> fields{
        PlistKey<&APromptForFile::mFileType>(kPromptForFileTypeKey, kPromptForFileTypes, PlistWrite::Always),
        PlistKey<&APromptForFile::mParameter>(kPromptForFileParameterKey, QStringLiteral(""), PlistWrite::Always),
        PlistKey<&APromptForFile::mWindowTitle>(kPromptForFileTitleKey, QStringLiteral(""), PlistWrite::IfNotEmpty),
        PlistKey<&APromptForFile::mLocation>(kPromptForFileLocationKey, QStringLiteral(""), PlistWrite::IfNotEmpty),
    };
    return fields;
}

void APromptForFile::LoadOtherKeys(const QVariantMap& dictionary)
{
    mVariable.LoadFromDictionary(dictionary, kPromptForFileVariableKey, QStringLiteral("VarName"));
}

void APromptForFile::SaveOtherKeys(QVariantMap& dictionary) const
{
    mVariable.SaveToDictionary(dictionary, kPromptForFileVariableKey);
}

QString APromptForFile::GetVariable() const
{
    return TokenText::GetResult(mVariable.GetName());
}

QString APromptForFile::InternalGetActionDescriptionString() const
{
    const int type = std::clamp(int(mFileType), 0, int(std::size(kPromptForFileTypeNames)) - 1);
    return qvr::localized(QStringLiteral("aPromptWith%1_Description").arg(QLatin1String(kPromptForFileTypeNames[type])));
}

void APromptForFile::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mVariable.GetName());
    searchee.Add(mWindowTitle);
    searchee.Add(mParameter);
    searchee.Add(mLocation);
}

QStringList APromptForFile::GetAddActionByNameExtraSearchString() const
{
    return {QStringLiteral("ask"),    QStringLiteral("choose"), QStringLiteral("select"),
            QStringLiteral("input"), QStringLiteral("file"),   QStringLiteral("folder")};
}

void APromptForFile::DropPanel()
{
    mContainer.Destroy();
    mPanel = nullptr;
}

float APromptForFile::DoAction()
{
    DropPanel();
    const QString expanded = GetVariable();
    const std::optional<QString> name = QVVariables::ValidVariable(expanded);
    if (!name)
    {
        ThisActionFailed(QVFormat("Failed to set variable “%@” (from “%@”)", expanded, mVariable.GetName()));
        return 3;
    }
    mResolvedVariable = *name;
    float parameterEstimate = 0;
    float titleEstimate = 0;
    const QString parameter = TokenText::GetResult(mParameter, {.timeSaved = &parameterEstimate});
    const QString title = TokenText::GetResult(mWindowTitle, {.timeSaved = &titleEstimate});
    const QString location =
        mLocation.isEmpty() ? QString() : FileReference::PathToActualPath(mLocation).value_or(QString());
    auto panel = HEngineWindows::Get().NewPromptForFile(mFileType, title, location, parameter);
    if (!panel)
        ThisActionFailed(panel.error());
    else
    {
        mPanel = panel->get();
        mContainer.Set(std::move(*panel));
    }
    return parameterEstimate + titleEstimate + 3;
}

bool APromptForFile::IsActionCompleted()
{
    if (mContainer.IsEmpty() || !mPanel)
        return true;
    if (!mPanel->IsComplete())
        return false;
    if (const std::optional<QString> path = mPanel->ResultPath())
    {
        QVVariables::Set(VariableInstanceInformation::FromCurrent(), mResolvedVariable, *path,
                         QVVariables::kFromEngineAction);
        if (mFileType == PromptForFileType::NewFolderCreate && !QDir().mkpath(*path))
            QVLog("always", "Prompt for File could not create the folder %@", *path);
    }
    else
        ThisActionFailed(QStringLiteral("No file or folder selected"));
    DropPanel();
    return true;
}

void APromptForFile::ActionAborted()
{
    DropPanel();
}

void APromptForFile::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mVariable.UpdateToDefaultValues(forNewAction);
}
