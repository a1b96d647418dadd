#include "Conditions/CScriptCondition.h"

#include <QFileInfo>

#include "Actions/Sources/TempScriptHolder.h"
#include "Defines/QVPreferences.h"
#include "Platform/Desktop.h"
#include "Utility/Files/FileReference.h"
#include "Utility/Text/QVStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
constexpr const char* kSourceNames[] = {"AppleScriptText",      "AppleScriptFile", "ShellScriptText",
                                        "ShellScriptFile",      "SwiftScriptText", "SwiftScriptFile",
                                        "JavaScriptText",       "JavaScriptFile",  "JavaScriptBrowserText",
                                        "JavaScriptBrowserFile"};
constexpr PlistEnum<CScriptCondition::SourceKind> kSources{kSourceNames, CScriptCondition::kAppleScriptText};

const QString kIncludedVariablesKey = QStringLiteral("IncludedVariables");
const QString kPathKey = QStringLiteral("Path");
const QString kAliasKey = QStringLiteral("NewFile");
const QString kExecutionException = QStringLiteral("Execution Exception");

// What has no runner here, by source kind.
const char* UnavailableRunner(CScriptCondition::SourceKind kind)
{
    switch (kind)
    {
    case CScriptCondition::kAppleScriptText:
    case CScriptCondition::kAppleScriptFile:
        return "AppleScript";
    case CScriptCondition::kSwiftScriptText:
    case CScriptCondition::kSwiftScriptFile:
        return "Swift";
    case CScriptCondition::kJavaScriptText:
    case CScriptCondition::kJavaScriptFile:
        return "JavaScript for Automation";
    case CScriptCondition::kJavaScriptBrowserText:
    case CScriptCondition::kJavaScriptBrowserFile:
        return "JavaScript in a web browser";
    case CScriptCondition::kShellScriptText:
    case CScriptCondition::kShellScriptFile:
        break;
    }
    return nullptr;
}
} // namespace

const PlistFields<CScriptCondition>& CScriptCondition::Fields()
{
    static const PlistFields<CScriptCondition> fields{
        PlistKey<&CScriptCondition::mOperator>(QStringLiteral("ScriptConditionType"), kGenericConditionTypes,
                                               PlistWrite::Always, kGenericConditionReturnsSuccess),
        PlistKey<&CScriptCondition::mSourceKind>(QStringLiteral("ScriptConditionSourceType"), kSources,
                                                 PlistWrite::Always),
        PlistKey<&CScriptCondition::mScriptText>(QStringLiteral("ScriptText"), QString(), PlistWrite::Always),
        PlistKey<&CScriptCondition::mValue>(QStringLiteral("ScriptResult"), QString(), PlistWrite::Always),
        PlistKey<&CScriptCondition::mTerminationStatus>(QStringLiteral("ScriptTerminationStatus"), int64_t(0),
                                                        PlistWrite::Always)
            .ReadWith(
                [](CScriptCondition& condition, const QVariant& value)
                {
                    // Stored as 64 bits, read as 32.
                    const std::optional<qint64> status = PlistInteger(value);
                    condition.mTerminationStatus = status && std::in_range<int32_t>(*status) ? *status : 0;
                }),
        PlistKey<&CScriptCondition::mUseModernSyntax>(QStringLiteral("UseModernSyntax"), false,
                                                      PlistWrite::Always),
    };
    return fields;
}

CScriptCondition::CScriptCondition(const CScriptCondition& other)
    : CBaseCondition(other), AsyncNSTaskInterface(other), mOperator(other.mOperator),
      mSourceKind(other.mSourceKind), mScriptText(other.mScriptText), mPath(other.mPath),
      mValue(other.mValue), mTerminationStatus(other.mTerminationStatus),
      mIncludedVariables(other.mIncludedVariables), mUseModernSyntax(other.mUseModernSyntax)
{
}

CScriptCondition::~CScriptCondition()
{
    ConditionTestAbort();
}

void CScriptCondition::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    Fields().Save(*this, dictionary);
    dictionary.insert(kPathKey, mPath);
    dictionary.insert(kIncludedVariablesKey, mIncludedVariables);
}

void CScriptCondition::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    Fields().Load(*this, dictionary);
    mPath = FileReference::LoadPathFromDictionary(dictionary, kAliasKey, kPathKey);
    // Older files did not say which variables a script sees: it saw them all.
    mIncludedVariables = AsyncNSTask::IncludeAllVariables();
    if (const std::optional<QVariantList> names = PlistArray(dictionary.value(kIncludedVariablesKey)))
    {
        mIncludedVariables.clear();
        for (const QVariant& name : *names)
            if (std::optional<QString> text = PlistString(name))
                mIncludedVariables.append(std::move(*text));
    }
}

