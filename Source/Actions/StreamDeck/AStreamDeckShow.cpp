#include "Actions/StreamDeck/AStreamDeckShow.h"

#include "Actions/StreamDeck/StreamDeckMessages.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

QV_DEFINE_ACTION_MAKER(AStreamDeckShow)
{
    Q_UNUSED(kind);
    return std::make_unique<AStreamDeckShow>();
}

const PlistFields<AStreamDeckShow>& AStreamDeckShow::Fields()
{
    static const PlistFields<AStreamDeckShow> fields{
        PlistKey<&AStreamDeckShow::mButtonID>(QStringLiteral("ButtonID"), StreamDeckMessages::kDefaultButtonID,
                                              PlistWrite::Always),
        PlistKey<&AStreamDeckShow::mAlert>(QStringLiteral("Alert"), false, PlistWrite::IfNotDefault),
    };
    return fields;
}

void AStreamDeckShow::SetButtonID(const QString& buttonID)
{
    QVAssertText(!buttonID.isNull(), "inButtonID");
    mButtonID = buttonID.trimmed();
}

QString AStreamDeckShow::GetActionTitle() const
{
    return qvr::localized(QStringLiteral("aStreamDeckShow%1").arg(mAlert ? 1 : 0));
}

QString AStreamDeckShow::InternalGetActionDescriptionString() const
{
    return QVFormat(qvr::localized(QStringLiteral("aStreamDeckShow%1_DescriptionFormat").arg(mAlert ? 1 : 0)),
                    mButtonID);
}

float AStreamDeckShow::DoAction()
{
    float credit = 0;
    const QString buttonID = StreamDeckMessages::ExpandedButtonID(mButtonID, &credit);
    XNotificationCenter::PostNotification(mAlert ? StreamDeckMessages::kShowAlert : StreamDeckMessages::kShowOK,
                                          QVariantMap{{StreamDeckMessages::kIDKey, buttonID}});
    return credit + 2;
}
