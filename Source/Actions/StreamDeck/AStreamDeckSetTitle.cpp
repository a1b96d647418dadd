#include "Actions/StreamDeck/AStreamDeckSetTitle.h"

#include "Actions/StreamDeck/StreamDeckMessages.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

QV_DEFINE_ACTION_MAKER(AStreamDeckSetTitle)
{
    Q_UNUSED(kind);
    return std::make_unique<AStreamDeckSetTitle>();
}

const PlistFields<AStreamDeckSetTitle>& AStreamDeckSetTitle::Fields()
{
    static const PlistFields<AStreamDeckSetTitle> fields{
        PlistKey<&AStreamDeckSetTitle::mButtonID>(QStringLiteral("ButtonID"), StreamDeckMessages::kDefaultButtonID,
                                                  PlistWrite::Always),
        PlistKey<&AStreamDeckSetTitle::mTitle>(QStringLiteral("Title"), QString(""), PlistWrite::Always),
        PlistKey<&AStreamDeckSetTitle::mProcessingMode>(QStringLiteral("ProcessingMode"), kTokenTextProcessingModes,
                                                        PlistWrite::IfNotDefault),
    };
    return fields;
}

void AStreamDeckSetTitle::SetButtonID(const QString& buttonID)
{
    QVAssertText(!buttonID.isNull(), "inButtonID");
    mButtonID = buttonID.trimmed();
}

QString AStreamDeckSetTitle::InternalGetActionDescriptionString() const
{
    return QVFormat(qvr::localized(QStringLiteral("aStreamDeckSetTitle_DescriptionFormat")), mButtonID, mTitle);
}

QString AStreamDeckSetTitle::GetTransformationResult(float* timeSaved) const
{
    return TokenText::GetResult(mTitle, {.mode = mProcessingMode, .timeSaved = timeSaved});
}

float AStreamDeckSetTitle::DoAction()
{
    float titleCredit = 0;
    float idCredit = 0;
    const QString title = GetTransformationResult(&titleCredit);
    const QString buttonID = StreamDeckMessages::ExpandedButtonID(mButtonID, &idCredit);
    XNotificationCenter::PostNotification(
        StreamDeckMessages::kSetTitle,
        QVariantMap{{StreamDeckMessages::kIDKey, buttonID}, {StreamDeckMessages::kTitleKey, title}});
    return titleCredit + idCredit + 0.02f;
}
