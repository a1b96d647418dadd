#include "Actions/Web/AGetURL.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include "Actions/Framework/HExecutorInterface.h"
#include "Defines/QVPreferences.h"
#include "Defines/VariableInstanceInformation.h"
#include "MFramework/InsertText.h"
#include "Platform/QVFormat.h"
#include "Triggers/TRemoteTrigger.h"
#include "Utility/Images/QVImage.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kRemoteTriggerKey = QStringLiteral("RemoteTrigger");
const QString kURLKey = QStringLiteral("URL");
const QString kParameterKey = QStringLiteral("Parameter");
const QString kParameterProcessingKey = QStringLiteral("ParameterProcessing");
const QString kTrimResultsKey = QStringLiteral("TrimResults");

ParameterProcessingModeType DefaultParameterProcessing(bool remoteTrigger)
{
    return remoteTrigger ? kParameterProcessingAll : kParameterProcessingSome;
}

DisplayResultsKind DefaultDisplayKind(bool remoteTrigger)
{
    return remoteTrigger ? kDisplayResultsNone : kDisplayResultsVariable;
}

// UTF-8 through Qt's decoder (strict, and much faster on large bodies), else the general rule.
QString BodyText(const QByteArray& body)
{
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(body);
    return decoder.hasError() ? qvr::qvr_stringWithData(body) : text;
}

QString RemoteTriggerPrefix()
{
    return qvr::localized(QStringLiteral("qvRemoteTriggerURLPrefix"));
}

bool IsFetchedScheme(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https" || scheme == u"file";
}
} // namespace

QString EncodeURLParameter(const QString& parameter, ParameterProcessingModeType mode)
{
    if (mode == kParameterProcessingNone)
        return parameter;
    static constexpr char kHex[] = "0123456789ABCDEF";
    const QByteArray utf8 = parameter.toUtf8();
    QString out;
    out.reserve(utf8.size() * 3);
    for (const char ch : utf8)
    {
        const auto b = static_cast<unsigned char>(ch);
        const bool keep = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                          (mode == kParameterProcessingSome && (b == '=' || b == '&'));
        if (keep)
            out += QLatin1Char(char(b));
        else
        {
            out += QLatin1Char('%');
            out += QLatin1Char(kHex[b >> 4]);
            out += QLatin1Char(kHex[b & 0xF]);
        }
    }
    return out;
}

QString ReplaceURLQuery(const QString& url, const QString& encoded)
{
    static const QRegularExpression query(QStringLiteral("[?].*"));
    QString replaced = url;
    replaced.replace(query, QString());
    return replaced + u'?' + encoded;
}

qint64 GetURLMaximumSize()
{
    // Never unbounded: a zero or negative setting falls back to the default.
    const qint64 stored = QVPreferences::Get(QVPreferences::kGetURLMaximumSizeID);
    return stored > 0 ? stored : QVPreferences::kGetURLMaximumSizeID.defaultValue;
}

QUrl StrictURL(const QString& text)
{
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || text.contains(u' '))
        return QUrl();
    return url;
}

// ---- AGetURLInfo

AGetURLInfo::AGetURLInfo(const QUrl& url, bool allowImage, HTTPGetLimits limits) : mAllowImage(allowImage)
{
    mRequest = HTTPGet::connectionWithURL(url, this, limits);
}

AGetURLInfo::~AGetURLInfo()
{
    if (mRequest)
        mRequest->abort();
}

void AGetURLInfo::HTTPGetFinished(const QByteArray& body, int)
{
    mBody = body;
    mRequest.reset();
}

void AGetURLInfo::HTTPGetFailed(const HTTPGetError& error)
{
    // A response with an error status is still the server's answer: its body is the result. A
    // transfer that broke off after the status line is a failure.
    if (error.domain == u"HTTPGet" && error.httpStatus != 0 && error.code == error.httpStatus)
        mBody = error.body;
    else
        mError = error.localizedDescription;
    mRequest.reset();
}

