#include "Actions/Prompts/ADisplayProgress.h"

#include "Actions/Executor/DisplayProgressController.h"
#include "Actions/Executor/HEngineWindows.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/Calculate.h"
#include "Utility/Tokens/TokenText.h"

QV_DEFINE_ACTION_MAKER(ADisplayProgress)
{
    Q_UNUSED(kind);
    return std::make_unique<ADisplayProgress>();
}

const PlistFields<ADisplayProgress>& ADisplayProgress::Fields()
{
    static const PlistFields<ADisplayProgress> fields{
        PlistKey<&ADisplayProgress::mTitle>(QStringLiteral("Title"), QStringLiteral("Quavrel Progress"),
                                            PlistWrite::Always),
        PlistKey<&ADisplayProgress::mProgress>(QStringLiteral("Progress"), QStringLiteral("50"), PlistWrite::Always),
    };
    return fields;
}

QString ADisplayProgress::InternalGetActionDescriptionString() const
{
    return QVFormat(qvr::localized(QStringLiteral("hkDisplayProgressTitle")), mTitle);
}

void ADisplayProgress::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mTitle);
    searchee.Add(mProgress);
}

float ADisplayProgress::DoAction()
{
    double progress = 0;
    if (!Calculate::CalculateValue(mProgress, progress))
    {
        ThisActionFailed(QVFormat("Display Progress failed to calculate %@", mProgress));
        return 0;
    }
    float estimate = 0;
    const QString title = TokenText::GetResult(mTitle, {.timeSaved = &estimate});
    if (!DisplayProgressController::DisplayWithTitle(title, progress))
        RecordFailure(EngineWindowNotAvailable(QStringLiteral("progress window")));
    return estimate + 1;
}
