#include "Actions/Mail/ASendSMS.h"

#include <mutex>

#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XErrorHandler.h"

const QString ASendSMS::kNotAvailable = QStringLiteral("Sending messages is not available on this system");

QV_DEFINE_ACTION_MAKER(ASendSMS)
{
    Q_UNUSED(kind);
    return std::make_unique<ASendSMS>();
}

const PlistFields<ASendSMS>& ASendSMS::Fields()
{
    static const PlistFields<ASendSMS> fields{
        PlistKey<&ASendSMS::mTo>(QStringLiteral("To"), QStringLiteral(""), PlistWrite::Always),
        PlistKey<&ASendSMS::mContent>(QStringLiteral("Content"), QStringLiteral(""), PlistWrite::Always),
        PlistKey<&ASendSMS::mSendiMessage>(QStringLiteral("SendiMessage"), false, PlistWrite::IfNotDefault),
    };
    return fields;
}

QString ASendSMS::InternalGetActionDescriptionString() const
{
    return QVFormat(qvr::localized(mSendiMessage ? QStringLiteral("aSendSMSiMessage_DescriptionFormat")
                                                 : QStringLiteral("aSendSMS_DescriptionFormat")),
                    mTo);
}

QString ASendSMS::GetNewActionTitle() const
{
    return qvr::localized(mSendiMessage ? QStringLiteral("sSendiMessage") : QStringLiteral("sSendSMS"));
}

void ASendSMS::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mTo);
    searchee.Add(mContent);
}

float ASendSMS::DoAction()
{
    float toSaved = 0;
    float contentSaved = 0;
    TokenText::GetResult(mTo, {.timeSaved = &toSaved});
    TokenText::GetResult(mContent, {.timeSaved = &contentSaved});
    ThisActionFailed(kNotAvailable);
    return toSaved + contentSaved + 2;
}

void ASendSMS::CacheBuddies(bool force)
{
    Q_UNUSED(force);
    static std::once_flag logged;
    std::call_once(logged, [] { QVLog("always", "Messages is not available on this system"); });
}

QStringList ASendSMS::GetBuddies()
{
    CacheBuddies(true);
    return QStringList();
}