bool AGetURLInfo::IsActionCompleted(const DisplayResults::Data& display, bool trimResults,
                                    const std::function<void(const QString&)>& fail)
{
    if (mRequest)
        return false;
    if (mError)
        return true;
    if (mBody)
    {
        const QByteArray body = std::move(*mBody);
        mBody.reset();
        QString error;
        std::optional<QVImage> image;
        if (mAllowImage)
            image = QVImage::FromEncodedData(body);
        if (image && image->HasPixels())
            display.DisplayResults(*image, &error);
        else
        {
            QString text = BodyText(body);
            if (trimResults)
                text = text.trimmed();
            mPendingDisplay = display.DisplayResults(text, QStringLiteral("qvGetURLResultsTitle"), &error);
        }
        if (!error.isEmpty())
            fail(QVFormat("Get URL failed, %@", error));
    }
    if (mPendingDisplay && mPendingDisplay->IsActionCompleted())
        mPendingDisplay.reset();
    return !mPendingDisplay;
}

// ---- AGetURL

QV_DEFINE_ACTION_MAKER(AGetURL)
{
    Q_UNUSED(kind);
    return std::make_unique<AGetURL>();
}

AGetURL::AGetURL() : mURL(GetURLDefaultURL(false))
{
    TakeFieldDefaults();
}

const PlistFields<AGetURL>& AGetURL::Fields()
{
    static const PlistFields<AGetURL> fields{
        PlistKey<&AGetURL::mProcessingMode>(QStringLiteral("ProcessingMode"), kTokenTextProcessingModes,
                                            PlistWrite::IfNotDefault),
    };
    return fields;
}

QString AGetURL::GetURLDefaultURL(bool remoteTrigger)
{
    return qvr::localized(remoteTrigger ? QStringLiteral("qvDefaultRemoteTriggerURLValue")
                                        : QStringLiteral("qvDefaultGetURLValue"));
}

void AGetURL::SaveOtherKeys(QVariantMap& dictionary) const
{
    if (mRemoteTrigger)
        dictionary.insert(kRemoteTriggerKey, true);
    dictionary.insert(kURLKey, mURL);
    if (!mParameter.isEmpty())
        dictionary.insert(kParameterKey, mParameter);
    if (mParameterProcessing != DefaultParameterProcessing(mRemoteTrigger))
        dictionary.insert(kParameterProcessingKey,
                          kParameterProcessingModeTypes.StoredName(mParameterProcessing));
    dictionary.insert(kTrimResultsKey, mTrimResults);
    mDisplay.SaveToDictionary(dictionary);
}

void AGetURL::LoadOtherKeys(const QVariantMap& dictionary)
{
    // The flag chooses the defaults of the other keys.
    mRemoteTrigger = PlistBool(dictionary.value(kRemoteTriggerKey)).value_or(false);
    mURL = PlistString(dictionary.value(kURLKey)).value_or(GetURLDefaultURL(mRemoteTrigger));
    mParameter = PlistString(dictionary.value(kParameterKey)).value_or(QString());
    mParameterProcessing = kParameterProcessingModeTypes.Find(dictionary.value(kParameterProcessingKey))
                               .value_or(DefaultParameterProcessing(mRemoteTrigger));
    mTrimResults = PlistBool(dictionary.value(kTrimResultsKey)).value_or(true);
    mDisplay = DisplayResults::Data(DefaultDisplayKind(mRemoteTrigger));
    mDisplay.InitializeFromDictionary(dictionary);
}

void AGetURL::CopyOtherMembers(const AGetURL& from)
{
    mRemoteTrigger = from.mRemoteTrigger;
    mURL = from.mURL;
    mParameter = from.mParameter;
    mParameterProcessing = from.mParameterProcessing;
    mDisplay = from.mDisplay;
    mTrimResults = from.mTrimResults;
}

QString AGetURL::GetJustURL(const QString& text) const
{
    if (mRemoteTrigger)
    {
        const QString prefix = RemoteTriggerPrefix();
        if (!prefix.isEmpty() && text.startsWith(prefix))
            return text.mid(prefix.size());
    }
    return text;
}

QString AGetURL::GetFullURL(const QString& text) const
{
    return mRemoteTrigger ? RemoteTriggerPrefix() + GetJustURL(text) : text;
}

QString AGetURL::InternalGetActionDescriptionString() const
{
    return QVFormat(qvr::localized(mRemoteTrigger ? QStringLiteral("qvRemoteTriggerURLTitleFormat")
                                                  : QStringLiteral("qvGetURLTitleFormat")),
                    mURL);
}

QString AGetURL::GetNewActionTitle() const
{
    return qvr::localized(mRemoteTrigger ? QStringLiteral("hkRemoteTrigger") : QStringLiteral("hkGetURL"));
}

