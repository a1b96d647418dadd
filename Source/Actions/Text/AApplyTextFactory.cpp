#include "Actions/Text/AApplyTextFactory.h"

#include <QFile>
#include <QStringDecoder>

#include "Actions/Scripts/QVAppleScript.h"
#include "Actions/Sources/TempScriptHolder.h"
#include "MFramework/XClipboardDataSet.h"
#include "Utility/Files/FileReference.h"
#include "Utility/Files/QVPathExtension.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kApplyTextFactoryPathKey = QStringLiteral("Path");
const QString kAliasKey = QStringLiteral("NewFile");
const QString kApplyTextFactoryTargetPrefix = QStringLiteral("Target");

const QString kScriptFormat = QStringLiteral(
    "tell application \"BBEdit\" to apply text factory POSIX file %@ to POSIX file %@ saving yes");

// The text of a UTF-8 file; none when it cannot be read or is no UTF-8.
std::optional<QString> ReadUTF8(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}
} // namespace

QV_DEFINE_ACTION_MAKER(AApplyTextFactory)
{
    Q_UNUSED(kind);
    return std::make_unique<AApplyTextFactory>();
}

AApplyTextFactory::AApplyTextFactory() = default;

// A pending token is abandoned with the last copy of it; the exchange file goes with its holder.
AApplyTextFactory::~AApplyTextFactory() = default;

const PlistFields<AApplyTextFactory>& AApplyTextFactory::Fields()
{
    static const PlistFields<AApplyTextFactory> fields{};
    return fields;
}

void AApplyTextFactory::SaveOtherKeys(QVariantMap& dictionary) const
{
    mTarget.SaveToDictionary(dictionary, kApplyTextFactoryTargetPrefix);
    dictionary.insert(kApplyTextFactoryPathKey, mFactory);
}

void AApplyTextFactory::LoadOtherKeys(const QVariantMap& dictionary)
{
    mTarget.InitializeFromDictionary(dictionary, kApplyTextFactoryTargetPrefix);
    mFactory = FileReference::LoadPathFromDictionary(dictionary, kAliasKey, kApplyTextFactoryPathKey);
}

void AApplyTextFactory::CopyOtherMembers(const AApplyTextFactory& from)
{
    QVAssertMessage(from.mToken.IsFinished(), "mToken == ThreadFinished::kNull");
    mTarget = from.mTarget;
    mFactory = from.mFactory;
}

float AApplyTextFactory::DoAction()
{
    const std::optional<QString> factory = FileReference::PathToActualPath(mFactory);
    if (!factory || !qvr::qvr_pathIsAbsolute(*factory))
    {
        ThisActionFailed(QVFormat("Apply Text Factory failed to get factory %@", mFactory));
        return 10;
    }
    const std::shared_ptr<XClipboardDataSet> set = mTarget.GetClipboardDataSet();
    if (!set)
    {
        ThisActionFailed(QStringLiteral("Apply Text Factory failed to get target"));
        return 10;
    }
    // The file is the only copy the editor sees: readable by this user alone, in a folder made
    // for it, so no other process can read the clipboard's text or swap the file.
    std::unique_ptr<TempScriptHolder> exchange = TempScriptHolder::WithContents(
        set->PlainText().value_or(QString()).toUtf8(), QStringLiteral("Quavrel-Clipboard"), QStringLiteral("txt"));
    if (!exchange || !exchange->Path())
        return 10;
    mExchange = std::move(exchange);
    const QString script = QVAppleScript::sourceWithParam1(kScriptFormat, *factory, *mExchange->Path());
    QVAssertMessage(mToken.IsFinished(), "mToken == ThreadFinished::kNull");
    mToken = QVAppleScript::mainAsyncExecuteWithSource(script);
    return 10;
}

bool AApplyTextFactory::IsActionCompleted()
{
    if (!mToken.IsFinished())
        return false;
    mToken = ThreadFinishedActionToken();
    if (!mExchange)
        return true;
    const std::optional<QString> text = ReadUTF8(*mExchange->Path());
    mExchange.reset();
    if (text)
    {
        const QVResult<void> written = mTarget.WriteClipboardDataSet(XClipboardDataSet::MakeShared(*text));
        if (!written)
            ThisActionFailed(QVFormat("Apply Text Factory failed to write result with error %@", written.error()));
    }
    return true;
}

void AApplyTextFactory::ActionAborted()
{
    mToken.AbandonToken();
    mToken = ThreadFinishedActionToken();
    mExchange.reset();
}

std::optional<QString> AApplyTextFactory::ExchangePathForTesting() const
{
    return mExchange ? mExchange->Path() : std::nullopt;
}

QString AApplyTextFactory::InternalGetActionDescriptionString() const
{
    return QVFormat(qvr::localized(QStringLiteral("qvApplyTextFactoryTitleFormat")),
                    FileReference::PathToName(mFactory));
}

void AApplyTextFactory::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    mTarget.AddMatchStrings(searchee);
    searchee.Add(mFactory);
}

void AApplyTextFactory::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mTarget.UpdateToDefaultValues(forNewAction);
}
