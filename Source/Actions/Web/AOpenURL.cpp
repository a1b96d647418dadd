#include "Actions/Web/AOpenURL.h"

#include "Actions/Web/AGetURL.h"
#include "Defines/QVPreferences.h"
#include "Platform/Clock.h"
#include "Platform/Desktop.h"
#include "Platform/FileOpener.h"
#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kOpenURLURLKey = QStringLiteral("URL");
const QString kIsDefaultApplicationKey = QStringLiteral("IsDefaultApplication");
const QString kApplicationKey = QStringLiteral("Application");
const QString kOpenInBackgroundKey = QStringLiteral("OpenInBackground");
} // namespace

QVResult<void> OpenWithApplication(const QString& target, const std::optional<QString>& applicationPath,
                                   const std::shared_ptr<std::optional<bool>>& handed)
{
    if (applicationPath)
    {
        QVResult<void> launched = Platform::XDesktop::Current().LaunchApplication(*applicationPath, {target});
        *handed = launched.ok();
        return launched;
    }
    return Platform::OpenWithDefaultApplication(target,
                                                [weak = std::weak_ptr(handed)](bool opened)
                                                {
                                                    if (const auto answer = weak.lock())
                                                        *answer = opened;
                                                });
}

QV_DEFINE_ACTION_MAKER(AOpenURL)
{
    Q_UNUSED(kind);
    return std::make_unique<AOpenURL>();
}

AOpenURL::AOpenURL() : mURL(qvr::localized(QStringLiteral("qvDefaultOpenURLValue")))
{
    TakeFieldDefaults();
}

const PlistFields<AOpenURL>& AOpenURL::Fields()
{
    static const PlistFields<AOpenURL> fields{
        PlistKey<&AOpenURL::mProcessingMode>(QStringLiteral("ProcessingMode"), kTokenTextProcessingModes,
                                             PlistWrite::IfNotDefault),
        PlistKey<&AOpenURL::mOpenInBackground>(QStringLiteral("OpenInBackground"), false,
                                               PlistWrite::IfNotDefault),
    };
    return fields;
}

void AOpenURL::SaveOtherKeys(QVariantMap& dictionary) const
{
    dictionary.insert(kOpenURLURLKey, mURL);
    dictionary.insert(kIsDefaultApplicationKey, mDefaultApplication);
    if (!mDefaultApplication)
        dictionary.insert(kApplicationKey, mApplication.CopyToPropertyList());
}

void AOpenURL::LoadOtherKeys(const QVariantMap& dictionary)
{
    mURL = PlistString(dictionary.value(kOpenURLURLKey))
               .value_or(qvr::localized(QStringLiteral("qvDefaultOpenURLValue")));
    mDefaultApplication = PlistBool(dictionary.value(kIsDefaultApplicationKey)).value_or(true);
    mApplication.Reset();
    if (!mDefaultApplication)
    {
        if (const std::optional<QVariantMap> application = PlistDictionary(dictionary.value(kApplicationKey)))
            mApplication.LoadFromPropertyList(*application);
        if (!mApplication.HasValue())
            mDefaultApplication = true;
    }
}

void AOpenURL::CopyOtherMembers(const AOpenURL& from)
{
    mURL = from.mURL;
    mDefaultApplication = from.mDefaultApplication;
    mApplication = from.mApplication;
}

QString AOpenURL::InternalGetActionDescriptionString() const
{
    return QVFormat(qvr::localized(QStringLiteral("qvOpenURLTitleFormat")), mURL);
}

QStringList AOpenURL::GetAddActionByNameExtraSearchString() const
{
    return {QStringLiteral("web"), QStringLiteral("website"), QStringLiteral("http"),
            QStringLiteral("https")};
}

void AOpenURL::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mURL);
}

float AOpenURL::DoAction()
{
    mStart = Platform::Clock::Get().EventTime();
    mDelay = QVPreferences::Get(QVPreferences::kOpenURLDelayID);
    float value = 0;
    const QString expanded = TokenText::GetResult(mURL, {.mode = mProcessingMode, .timeSaved = &value});
    const float credit = value + 5 + 0.025f * float(mURL.size());
    const QUrl url = StrictURL(expanded);
    if (!url.isValid())
    {
        ThisActionFailed(QVFormat(qvr::localized(QStringLiteral("OpenURLInvalidURL")), mURL));
        return credit;
    }
    std::optional<QString> application;
    if (!mDefaultApplication)
    {
        application = mApplication.GetPath();
        if (!application)
        {
            ThisActionFailed(QVFormat(qvr::localized(QStringLiteral("OpenURLFailedURL")), expanded));
            return credit;
        }
    }
    mExpanded = expanded;
    mHanded = std::make_shared<std::optional<bool>>();
    if (!OpenWithApplication(url.toString(QUrl::FullyEncoded), application, mHanded))
    {
        mHanded.reset();
        ThisActionFailed(QVFormat(qvr::localized(QStringLiteral("OpenURLFailedURL")), expanded));
    }
    return credit;
}

bool AOpenURL::IsActionCompleted()
{
    const double now = Platform::Clock::Get().EventTime();
    if (mHanded && !mHanded->has_value() && now <= mStart + kOpenHandlerAnswerWait)
        return false;
    if (mHanded && mHanded->has_value() && !**mHanded)
    {
        mHanded.reset();
        ThisActionFailed(QVFormat(qvr::localized(QStringLiteral("OpenURLFailedURL")), mExpanded));
        return true;
    }
    return now > mStart + mDelay;
}

void AOpenURL::ActionAborted()
{
    mHanded.reset();
}

bool AOpenURL::URLIsValid() const
{
    return StrictURL(TokenText::GetResult(mURL, {.mode = mProcessingMode, .conceal = kYes})).isValid();
}
