#include "Actions/Scripts/AExecuteBaseScript.h"

#include <QFileInfo>

#include "Actions/Sources/TempScriptHolder.h"
#include "Defines/QVPreferences.h"
#include "MFramework/XIcon.h"
#include "Utility/Files/FileReference.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kPathKey = QStringLiteral("Path");
const QString kOldPathKey = QStringLiteral("NewFile");
const QString kTextKey = QStringLiteral("Text");
const QString kUseTextKey = QStringLiteral("UseText");
const QString kTrimResultsKey = QStringLiteral("TrimResults");
const QString kTrimResultsNewKey = QStringLiteral("TrimResultsNew");
const QString kIncludeStdErrKey = QStringLiteral("IncludeStdErr");
const QString kHonourFailureSettingsKey = QStringLiteral("HonourFailureSettings");
const QString kIncludedVariablesKey = QStringLiteral("IncludedVariables");
const QString kUseModernSyntaxKey = QStringLiteral("UseModernSyntax");

bool BoolOr(const QVariantMap& dictionary, const QString& key, bool fallback)
{
    const auto it = dictionary.constFind(key);
    if (it == dictionary.cend() || it->typeId() != QMetaType::Bool)
        return fallback;
    return it->toBool();
}
} // namespace

void AExecuteBaseScript::SetScriptText(const QString& text)
{
    mText = text;
    mUseText = true;
}

QString AExecuteBaseScript::GetScriptTypeName() const
{
    return qvr::localized(QString::fromLatin1(ScriptTypeNameKey()));
}

QString AExecuteBaseScript::InternalGetActionDescriptionString() const
{
    if (mUseText)
        return QVFormat(qvr::localized(QStringLiteral("qvExecuteBaseScriptTitle")), GetScriptTypeName());
    return QVFormat(qvr::localized(QStringLiteral("qvExecuteBaseScriptTitleFormat")),
                    QFileInfo(FileReference::PathToName(mPath)).completeBaseName(), GetScriptTypeName());
}

QString AExecuteBaseScript::GetLongScriptDisplayName() const
{
    if (mUseText)
        return qvr::localized(QStringLiteral("qvExecuteBaseScriptTextLongName"));
    return QVFormat(qvr::localized(QStringLiteral("qvExecuteBaseScriptFileFormatLongName")),
                    (mRunNames ? mRunNames->scriptDisplayName : std::nullopt).value_or(QStringLiteral("Unknown")));
}

QStringList AExecuteBaseScript::GetAddActionByNameExtraSearchString() const
{
    return {QStringLiteral("run")};
}

void AExecuteBaseScript::AddMatchStrings(StringSearchee& searchee) const
{
    AExecuteRootScript::AddMatchStrings(searchee);
    searchee.Add(mUseText ? mText : mPath);
    mDisplay.AddMatchStrings(searchee);
    mInputSource.AddMatchStrings(searchee);
}

std::optional<QString> AExecuteBaseScript::GetExecutionStdinText() const
{
    if (mInputSource.GetSourceType() == ActionTextSourceType::kNothing)
        return std::nullopt;
    return mInputSource.GetSourceResult(true).text;
}

std::unique_ptr<TempScriptHolder> AExecuteBaseScript::GetTempScriptHolderForText(const QString& text) const
{
    return TempScriptHolder::WithScript(text);
}

std::unique_ptr<TempScriptHolder> AExecuteBaseScript::GetTempScriptHolderForPath(const QString& path) const
{
    return TempScriptHolder::WithPath(path);
}

std::unique_ptr<TempScriptHolder> AExecuteBaseScript::GetTempScriptHolder()
{
    std::unique_ptr<TempScriptHolder> holder;
    RunNames names = mRunNames ? *mRunNames : RunNames();
    if (mUseText)
    {
        holder = GetTempScriptHolderForText(mText);
        names.temporaryPath = holder ? holder->Path() : std::nullopt;
        mRunNames = std::make_shared<const RunNames>(names);
    }
    else
    {
        const std::optional<QString> path = FileReference::PathToActualPath(mPath);
        if (path && QFileInfo(*path).isFile())
            holder = GetTempScriptHolderForPath(*path);
    }
    if (!holder || !holder->Path())
        return nullptr; // nothing to run: no command line
    holder->SetShellCommand(ShellCommandForTempScriptHolder(*holder));
    names.scriptDisplayName = holder->DisplayName();
    mRunNames = std::make_shared<const RunNames>(std::move(names));
    return holder;
}

