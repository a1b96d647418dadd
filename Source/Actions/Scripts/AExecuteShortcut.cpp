#include "Actions/Scripts/AExecuteShortcut.h"

#include "Actions/Sources/TempScriptHolder.h"
#include "Defines/QVPreferences.h"
#include "Platform/Desktop.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kExecuteOrEditKey = QStringLiteral("ExecuteOrEdit");
const QString kShortcutKey = QStringLiteral("Shortcut");
const QString kShortcutTrimResultsKey = QStringLiteral("TrimResults");
const QString kShortcutIncludeStdErrKey = QStringLiteral("IncludeStdErr");

QString ModeName(ExecuteShortcutExecuteOrEdit mode)
{
    return kExecuteShortcutExecuteOrEdits.StoredName(mode);
}
} // namespace

QV_DEFINE_ACTION_MAKER(AExecuteShortcut)
{
    Q_UNUSED(kind);
    return std::make_unique<AExecuteShortcut>();
}

QString AExecuteShortcut::CommandLine(const QString& tool, const QString& name, bool edit)
{
    if (edit && name.isEmpty())
        return QStringLiteral("open -a Shortcuts");
    // Every byte as an octal escape: printf gives the name back, and the shell reads none of it.
    QString escaped;
    for (const char byte : name.toUtf8())
        escaped += QStringLiteral("\\%1").arg(uint(uchar(byte)), 3, 8, QLatin1Char('0'));
    return QStringLiteral("%1 %2 \"`printf '%3'`\"")
        .arg(tool, edit ? QStringLiteral("view") : QStringLiteral("run"), escaped);
}

QString AExecuteShortcut::GetActionTitle() const
{
    return qvr::localized(QVFormat("qvExecuteShortcut%@Title", ModeName(mMode)));
}

QString AExecuteShortcut::InternalGetActionDescriptionString() const
{
    if (mShortcutName.isEmpty())
        return GetActionTitle();
    return QVFormat(qvr::localized(QVFormat("qvExecuteShortcut%@TitleFormat", ModeName(mMode))), mShortcutName);
}

void AExecuteShortcut::AddMatchStrings(StringSearchee& searchee) const
{
    AExecuteRootScript::AddMatchStrings(searchee);
    searchee.Add(mShortcutName);
    if (mMode != kExecuteShortcutEdit)
        mDisplay.AddMatchStrings(searchee);
}

float AExecuteShortcut::DoAction()
{
    switch (mMode)
    {
    case kExecuteShortcutExecute:
        mEditNow = false;
        break;
    case kExecuteShortcutEditOnOptionKey:
    {
        const QVResult<uint64_t> flags = Platform::XDesktop::Current().ModifierFlags();
        mEditNow = flags && Modifiers::CocoaModifiersMeanEdit(*flags);
        break;
    }
    case kExecuteShortcutEdit:
        mEditNow = true;
        break;
    }
    mRunDisplay = mDisplay;
    if (mEditNow)
        mRunDisplay.SetKind(kDisplayResultsNone);
    return AExecuteRootScript::DoAction();
}

std::optional<QString> AExecuteShortcut::GetExecutionStdinText() const
{
    if (mEditNow || mInputSource.GetSourceType() == ActionTextSourceType::kNothing)
        return std::nullopt;
    return mInputSource.GetSourceResult(true).text;
}

std::unique_ptr<TempScriptHolder> AExecuteShortcut::GetTempScriptHolder()
{
    const QString name = TokenText::GetResult(mShortcutName, {.mode = mProcessingMode});
    return TempScriptHolder::WithShellCommand(CommandLine(QVPreferences::GetShortcutsCommand(), name, mEditNow));
}

void AExecuteShortcut::SaveToDictionary(QVariantMap& dictionary) const
{
    dictionary.insert(kExecuteOrEditKey, ModeName(mMode));
    dictionary.insert(kShortcutKey, mShortcutName);
    TokenText::SaveProcessingModeToDictionary(dictionary, mProcessingMode);
    mDisplay.SaveToDictionary(dictionary);
    dictionary.insert(kShortcutTrimResultsKey, mTrimResults);
    dictionary.insert(kShortcutIncludeStdErrKey, mIncludeStdErr);
    mInputSource.SaveToDictionary(dictionary, true);
}

void AExecuteShortcut::InitializeFromDictionary(const QVariantMap& dictionary)
{
    mMode = kExecuteShortcutExecuteOrEdits.Find(dictionary.value(kExecuteOrEditKey)).value_or(kExecuteShortcutExecute);
    const QVariant name = dictionary.value(kShortcutKey);
    mShortcutName = name.typeId() == QMetaType::QString ? name.toString() : QString();
    mProcessingMode = TokenText::GetProcessingModeFromDictionary(dictionary);
    mDisplay.InitializeFromDictionary(dictionary);
    const QVariant trim = dictionary.value(kShortcutTrimResultsKey);
    mTrimResults = trim.typeId() == QMetaType::Bool ? trim.toBool() : true;
    const QVariant include = dictionary.value(kShortcutIncludeStdErrKey);
    mIncludeStdErr = include.typeId() == QMetaType::Bool && include.toBool();
    mInputSource = ActionTextSource(ActionTextSourceType::kNothing);
    if (ActionTextEither::DictionaryHasSource(dictionary))
        mInputSource.InitializeFromDictionary(dictionary, true);
}

void AExecuteShortcut::UpdateToDefaultValues(bool forNewAction)
{
    UpdateScriptDefaultValues(mInputSource, mDisplay, forNewAction);
}
