#include "Actions/Sources/ActionTextEither.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <unicode/ucsdet.h>

#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"
#include "MFramework/TriggerClipboard.h"
#include "MFramework/XClipboardHistory.h"
#include "Platform/EngineEnvironment.h"
#include "MFramework/CSClipboardDataSet.h"
#include "MFramework/CSClipboardDomain.h"
#include "Utility/Tokens/Calculate.h"
#include "Utility/Files/FileReference.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Files/QVPathExtension.h"
#include "Utility/Text/QVDisplayText.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{

using Kind = ActionTextSourceType;

// The keys of a kind's own field: plain source keys, "Source…" keys, destination keys.
struct FieldKeys
{
    const char* plain;
    const char* prefixed;
    const char* destination;
};

constexpr FieldKeys kClipboardUIDKeys = {"NamedClipboardName", "SourceNamedClipboardName", "DestinationName"};
constexpr FieldKeys kClipboardNameKeys = {"RedundandDisplayName", "SourceRedundandDisplayName",
                                          "DestinationRedundandDisplayName"};
constexpr FieldKeys kVariableKeys = {"Variable", "SourceVariable", "DestinationVariable"};
constexpr FieldKeys kTextKeys = {"Text", "SourceText", "DestinationText"};
constexpr FieldKeys kModeKeys = {"TextProcessingMode", "SourceTextProcessingMode",
                                 "DestinationTextProcessingMode"};
constexpr FieldKeys kCalculationKeys = {"Calculation", "SourceCalculation", "DestinationCalculation"};
constexpr FieldKeys kEnvironmentKeys = {"EnvironmentVariable", "SourceEnvironmentVariable",
                                        "DestinationEnvironmentVariable"};
constexpr FieldKeys kPathKeys = {"Path", "SourcePath", "DestinationPath"};

QString Key(const FieldKeys& keys, bool destination, bool sourceKeys)
{
    return QString::fromLatin1(destination ? keys.destination : (sourceKeys ? keys.prefixed : keys.plain));
}

int SignInActionTextEither(int c)
{
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The clipboard rule: plain text or styled text from a data set, with a message when it has none.
ActionTextResult ResultFromClipboard(const std::shared_ptr<XClipboardDataSet>& set, bool wantsPlain)
{
    ActionTextResult result;
    if (set)
    {
        if (wantsPlain)
        {
            result.text = set->PlainText();
            if (result.text)
                result.attributedText = QVStyledText::FromPlain(*result.text);
        }
        else if ((result.attributedText = set->AttributedString(false)))
            result.text = result.attributedText->String();
    }
    if (!result.attributedText)
        result.attributedText =
            QVStyledText::FromPlain(qvr::localized(QStringLiteral("NoClipboardText")));
    result.alwaysText = result.text ? *result.text : qvr::localized(QStringLiteral("NoClipboardText"));
    return result;
}

VariableInstanceInformation CurrentInstance()
{
    const VariableInstanceInformation instance = VariableInstanceInformation::FromCurrent();
    QVAssertMessage(!instance.GetThisExecutionMacro().isNull(), "instance.GetThisExecutionMacro()");
    return instance;
}

std::optional<QString> ReadTextFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // A byte-order mark names the encoding; anything else is read as ISO Latin 1.
    if (const auto detected = QStringConverter::encodingForData(bytes))
    {
        QStringDecoder decoder(*detected);
        const QString decoded = decoder.decode(bytes);
        if (!decoder.hasError())
            return decoded;
    }
    return QString::fromLatin1(bytes);
}

// A preview reads at most the limit: UTF-8 when the bytes are, else the encoding ICU detects,
// else ISO Latin 1; a file cut short says so after its text.
// A clipboard's text as a preview shows it: its first kPreviewFileLimit characters, plain once cut.
ActionTextResult CutPreviewClipboard(ActionTextResult result)
{
    constexpr qsizetype limit = ActionTextEither::kPreviewFileLimit;
    if (result.text && result.text->size() > limit)
    {
        result.text = result.text->left(limit);
        result.alwaysText = *result.text;
        result.attributedText = QVStyledText::FromPlain(*result.text);
    }
    return result;
}