int CScriptCondition::CompareWithSame(const CBaseCondition& base) const
{
    using ConditionSupport::CompareValue;
    const auto& other = static_cast<const CScriptCondition&>(base);
    if (const int order = CompareValue(mOperator, other.mOperator))
        return order;
    if (const int order = CompareValue(mSourceKind, other.mSourceKind))
        return order;
    if (const int order = UsesPath(mSourceKind)
                              ? ConditionSupport::CompareText(mPath, other.mPath)
                              : ConditionSupport::CompareText(mScriptText, other.mScriptText))
        return order;
    if (!GenericCondition(mOperator).RequiresValue())
        return 0;
    if (mOperator == kGenericConditionReturnsStatus)
        return CompareValue(mTerminationStatus, other.mTerminationStatus);
    return ConditionSupport::CompareText(mValue, other.mValue);
}

QStringList CScriptCondition::CommandFor(SourceKind kind, const QString& path)
{
    switch (kind)
    {
    case kShellScriptText:
    case kShellScriptFile:
        // The shell hands the file to the kernel, and reads it itself when it has no
        // interpreter line; the path reaches it as $0, never as part of its text.
        return {QStringLiteral("/bin/sh"), QStringLiteral("-c"), QStringLiteral("exec \"$0\""), path};
    case kAppleScriptText:
    case kAppleScriptFile:
    case kJavaScriptBrowserText:
    case kJavaScriptBrowserFile:
        return {QVPreferences::GetOSAScriptCommand(), path};
    case kSwiftScriptText:
    case kSwiftScriptFile:
        return {QVPreferences::GetSwiftCommand(), path};
    case kJavaScriptText:
    case kJavaScriptFile:
        return {QVPreferences::GetOSAScriptCommand(), QStringLiteral("-l"), QStringLiteral("JavaScript"),
                path};
    }
    return {};
}

void CScriptCondition::FailRun(const QString& output)
{
    if (mTask)
    {
        mTask->SetReceiver(nullptr);
        mTask->Terminate();
        mTask.reset();
    }
    mOutput = output.toUtf8();
    mRunStatus = 1;
}

void CScriptCondition::ConditionTestStart()
{
    ConditionTestAbort();
    mRunStatus = kRunning;
    mOutput.reset();

    if (const char* runner = UnavailableRunner(mSourceKind))
    {
        const QString message = Platform::DesktopNotAvailable(QString::fromLatin1(runner));
        QVLog("always", "Script condition: %@", message);
        FailRun(message);
        return;
    }

    std::unique_ptr<TempScriptHolder> holder;
    if (UsesPath(mSourceKind))
    {
        // A script file that is not there runs nothing.
        const std::optional<QString> path = FileReference::PathToActualPath(mPath);
        if (path && QFileInfo::exists(*path))
            holder = TempScriptHolder::WithPath(path);
    }
    else
        holder = TempScriptHolder::WithScript(mScriptText);
    if (!holder || !holder->Path())
    {
        QVLog("always", "Script condition: %@", QStringLiteral("theShellCommand"));
        FailRun(kExecutionException);
        return;
    }

    const QStringList command = CommandFor(mSourceKind, *holder->Path());
    mTask = std::make_unique<AsyncNSTask>(this);
    mTask->SetMergeStdErr(true);
    mTask->SetIncludedVariables(mIncludedVariables);
    mTask->SetTempScriptHolder(std::move(holder));
    mTask->Launch(command.first(), command.mid(1));
}

void CScriptCondition::FinishedWithData(AsyncNSTask& task, const QByteArray& output, const QByteArray&)
{
    QVAssertText(&task == mTask.get(), "task == mTask");
    mRunStatus = task.TerminationStatus();
    mOutput = output;
    mTask.reset();
}

bool CScriptCondition::ConditionTestCompleted()
{
    return !mTask;
}

void CScriptCondition::ConditionTestAbort()
{
    if (!mTask)
        return;
    mTask->SetReceiver(nullptr);
    mTask->Terminate();
    mTask.reset();
}

bool CScriptCondition::ConditionTrue()
{
    QVAssertText(!mTask, "!mTask");
    QVAssertText(mOutput.has_value(), "mTheResultData");
    const GenericCondition test(mOperator);
    switch (mOperator)
    {
    case kGenericConditionReturnsSuccess:
    case kGenericConditionReturnsError:
    case kGenericConditionReturnsStatus:
        return test.ConditionMatches(mRunStatus, int(mTerminationStatus));
    default:
        return test.ConditionMatches(
            std::optional<QString>(qvr::qvr_stringWithData(mOutput.value_or(QByteArray()))), mValue, true,
            true);
    }
}

QString CScriptCondition::GetDescription() const
{
    return ConditionSupport::LocalizedFormat(
        "cScript_LongDescriptionFormat", GenericCondition(mOperator).GetDescription(
                                             mValue, int(mTerminationStatus), GenericCondition::kAddResult));
}

void CScriptCondition::AddMatchStrings(StringSearchee& searchee) const
{
    CBaseCondition::AddMatchStrings(searchee);
    searchee.Add(UsesPath(mSourceKind) ? mPath : mScriptText);
    if (HasUseModernSyntax() && !mUseModernSyntax)
        searchee.AddDeprecated();
}
