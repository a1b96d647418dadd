#include "Actions/Images/ADisplayImage.h"

#include "Actions/Executor/HEngineWindows.h"
#include "Actions/Executor/HExecuteActionListManager.h"
#include "MFramework/XClipboardDataSet.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kDisplayImageTargetPrefix = QStringLiteral("Target");
constexpr float kDisplayImageCredit = 5;
} // namespace

QV_DEFINE_ACTION_MAKER(ADisplayImage)
{
    Q_UNUSED(kind);
    return std::make_unique<ADisplayImage>();
}

const PlistFields<ADisplayImage>& ADisplayImage::Fields()
{
    static const PlistFields<ADisplayImage> fields{};
    return fields;
}

void ADisplayImage::SaveOtherKeys(QVariantMap& dictionary) const
{
    mTarget.SaveToDictionary(dictionary, kDisplayImageTargetPrefix);
}

void ADisplayImage::LoadOtherKeys(const QVariantMap& dictionary)
{
    mTarget.InitializeFromDictionary(dictionary, kDisplayImageTargetPrefix);
}

QString ADisplayImage::InternalGetActionDescriptionString() const
{
    return QVFormat(qvr::localized(QStringLiteral("qvDisplayImageFormat")), mTarget.GetDisplayName());
}

void ADisplayImage::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    mTarget.AddMatchStrings(searchee);
}

float ADisplayImage::DoAction()
{
    const std::shared_ptr<XClipboardDataSet> contents = mTarget.GetClipboardDataSet();
    if (!contents)
        return kDisplayImageCredit;
    const QVResult<int64_t> window = HEngineWindows::Get().DisplayImage(contents);
    // The action never fails: a missing window is recorded and the macro goes on.
    if (!window)
        RecordFailure(window.error());
    else if (*window != 0)
        HExecuteActionListManager::SetExecutingLastWindowID(*window);
    return kDisplayImageCredit;
}

void ADisplayImage::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mTarget.UpdateToDefaultValues(forNewAction);
}