std::optional<QString> ReadPreviewTextFile(const QString& path)
{
    // A pipe or a device would block the editor, or never end.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.read(ActionTextEither::kPreviewFileLimit + 1);
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    const bool cut = bytes.size() > ActionTextEither::kPreviewFileLimit;
    if (cut)
        bytes.truncate(ActionTextEither::kPreviewFileLimit);
    std::optional<QString> text;
    // A cut may fall inside a UTF-8 sequence: the stateful decoder leaves the tail pending
    // rather than calling the whole file malformed.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString decoded = utf8.decode(bytes);
    if (!utf8.hasError())
        text = decoded;
    if (!text)
    {
        UErrorCode status = U_ZERO_ERROR;
        UCharsetDetector* detector = ucsdet_open(&status);
        if (U_SUCCESS(status))
        {
            ucsdet_setText(detector, bytes.constData(), int32_t(bytes.size()), &status);
            const UCharsetMatch* match = U_SUCCESS(status) ? ucsdet_detect(detector, &status) : nullptr;
            if (match && U_SUCCESS(status))
            {
                std::vector<UChar> buffer(size_t(bytes.size()) * 2 + 16);
                const int32_t length = ucsdet_getUChars(match, buffer.data(), int32_t(buffer.size()), &status);
                if (U_SUCCESS(status))
                    text = QString(reinterpret_cast<const QChar*>(buffer.data()), length);
            }
            ucsdet_close(detector);
        }
    }
    if (!text)
        text = QString::fromLatin1(bytes);
    if (cut)
        *text += QVFormat(qvr::localized(QStringLiteral("qvPreviewFileCutFormat")),
                          QString::number(ActionTextEither::kPreviewFileLimit / 1024 / 1024));
    return text;
}

} // namespace

ActionTextEither::ActionTextEither(ActionTextSourceType kind) : mSourceType(kind) {}

bool ActionTextEither::GetIsDestination() const
{
    QVAssertMessage(false, "false");
    return false;
}

void ActionTextEither::SetSourceType(ActionTextSourceType kind)
{
    mSourceType = kind;
    if (kind == Kind::kNamedClipboard)
        mClipboard.UpdateClipboardReference(false);
}

void ActionTextEither::SetVariable(const QString& name)
{
    QVAssertMessage(!name.isNull(), "inVariable");
    if (!name.isNull())
        mVariable = name;
}

void ActionTextEither::InitializeFromVariable(const QString& name)
{
    mSourceType = Kind::kVariable;
    SetVariable(name);
}

void ActionTextEither::SetClipboardUID(const QString& uid)
{
    mClipboard.SetClipboardUID(uid);
    mClipboard.UpdateClipboardReference(false);
}

void ActionTextEither::InitializeFromClipboardTarget(const ClipboardTarget& target)
{
    switch (target.GetKind())
    {
    case ClipboardTarget::kNamedClipboard:
        mClipboard.SetClipboardUID(target.GetNamedClipboardUID());
        SetSourceType(Kind::kNamedClipboard);
        break;
    case ClipboardTarget::kTriggerClipboard:
        mSourceType = Kind::kTriggerClipboard;
        break;
    case ClipboardTarget::kSystemClipboard:
        mSourceType = Kind::kClipboard;
        break;
    }
}

