#include "Actions/Prompts/AExecuteJavaScriptForCustomPrompt.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "Actions/Executor/HEngineWindows.h"
#include "MFramework/InsertText.h"
#include "Platform/QVFormat.h"
#include "Utility/Files/FileReference.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/TokenText.h"

namespace
{
const QString kWindowIDKey = QStringLiteral("WindowID");
const QString kUseTextKey = QStringLiteral("UseText");
const QString kTextKey = QStringLiteral("Text");
const QString kPathKey = QStringLiteral("Path");
// A script file is read whole into the page; this bounds what a stray path can pull in.
constexpr qint64 kMaxScriptBytes = 16 * 1024 * 1024;
} // namespace

QV_DEFINE_ACTION_MAKER(AExecuteJavaScriptForCustomPrompt)
{
    Q_UNUSED(kind);
    return std::make_unique<AExecuteJavaScriptForCustomPrompt>();
}

AExecuteJavaScriptForCustomPrompt::AExecuteJavaScriptForCustomPrompt() = default;

// A copy keeps the settings and starts idle.
AExecuteJavaScriptForCustomPrompt::AExecuteJavaScriptForCustomPrompt(
    const AExecuteJavaScriptForCustomPrompt& other)
    : HActionOf(other), mWindowID(other.mWindowID), mUseText(other.mUseText), mText(other.mText),
      mPath(other.mPath), mDisplay(other.mDisplay)
{
}

AExecuteJavaScriptForCustomPrompt::~AExecuteJavaScriptForCustomPrompt()
{
    AbandonResults();
}

const PlistFields<AExecuteJavaScriptForCustomPrompt>& AExecuteJavaScriptForCustomPrompt::Fields()
{
    static const PlistFields<AExecuteJavaScriptForCustomPrompt> fields{};
    return fields;
}

void AExecuteJavaScriptForCustomPrompt::LoadOtherKeys(const QVariantMap& dictionary)
{
    if (const QVariant id = dictionary.value(kWindowIDKey); id.typeId() == QMetaType::QString)
        mWindowID = id.toString();
    // Files from before the text form ran their script files.
    const QVariant useText = dictionary.value(kUseTextKey);
    mUseText = useText.typeId() == QMetaType::Bool ? useText.toBool() : false;
    const QVariant text = dictionary.value(kTextKey);
    mText = text.typeId() == QMetaType::QString ? text.toString() : QString();
    FileReference::LoadPathFromDictionary(dictionary, mPath, std::nullopt, kPathKey);
    mDisplay.InitializeFromDictionary(dictionary);
}

void AExecuteJavaScriptForCustomPrompt::SaveOtherKeys(QVariantMap& dictionary) const
{
    dictionary.insert(kWindowIDKey, mWindowID);
    dictionary.insert(kUseTextKey, mUseText);
    dictionary.insert(kTextKey, mText);
    FileReference::SavePathToDictionary(dictionary, mPath, kPathKey);
    mDisplay.SaveToDictionary(dictionary);
}

void AExecuteJavaScriptForCustomPrompt::CopyOtherMembers(const AExecuteJavaScriptForCustomPrompt& from)
{
    mWindowID = from.mWindowID;
    mUseText = from.mUseText;
    mText = from.mText;
    mPath = from.mPath;
    mDisplay = from.mDisplay;
}

QString AExecuteJavaScriptForCustomPrompt::InternalGetActionDescriptionString() const
{
    if (mWindowID.isEmpty())
        return qvr::localized(QStringLiteral("hkExecuteJavaScriptForCustomPromptAll"));
    return QVFormat(qvr::localized(QStringLiteral("hkExecuteJavaScriptForCustomPromptTitle")), mWindowID);
}

void AExecuteJavaScriptForCustomPrompt::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mWindowID);
    searchee.Add(mUseText ? mText : mPath);
    mDisplay.AddMatchStrings(searchee);
}

void AExecuteJavaScriptForCustomPrompt::AbandonResults()
{
    for (ThreadDataHolder& result : mResults)
        result.AbandonToken();
    mResults.clear();
}

float AExecuteJavaScriptForCustomPrompt::DoAction()
{
    AbandonResults();
    mPendingInsertion.reset();
    QString script = mText;
    if (!mUseText)
    {
        const std::optional<QString> path = FileReference::PathToActualPath(mPath);
        if (!path || !QFileInfo::exists(*path))
        {
            ThisActionFailed(
                QVFormat("Execute JavaScript For Custom Prompt file %@ failed to find file", mPath));
            return 5;
        }
        QFile file(*path);
        QString problem;
        if (!file.open(QIODevice::ReadOnly))
            problem = file.errorString();
        else if (file.size() > kMaxScriptBytes)
            problem = QStringLiteral("the file is too large");
        else
        {
            QStringDecoder decoder(QStringDecoder::Utf8);
            script = decoder.decode(file.readAll());
            if (decoder.hasError())
                problem = QStringLiteral("the file is not UTF-8 text");
        }
        if (!problem.isEmpty())
        {
            ThisActionFailed(QVFormat("Execute JavaScript For Custom Prompt file %@ (%@) failed with %@",
                                      mPath, *path, problem));
            return 5;
        }
    }
    float estimate = 0;
    const QString windowID = TokenText::GetResult(mWindowID, {.timeSaved = &estimate});
    HEngineWindows::Get().ExecuteJavaScriptInCustomPrompts(script, windowID, mResults);
    if (mResults.empty())
        ThisActionFailed(windowID.isEmpty() ? QStringLiteral("No Custom HTML Prompt windows found")
                                            : QStringLiteral("No matching Custom HTML Prompt windows found"));
    return estimate + 5;
}

bool AExecuteJavaScriptForCustomPrompt::IsActionCompleted()
{
    if (mDisplay.GetKind() == kDisplayResultsAsynchronously)
    {
        // Nobody waits: what the prompts answer later is dropped.
        AbandonResults();
        return true;
    }
    if (mPendingInsertion && mPendingInsertion->IsActionCompleted())
        mPendingInsertion.reset();
    if (!mResults.empty() && std::all_of(mResults.begin(), mResults.end(),
                                         [](const ThreadDataHolder& r) { return r.IsFinished().isValid(); }))
    {
        const QString result =
            mResults.size() == 1 ? mResults.front().IsFinished().toString() : QStringLiteral("Multiple");
        AbandonResults();
        QString error;
        mPendingInsertion = mDisplay.DisplayResults(
            result, QStringLiteral("qvExecuteJavaScriptForCustomPromptResultsTitle"), &error);
        if (!error.isEmpty())
            ThisActionFailed(error);
    }
    return !mPendingInsertion && mResults.empty();
}

void AExecuteJavaScriptForCustomPrompt::ActionAborted()
{
    mPendingInsertion.reset();
    AbandonResults();
}

void AExecuteJavaScriptForCustomPrompt::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mDisplay.UpdateToDefaultValues(forNewAction);
}
