#include "Actions/EngineControl/ASendMessageToEditor.h"

#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kMessageUIDKey = QStringLiteral("MessageUID");
const QString kMessageResultKey = QStringLiteral("MessageResult");
} // namespace

QV_DEFINE_ACTION_MAKER(ASendMessageToEditor)
{
    Q_UNUSED(kind);
    return std::make_unique<ASendMessageToEditor>();
}

const PlistFields<ASendMessageToEditor>& ASendMessageToEditor::Fields()
{
    static const PlistFields<ASendMessageToEditor> fields{
        PlistKey<&ASendMessageToEditor::mMessageUID>(kMessageUIDKey, QStringLiteral(""), PlistWrite::Always),
        PlistKey<&ASendMessageToEditor::mMessageResult>(kMessageResultKey, QStringLiteral(""),
                                                        PlistWrite::Always),
    };
    return fields;
}

QString ASendMessageToEditor::InternalGetActionDescriptionString() const
{
    return QVFormat(
        qvr::localized(QStringLiteral("Send Message “%@” to Editor with UID “%@”")).toUtf8().constData(),
        mMessageResult, mMessageUID);
}

void ASendMessageToEditor::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mMessageResult);
    searchee.Add(mMessageUID);
}

float ASendMessageToEditor::DoAction()
{
    XNotificationCenter::PostNotification(QStringLiteral("QV_MessageResponse"),
                                          QVariantMap{{QStringLiteral("MessageUID"), mMessageUID},
                                                      {QStringLiteral("MessageResult"), mMessageResult}},
                                          true);
    return 0;
}