ActionTextResult ActionTextEither::GetSourceResult(bool wantsPlain) const
{
    ActionTextResult result;
    switch (mSourceType)
    {
    case Kind::kSource:
        QVAssertMessage(false, "mSourceType != ActionTextSourceType::kSource");
        result = QStringLiteral("ActionTextEither::GetSourceResult on Destination with Source Setting");
        break;
    case Kind::kNothing:
        result = std::optional<QString>();
        break;
    case Kind::kClipboard:
        result = ResultFromClipboard(XClipboardHistory::Get(0), wantsPlain);
        break;
    case Kind::kNamedClipboard:
    {
        ClipboardReference reference(mClipboard);
        reference.UpdateClipboardReference(false);
        const auto clip = reference.GetOrCreateClipboardDataSet();
        result = ResultFromClipboard(clip ? clip->GetClipboardDataSet() : nullptr, wantsPlain);
        break;
    }
    case Kind::kTriggerClipboard:
        result = ResultFromClipboard(TriggerClipboard::GetClipboardDataSet(true), wantsPlain);
        break;
    case Kind::kVariable:
    {
        const QString value =
            QVVariables::GetWithPassword(CurrentInstance(), mVariable.GetName(), QVVariables::AllowNil::Yes)
                .value_or(QString());
        result = std::optional<QString>(value);
        break;
    }
    case Kind::kText:
        result = std::optional<QString>(TokenText::GetResult(mText, {.mode = mProcessingMode}));
        break;
    case Kind::kCalculation:
        result = std::optional<QString>(Calculate::Calculate(Rare().calculation));
        break;
    case Kind::kEnvironmentVariable:
        result = Platform::EngineEnvironment::Value(Rare().environmentVariable);
        break;
    case Kind::kFile:
    {
        const std::optional<QString> path = FileReference::PathToActualPath(Rare().path);
        std::optional<QString> text;
        if (path && qvr::qvr_pathIsAbsolute(*path))
            text = ReadTextFile(*path);
        result.text = text;
        if (text)
            result.alwaysText = *text;
        else
        {
            const QString shown = path ? *path : TokenText::GetResult(Rare().path);
            result.alwaysText = QVFormat(qvr::localized(QStringLiteral("NoFileText")),
                                         shown.isEmpty() ? QStringLiteral("None") : shown);
        }
        result.attributedText = QVStyledText::FromPlain(result.alwaysText);
        break;
    }
    }
    QVAssertMessage(result.attributedText.has_value(), "result.attributedText");
    return result;
}

void ActionTextEither::UpdateClipboardReference(bool reset)
{
    if (mSourceType == Kind::kNamedClipboard)
        mClipboard.UpdateClipboardReference(reset);
}

void ActionTextEither::UpdateToDefaultValues(bool reset)
{
    mVariable.UpdateToDefaultValues(reset);
    UpdateClipboardReference(reset);
}

ActionTextEither::EditorAvailability ActionTextEither::AvailableInEditor() const
{
    switch (mSourceType)
    {
    case Kind::kNothing:
        return mAllowNothing ? EditorAvailability::kAvailable : EditorAvailability::kNotAvailable;
    case Kind::kSource:
        QVAssertMessage(false, "mSourceType != ActionTextSourceType::kSource");
        return EditorAvailability::kNotAvailable;
    case Kind::kClipboard:
    case Kind::kNamedClipboard:
    case Kind::kText:
    case Kind::kCalculation:
    case Kind::kFile:
        return EditorAvailability::kAvailable;
    case Kind::kTriggerClipboard:
    case Kind::kEnvironmentVariable:
        return EditorAvailability::kNotAvailable;
    case Kind::kVariable:
        return QVVariables::IsPasswordVariable(mVariable.GetName()) ? EditorAvailability::kPasswordVariable
                                                                    : EditorAvailability::kAvailable;
    }
    return EditorAvailability::kNotAvailable;
}

