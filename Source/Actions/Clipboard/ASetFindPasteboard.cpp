#include "Actions/Clipboard/ASetFindPasteboard.h"

#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVDisplayText.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XErrorHandler.h"

namespace
{
QString& KeptFindText()
{
    static QString text;
    return text;
}
} // namespace

QV_DEFINE_ACTION_MAKER(ASetFindPasteboard)
{
    Q_UNUSED(kind);
    return std::make_unique<ASetFindPasteboard>();
}

ASetFindPasteboard::ASetFindPasteboard()
{
    TakeFieldDefaults();
}

const PlistFields<ASetFindPasteboard>& ASetFindPasteboard::Fields()
{
    static const PlistFields<ASetFindPasteboard> fields{
        PlistKey<&ASetFindPasteboard::mText>(QStringLiteral("Text"), QString(), PlistWrite::Always),
    };
    return fields;
}

QString ASetFindPasteboard::InternalGetActionDescriptionString() const
{
    return QVFormat(qvr::localized(QStringLiteral("aSetFindPasteboard_DescriptionFormat")).toUtf8().constData(),
                    qvr::qvr_summaryText(mText, 50));
}

void ASetFindPasteboard::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mText);
}

QString ASetFindPasteboard::FindText()
{
    return KeptFindText();
}

float ASetFindPasteboard::DoAction()
{
    float timeSaved = 0;
    KeptFindText() = TokenText::GetResult(mText, {.timeSaved = &timeSaved});
    static bool told = false;
    if (!told)
    {
        told = true;
        QVLog("always", "The shared find text is not available on this system");
    }
    return timeSaved;
}
