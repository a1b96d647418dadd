#include "Actions/EngineControl/AGetTouchBarSelection.h"

#include "Actions/Framework/HExecutorInterface.h"
#include "Actions/Sources/VariableContainer.h"
#include "Defines/QVVariables.h"
#include "MFramework/InsertText.h"
#include "Defines/VariableInstanceInformation.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/DecodeBarSeparated.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kButtonsKey = QStringLiteral("Buttons");
const QString kDisplayKindKey = QStringLiteral("DisplayKind");
const QString kVarNameKey = QStringLiteral("VarName");
const QString kSaveToPathKey = QStringLiteral("SaveToPath");
} // namespace

QV_DEFINE_ACTION_MAKER(AGetTouchBarSelection)
{
    Q_UNUSED(kind);
    return std::make_unique<AGetTouchBarSelection>();
}

AGetTouchBarSelectionInfo::AGetTouchBarSelectionInfo(const QStringList& buttons)
    : mWindow(HEngineWindows::Get().NewTouchBarSelection(buttons)), mNotAvailable(!mWindow)
{
}

AGetTouchBarSelectionInfo::~AGetTouchBarSelectionInfo()
{
    if (mWindow)
        mWindow->Close();
}

const PlistFields<AGetTouchBarSelection>& AGetTouchBarSelection::Fields()
{
    static const PlistFields<AGetTouchBarSelection> fields{
        PlistKey<&AGetTouchBarSelection::mButtons>(kButtonsKey, QStringLiteral("none"), PlistWrite::Always)
            .ForNew(QStringLiteral("One|Two|Three")),
        PlistKey<&AGetTouchBarSelection::mProcessingMode>(QStringLiteral("ProcessingMode"),
                                                          kTokenTextProcessingModes),
        PlistKey<&AGetTouchBarSelection::mDisplayKind>(kDisplayKindKey, kDisplayResultsKinds,
                                                       PlistWrite::Always, kDisplayResultsVariable),
        PlistKey<&AGetTouchBarSelection::mVariable>(kVarNameKey, QStringLiteral("VarName"),
                                                    PlistWrite::Always),
        PlistKey<&AGetTouchBarSelection::mSaveToPath>(kSaveToPathKey, QStringLiteral(""), PlistWrite::Always),
    };
    return fields;
}

QString AGetTouchBarSelection::InternalGetActionDescriptionString() const
{
    return QVFormat(qvr::localized(QStringLiteral("qvGetTouchBarSelectionTitleFormat")).toUtf8().constData(),
                    mButtons);
}

void AGetTouchBarSelection::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mButtons);
    searchee.Add(mVariable);
    searchee.Add(mSaveToPath);
}

float AGetTouchBarSelection::DoAction()
{
    QVAssertText(false, "false");
    return 0;
}

float AGetTouchBarSelection::DoAction(std::unique_ptr<HBaseExecutionInfo>& info)
{
    QVAssertText(mDisplayKind != kDisplayResultsNone && mDisplayKind != kDisplayResultsAsynchronously,
                 "mDisplayData.KindUsesResults()");
    DecodeBarSeparated decoder(mButtons);
    decoder.processingMode = mProcessingMode;
    info = std::make_unique<AGetTouchBarSelectionInfo>(decoder.entries());
    return 2;
}

bool AGetTouchBarSelection::IsActionCompleted(std::unique_ptr<HBaseExecutionInfo>& info)
{
    auto* selection = dynamic_cast<AGetTouchBarSelectionInfo*>(info.get());
    if (!selection)
        return true;
    if (selection->mInsert)
        return selection->mInsert->IsActionCompleted();
    if (selection->mNotAvailable)
    {
        selection->mNotAvailable = false;
        selection->mInsert = DisposeOfResult(QStringLiteral("Touch Bar Not Available"));
    }
    else if (selection->mWindow)
    {
        const std::optional<QString> result = selection->mWindow->Result();
        if (!result)
            return false;
        selection->mWindow.reset();
        selection->mInsert = DisposeOfResult(*result);
    }
    return !selection->mInsert || selection->mInsert->IsActionCompleted();
}

std::unique_ptr<InsertText> AGetTouchBarSelection::DisposeOfResult(const QString& result)
{
    QString error;
    std::unique_ptr<InsertText> job = DisplayResults::Display(
        mDisplayKind, HExecutorInterface::Get().SafeGetThisExecutionGroup(), VariableInstanceInformation::FromCurrent(),
        mVariable, ClipboardTarget(), mSaveToPath, qvr::localized(QStringLiteral("qvGetTouchBarSelectionTitle")),
        result, &error);
    if (!error.isEmpty())
        ThisActionFailed(error);
    return job;
}

void AGetTouchBarSelection::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mVariable = VariableContainer::DefaultName(mVariable, forNewAction);
}