ActionTextResult ActionTextEither::SafeGetSourceResult(bool wantsPlain) const
{
    ActionTextResult result;
    switch (mSourceType)
    {
    case Kind::kNothing:
        result = std::optional<QString>();
        break;
    case Kind::kSource:
        QVAssertMessage(false, "mSourceType != ActionTextSourceType::kSource");
        result = QStringLiteral("ActionTextEither::GetSourceResult on Destination with Source Setting");
        break;
    case Kind::kClipboard:
        result = CutPreviewClipboard(ResultFromClipboard(XClipboardHistory::Copy(0), wantsPlain));
        break;
    case Kind::kNamedClipboard:
    {
        ClipboardReference reference(mClipboard);
        reference.UpdateClipboardReference(false);
        const auto clip = reference.GetOrCreateClipboardDataSet();
        result = CutPreviewClipboard(ResultFromClipboard(clip ? clip->GetClipboardDataSet() : nullptr, wantsPlain));
        break;
    }
    case Kind::kTriggerClipboard:
    case Kind::kEnvironmentVariable:
        result = std::optional<QString>(qvr::localized(QStringLiteral("kNotAvailableInEditor")));
        break;
    case Kind::kVariable:
        // The editor runs no macro: the variable is read as the editor's own instance sees it.
        result = std::optional<QString>(
            QVVariables::GetConcealPassword(VariableInstanceInformation::FromCurrent(), mVariable.GetName()));
        break;
    case Kind::kText:
        result = std::optional<QString>(
            TokenText::GetResult(mText.isNull() ? QString("") : mText, {.mode = mProcessingMode})
                .left(kPreviewResultLimit));
        break;
    case Kind::kCalculation:
        result = std::optional<QString>(Calculate::Calculate(Rare().calculation).left(kPreviewResultLimit));
        break;
    case Kind::kFile:
    {
        const std::optional<QString> path = FileReference::PathToActualPath(Rare().path);
        std::optional<QString> text;
        if (path && qvr::qvr_pathIsAbsolute(*path))
            text = ReadPreviewTextFile(*path);
        const QString shown = path ? *path : Rare().path;
        result.text = text;
        result.alwaysText = text ? *text
                                 : QVFormat(qvr::localized(QStringLiteral("NoFileText")),
                                            shown.isEmpty() ? QStringLiteral("None") : shown);
        result.attributedText = QVStyledText::FromPlain(result.alwaysText);
        break;
    }
    }
    QVAssertMessage(result.attributedText.has_value(), "result.attributedText");
    QVAssertMessage(!result.alwaysText.isNull(), "result.alwaysText");
    if (!result.attributedText)
        result.attributedText = QVStyledText::FromPlain(result.alwaysText);
    return result;
}