QStringList AGetURL::GetAddActionByNameExtraSearchString() const
{
    return {QStringLiteral("web"), QStringLiteral("website"), QStringLiteral("http"),
            QStringLiteral("https")};
}

void AGetURL::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mURL);
    mDisplay.AddMatchStrings(searchee);
}

float AGetURL::DoAction()
{
    // Get URL always runs with its execution information.
    QVAssertMessage(false, "false");
    return 0;
}

float AGetURL::DoAction(std::unique_ptr<HBaseExecutionInfo>& info)
{
    const QString fullURL = GetFullURL(mURL);
    float urlValue = 0;
    float parameterValue = 0;
    QString expanded = TokenText::GetResult(fullURL, {.mode = mProcessingMode, .timeSaved = &urlValue});
    const QString parameter =
        TokenText::GetResult(mParameter, {.mode = mProcessingMode, .timeSaved = &parameterValue});
    if (!parameter.isEmpty())
        expanded = ReplaceURLQuery(expanded, EncodeURLParameter(parameter, mParameterProcessing));
    const float credit = urlValue + parameterValue + 5 + 0.025f * float(fullURL.size());

    const QUrl url = StrictURL(expanded);
    if (!url.isValid())
    {
        ThisActionFailed(QVFormat(qvr::localized(QStringLiteral("GetURLInvalidURL")),
                                  expanded.isEmpty() ? fullURL : expanded));
        return credit;
    }
    if (!IsFetchedScheme(url))
    {
        ThisActionFailed(
            QVFormat("Get URL failed with error %@",
                     QVFormat("only http, https and file URLs are fetched, not %@", url.scheme())));
        return credit;
    }
    if (url.isLocalFile() && !QFileInfo(url.toLocalFile()).isFile())
    {
        // Only regular files: a pipe or a device could block the engine or never end.
        ThisActionFailed(QVFormat("Get URL failed with error %@",
                                  QVFormat("%@ is not a regular file", url.toLocalFile())));
        return credit;
    }
    // A body past the engine's bound fails as soon as it passes it. The action's time-out ends
    // the transfer (dropping its information aborts it) with the outcome its settings choose;
    // the fetch's own deadline, a moment later, only backs that up, so neither a huge body nor a
    // slow trickle outlives the action even when its time-out cannot run.
    HTTPGetLimits limits;
    limits.maximumSize = GetURLMaximumSize();
    if (mDisplay.GetKind() == kDisplayResultsAsynchronously)
    {
        limits.deadline = kAsynchronousGetURLDeadline;
        HTTPGet::connectionWithNoResultWithURL(url, limits);
    }
    else
    {
        limits.deadline = TimeOutPeriod() + kGetURLDeadlineGrace;
        info = std::make_unique<AGetURLInfo>(url, mDisplay.KindCouldBeImage(), limits);
    }
    return credit;
}

bool AGetURL::IsActionCompleted(std::unique_ptr<HBaseExecutionInfo>& info)
{
    if (mDisplay.GetKind() == kDisplayResultsAsynchronously)
        return true;
    auto* fetch = dynamic_cast<AGetURLInfo*>(info.get());
    if (!fetch)
    {
        QVAssertMessage(false, "ainfo");
        return true;
    }
    const bool completed = fetch->IsActionCompleted(
        mDisplay, mTrimResults, [this](const QString& message) { ThisActionFailed(message); });
    if (fetch->Error())
        ThisActionFailed(QVFormat("Get URL failed with error %@", *fetch->Error()));
    return completed;
}

void AGetURL::ActionAborted(std::unique_ptr<HBaseExecutionInfo>& info)
{
    info.reset();
}

bool AGetURL::URLIsValid(const QString& text) const
{
    const QString expanded =
        TokenText::GetResult(GetFullURL(text), {.mode = mProcessingMode, .conceal = kYes});
    if (!StrictURL(expanded).isValid())
        return false;
    if (!mRemoteTrigger)
        return true;
    QString name = expanded;
    const QString prefix = RemoteTriggerPrefix();
    if (name.startsWith(prefix))
        name.remove(0, prefix.size());
    static const QRegularExpression kQuery(QStringLiteral("[?].*"), QRegularExpression::DotMatchesEverythingOption);
    name.remove(kQuery);
    return TRemoteTrigger::IsNameValid(true, name);
}

void AGetURL::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mDisplay.UpdateToDefaultValues(forNewAction);
}