XIcon AExecuteBaseScript::GetActionDescriptionXIcon() const
{
    const std::optional<QString> path = FileReference::PathToActualPath(mPath);
    const XIcon result = path && QFileInfo::exists(*path) ? XIcon(path, QVIconRegistry::kGenericDocument)
                                                          : HBaseAction::GetActionDescriptionXIcon();
    QVAssertText(result.Defined(), "result.Defined()");
    return result;
}

void AExecuteBaseScript::SetScriptDisplayName(const QString& name)
{
    RunNames names = mRunNames ? *mRunNames : RunNames();
    names.scriptDisplayName = name;
    mRunNames = std::make_shared<const RunNames>(std::move(names));
}

QString AExecuteBaseScript::CleanScriptErrorOfTempPath(const QString& error) const
{
    if (!mRunNames || !mRunNames->temporaryPath || mRunNames->temporaryPath->isEmpty())
        return error;
    return QString(error).replace(*mRunNames->temporaryPath, QStringLiteral("text-script"));
}

void AExecuteBaseScript::SaveToDictionary(QVariantMap& dictionary) const
{
    FileReference::SavePathToDictionary(dictionary, mPath, kPathKey);
    dictionary.insert(kTextKey, mText);
    dictionary.insert(kUseTextKey, mUseText);
    mDisplay.SaveToDictionary(dictionary);
    dictionary.insert(kTrimResultsKey, mTrimResults);
    dictionary.insert(kTrimResultsNewKey, mTrimResults);
    dictionary.insert(kIncludeStdErrKey, mIncludeStdErr);
    if (CanUseInputSource())
        mInputSource.SaveToDictionary(dictionary, true);
    dictionary.insert(kHonourFailureSettingsKey, true);
    dictionary.insert(kIncludedVariablesKey, mIncludedVariables);
    if (HasUseModernSyntax())
        dictionary.insert(kUseModernSyntaxKey, mModernSyntax == kJavaScriptModernSyntax);
}

void AExecuteBaseScript::InitializeFromDictionary(const QVariantMap& dictionary)
{
    FileReference::LoadPathFromDictionary(dictionary, mPath, kOldPathKey, kPathKey);
    if (mPath.isEmpty() && dictionary.value(kOldPathKey).typeId() == QMetaType::QString)
        mPath = dictionary.value(kOldPathKey).toString();
    const QVariant text = dictionary.value(kTextKey);
    mText = text.typeId() == QMetaType::QString ? text.toString() : QString();
    mUseText = BoolOr(dictionary, kUseTextKey, false);
    mDisplay.InitializeFromDictionary(dictionary);
    if (dictionary.value(kTrimResultsNewKey).typeId() == QMetaType::Bool)
        mTrimResults = dictionary.value(kTrimResultsNewKey).toBool();
    else
        mTrimResults = mDisplay.GetKind() == kDisplayResultsVariable && BoolOr(dictionary, kTrimResultsKey, true);
    mIncludeStdErr = BoolOr(dictionary, kIncludeStdErrKey, false);
    mInputSource = ActionTextSource(ActionTextSourceType::kNothing);
    const bool hasSource = CanUseInputSource() && ActionTextEither::DictionaryHasSource(dictionary);
    if (hasSource)
        mInputSource.InitializeFromDictionary(dictionary, true);
    if (!BoolOr(dictionary, kHonourFailureSettingsKey, false) && !hasSource)
    {
        // Saved before failures could stop the macro: such actions never did.
        SetStopOnFailure(kStopOnFailureNo);
        SetNotifyOnFailure(false);
    }
    const QVariant included = dictionary.value(kIncludedVariablesKey);
    if (included.typeId() == QMetaType::QVariantList || included.typeId() == QMetaType::QStringList)
        mIncludedVariables = included.toStringList();
    else
        mIncludedVariables = AsyncNSTask::IncludeAllVariables();
    if (HasUseModernSyntax())
        mModernSyntax = BoolOr(dictionary, kUseModernSyntaxKey, false) ? kJavaScriptModernSyntax
                                                                         : kJavaScriptClassicSyntax;
}


void AExecuteBaseScript::UpdateToDefaultValues(bool forNewAction)
{
    UpdateScriptDefaultValues(mInputSource, mDisplay, forNewAction);
}