QVResult<void> ActionTextEither::SetFromAttributedString(const std::optional<QVStyledText>& text) const
{
    QString error;
    const QString plain = text ? text->String() : QString();
    switch (mSourceType)
    {
    case Kind::kNothing:
        QVAssertMessage(false, "check !kNothing");
        error = QStringLiteral("check !kNothing");
        break;
    case Kind::kSource:
        QVAssertMessage(false, "check !kSource");
        error = QStringLiteral("check !kSource");
        break;
    case Kind::kText:
        QVAssertMessage(false, "check !kText");
        error = QStringLiteral("check !kText");
        break;
    case Kind::kCalculation:
        QVAssertMessage(false, "check !kCalculation");
        error = QStringLiteral("check !kCalculation");
        break;
    case Kind::kClipboard:
        XClipboardHistory::PlaceInClipboard(qvr_getAsClipboardDataSet(text), false);
        break;
    case Kind::kNamedClipboard:
    {
        ClipboardReference reference(mClipboard);
        reference.UpdateClipboardReference(false);
        if (const auto clip = reference.GetOrCreateClipboardDataSet())
        {
            clip->SetClipboardDataSet(qvr_getAsClipboardDataSet(text));
            CSClipboardDomain::SaveClipData(QStringLiteral("EngineAction"));
        }
        else
            error =
                QVFormat(QStringLiteral("could not find named clipboard %@"), mClipboard.GetClipboardName());
        break;
    }
    case Kind::kTriggerClipboard:
    {
        const QVResult<void> set = TriggerClipboard::SetFromClipboardDataSet(qvr_getAsClipboardDataSet(text));
        QVAssertMessage(set || !set.error().isEmpty(), "good == !error");
        if (!set)
            error = set.error().isEmpty() ? QStringLiteral("could not set trigger clipboard") : set.error();
        break;
    }
    case Kind::kVariable:
        // An invalid name stores nothing, so it must not count as written.
        if (!QVVariables::Set(CurrentInstance(), mVariable.GetName(), plain, QVVariables::kFromEngineAction))
            error = QVFormat(QStringLiteral("could not set variable “%@”"), mVariable.GetName());
        break;
    case Kind::kEnvironmentVariable:
        // Into the engine's own map: setenv is unsafe once threads run; children receive the map.
        if (!Platform::EngineEnvironment::SetValue(Rare().environmentVariable, plain))
            error = QVFormat(QStringLiteral("could not set environment variable “%@”"),
                             Rare().environmentVariable);
        break;
    case Kind::kFile:
    {
        const std::optional<QString> path = FileReference::PathToActualPath(Rare().path);
        if (!path || !qvr::qvr_pathIsAbsolute(*path))
            error = QVFormat(QStringLiteral("Write File failed to get path “%@”"),
                             path.value_or(TokenText::GetResult(Rare().path)));
        else if (const int kind = qvr::fileKind(*path); kind == 2 || kind == 3)
            // A folder is never replaced by the text (nor moved aside): its contents would be lost.
            error = QVFormat(QStringLiteral("Write File failed to write file to %@ with error %@"), *path,
                             QStringLiteral("the path names a folder"));
        else
        {
            QSaveFile file(*path);
            const QByteArray bytes = plain.toUtf8();
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
                error = QVFormat(QStringLiteral("Write File failed to write file to %@ with error %@"), *path,
                                 file.errorString());
        }
        break;
    }
    }
    if (!error.isEmpty())
        return QVFailure(error);
    return {};
}

std::optional<QString> ActionTextEither::GetActionDescriptionString() const
{
    auto format = [](const char* key, const QString& argument)
    { return QVFormat(qvr::localized(QString::fromLatin1(key)), argument); };
    switch (mSourceType)
    {
    case Kind::kNothing:
        return qvr::localized(QStringLiteral("qvActionTextSourceNothing"));
    case Kind::kSource:
        return qvr::localized(QStringLiteral("qvActionTextSourceSource"));
    case Kind::kClipboard:
        return qvr::localized(QStringLiteral("qvActionTextSourceSystemClipboard"));
    case Kind::kTriggerClipboard:
        return qvr::localized(QStringLiteral("qvActionTextSourceTriggerClipboard"));
    case Kind::kNamedClipboard:
        return format("qvActionTextSourceNamedClipboardFormat", mClipboard.GetClipboardName());
    case Kind::kVariable:
        return format("qvActionTextSourceVariableFormat", mVariable.GetName());
    case Kind::kEnvironmentVariable:
        return format("qvActionTextSourceEnvironmentVariableFormat", Rare().environmentVariable);
    case Kind::kText:
        return format("qvActionTextSourceTextFormat", qvr::qvr_summaryText(mText, 50));
    case Kind::kCalculation:
        return format("qvActionTextSourceCalculationFormat", qvr::qvr_summaryText(Rare().calculation, 50));
    case Kind::kFile:
        return format("qvActionTextSourceFileFormat", qvr::qvr_summaryText(Rare().path, 50));
    }
    return std::nullopt;
}

XIcon ActionTextEither::GetXIcon() const
{
    static const XIcon clipboard(QVIconRegistry::kClipboardAction);
    static const XIcon variable(QVIconRegistry::kVariable);
    static const XIcon document(QVIconRegistry::kGenericDocument);
    switch (mSourceType)
    {
    case Kind::kNothing:
    case Kind::kText:
        return XIcon::PlainTextIcon();
    case Kind::kClipboard:
    case Kind::kNamedClipboard:
    case Kind::kTriggerClipboard:
        return clipboard;
    case Kind::kVariable:
    case Kind::kCalculation:
    case Kind::kEnvironmentVariable:
        return variable;
    case Kind::kFile:
        return document;
    case Kind::kSource:
        break;
    }
    QVAssertMessage(false, "false");
    return clipboard;
}

int ActionTextEither::CompareWithSame(const ActionTextEither& other) const
{
    if (mSourceType != other.mSourceType)
        return mSourceType < other.mSourceType ? -1 : 1;
    switch (mSourceType)
    {
    case Kind::kNamedClipboard:
        return SignInActionTextEither(mClipboard.CompareWithSame(other.mClipboard));
    case Kind::kVariable:
        return SignInActionTextEither(QVLocalizedStandardCompare(mVariable.GetName(), other.mVariable.GetName()));
    case Kind::kEnvironmentVariable:
        return SignInActionTextEither(QVLocalizedStandardCompare(Rare().environmentVariable, other.Rare().environmentVariable));
    case Kind::kText:
        if (const int c = SignInActionTextEither(QVLocalizedStandardCompare(mText, other.mText)))
            return c;
        return mProcessingMode == other.mProcessingMode ? 0
                                                        : (mProcessingMode < other.mProcessingMode ? -1 : 1);
    case Kind::kCalculation:
        return SignInActionTextEither(QVLocalizedStandardCompare(Rare().calculation, other.Rare().calculation));
    case Kind::kFile:
        return SignInActionTextEither(qvr::pathStandardCompare(Rare().path, other.Rare().path));
    default:
        return 0;
    }
}

void ActionTextEither::AddMatchStrings(StringSearchee& searchee) const
{
    switch (mSourceType)
    {
    case Kind::kNamedClipboard:
        mClipboard.AddMatchStrings(searchee);
        break;
    case Kind::kVariable:
        searchee.Add(mVariable.GetName());
        break;
    case Kind::kText:
        searchee.Add(mText);
        break;
    case Kind::kCalculation:
        searchee.Add(Rare().calculation);
        break;
    case Kind::kEnvironmentVariable:
        searchee.Add(Rare().environmentVariable);
        break;
    case Kind::kFile:
        searchee.Add(Rare().path);
        break;
    default:
        break;
    }
}

const ActionTextEither::RareTexts& ActionTextEither::Rare() const
{
    static const RareTexts defaults;
    return mRare ? *mRare : defaults;
}

template <QString ActionTextEither::RareTexts::*Text>
void ActionTextEither::SetRare(const QString& text)
{
    if (Rare().*Text == text)
        return;
    auto changed = std::make_shared<RareTexts>(Rare());
    (*changed).*Text = text;
    mRare = std::move(changed);
}

void ActionTextEither::SetEnvironmentVariable(const QString& name)
{
    SetRare<&RareTexts::environmentVariable>(name);
}

void ActionTextEither::SetCalculation(const QString& calculation)
{
    SetRare<&RareTexts::calculation>(calculation);
}

void ActionTextEither::SetPath(const QString& path)
{
    SetRare<&RareTexts::path>(path);
}

// A text of the rarer kinds, stored as a plain string key is: always written, a missing or
// unreadable one read as empty.
template <QString ActionTextEither::RareTexts::*Text>
PlistField<ActionTextEither> ActionTextEither::RareKey(const QString& key)
{
    using Field = PlistField<ActionTextEither>;
    static constexpr Field::Operations operations{
        [](ActionTextEither& either, const QVariant& stored, const Field&)
        { either.SetRare<Text>(PlistString(stored).value_or(QString())); },
        [](const ActionTextEither& either, QVariantMap& dictionary, const Field& field)
        { dictionary.insert(field.Key(), either.Rare().*Text); },
        [](const ActionTextEither& a, const ActionTextEither& b) { return a.Rare().*Text == b.Rare().*Text; },
        [](const ActionTextEither& from, ActionTextEither& to) { to.SetRare<Text>(from.Rare().*Text); },
        nullptr, // read back through saving
        nullptr,
        [](ActionTextEither& either, const Field::Default& value) { either.SetRare<Text>(value.string); },
        Field::Slot::String,
    };
    return Field(key, PlistWrite::Always, operations, {});
}

const PlistFields<ActionTextEither>& ActionTextEither::Fields(bool destination, bool sourceKeys)
{
    using Either = ActionTextEither;
    auto make = [](const char* FieldKeys::*spelling, const char* kindKey)
    {
        auto key = [spelling](const FieldKeys& keys) { return QString::fromLatin1(keys.*spelling); };
        return PlistFields<Either>{
            PlistKey<&Either::mSourceType>(QString::fromLatin1(kindKey), kActionTextSourceTypes,
                                           PlistWrite::Always)
                .ReadWith(
                    [](Either& either, const QVariant& value)
                    {
                        if (const std::optional<Kind> kind = kActionTextSourceTypes.Find(value))
                            either.mSourceType = *kind;
                    }),
            PlistKey<&Either::mText>(key(kTextKeys), QString(), PlistWrite::Always)
                .When([](const Either& either) { return either.mSourceType == Kind::kText; }),
            PlistKey<&Either::mProcessingMode>(key(kModeKeys), kTokenTextProcessingModes)
                .When([](const Either& either) { return either.mSourceType == Kind::kText; }),
            RareKey<&RareTexts::calculation>(key(kCalculationKeys))
                .When([](const Either& either) { return either.mSourceType == Kind::kCalculation; }),
            RareKey<&RareTexts::environmentVariable>(key(kEnvironmentKeys))
                .When([](const Either& either) { return either.mSourceType == Kind::kEnvironmentVariable; }),
            RareKey<&RareTexts::path>(key(kPathKeys))
                .When([](const Either& either) { return either.mSourceType == Kind::kFile; }),
        };
    };
    static const PlistFields<Either> plain = make(&FieldKeys::plain, "Source");
    static const PlistFields<Either> prefixed = make(&FieldKeys::prefixed, "Source");
    static const PlistFields<Either> destinationFields = make(&FieldKeys::destination, "Destination");
    return destination ? destinationFields : (sourceKeys ? prefixed : plain);
}

void ActionTextEither::SaveToDictionary(QVariantMap& dictionary, bool sourceKeys) const
{
    if (mSourceType == Kind::kSource)
        return;
    const bool destination = GetIsDestination();
    Fields(destination, sourceKeys).Save(*this, dictionary);
    auto key = [&](const FieldKeys& keys) { return Key(keys, destination, sourceKeys); };
    if (mSourceType == Kind::kNamedClipboard)
        mClipboard.SaveToDictionary(dictionary, key(kClipboardUIDKeys), key(kClipboardNameKeys));
    else if (mSourceType == Kind::kVariable)
        mVariable.SaveToDictionary(dictionary, key(kVariableKeys));
}

void ActionTextEither::InitializeFromDictionary(const QVariantMap& dictionary, bool sourceKeys)
{
    const bool destination = GetIsDestination();
    if (destination)
        mSourceType = Kind::kSource;
    Fields(destination, sourceKeys).Load(*this, dictionary);
    auto key = [&](const FieldKeys& keys) { return Key(keys, destination, sourceKeys); };
    if (mSourceType == Kind::kNamedClipboard)
    {
        mClipboard.InitializeFromDictionary(dictionary, key(kClipboardUIDKeys), key(kClipboardNameKeys));
        mClipboard.UpdateClipboardReference(false);
    }
    else if (mSourceType == Kind::kVariable)
        mVariable.LoadFromDictionary(dictionary, key(kVariableKeys), QStringLiteral("VarName"));
}

bool ActionTextEither::DictionaryHasSource(const QVariantMap& dictionary)
{
    return kActionTextSourceTypes.Find(dictionary.value(QStringLiteral("Source"))).has_value();
}
