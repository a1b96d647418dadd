#include "Actions/InterfaceControl/AScreenCapture.h"

#include "MFramework/XClipboardDataSet.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kScreenAreaKey = QStringLiteral("ScreenArea");
const QString kDestinationPrefix = QStringLiteral("Destination");
const QString kSourceKey = QStringLiteral("Source");
const QString kIndexKey = QStringLiteral("Index");
const QString kWindowNameKey = QStringLiteral("WindowName");

// The capture kinds files stored before the area became a dictionary of its own.
struct DeprecatedSource
{
    const char* name;
    ScreenAreaType type;
};
constexpr DeprecatedSource kDeprecatedScreenCaptureSourceTypeNames[] = {
    {"ScreenAll", ScreenAreaType::ScreenAll},
    {"ScreenMain", ScreenAreaType::ScreenMain},
    {"ScreenIndex", ScreenAreaType::ScreenIndex},
    {"WindowFront", ScreenAreaType::WindowFront},
    {"WindowName", ScreenAreaType::WindowName},
    {"WindowNameContaining", ScreenAreaType::WindowNameContaining},
    {"WindowNameMatching", ScreenAreaType::WindowNameMatching},
    {"WindowIndex", ScreenAreaType::WindowIndex},
};

constexpr float kCaptureCredit = 10;
} // namespace

QV_DEFINE_ACTION_MAKER(AScreenCapture)
{
    Q_UNUSED(kind);
    return std::make_unique<AScreenCapture>();
}

const PlistFields<AScreenCapture>& AScreenCapture::Fields()
{
    static const PlistFields<AScreenCapture> fields{
        PlistKey<&AScreenCapture::mIncludeShadows>(QStringLiteral("IncludeShadows"), true, PlistWrite::Always),
        PlistKey<&AScreenCapture::mAlwaysNominalResolution>(QStringLiteral("AlwaysNominalResolution"), false,
                                                            PlistWrite::Always),
    };
    return fields;
}

void AScreenCapture::CopyOtherMembers(const AScreenCapture& from)
{
    mArea = from.mArea;
    mDestination = from.mDestination;
}

void AScreenCapture::SaveOtherKeys(QVariantMap& dictionary) const
{
    dictionary.insert(kScreenAreaKey, mArea.CopyToPropertyList());
    mDestination.SaveToDictionary(dictionary, kDestinationPrefix);
}

void AScreenCapture::LoadOtherKeys(const QVariantMap& dictionary)
{
    mArea = HScreenArea();
    if (const auto found = dictionary.constFind(kScreenAreaKey); found != dictionary.constEnd())
        mArea.LoadFromPropertyList(*found);
    else
    {
        const QString source = PlistString(dictionary.value(kSourceKey)).value_or(QString());
        ScreenAreaType type = ScreenAreaType::ScreenAll;
        for (const DeprecatedSource& entry : kDeprecatedScreenCaptureSourceTypeNames)
            if (source == QLatin1StringView(entry.name))
                type = entry.type;
        mArea.SetType(type);
        if (ScreenAreaTypeUsesIndex(type))
            mArea.SetIndexExpression(PlistString(dictionary.value(kIndexKey)).value_or(QStringLiteral("2")));
        if (ScreenAreaTypeUsesWindowName(type))
            mArea.SetWindowName(PlistString(dictionary.value(kWindowNameKey)).value_or(QString("")));
    }
    mDestination = ClipboardTarget();
    mDestination.InitializeFromDictionary(dictionary, kDestinationPrefix);
}

QString AScreenCapture::InternalGetActionDescriptionString() const
{
    return QVFormat(qvr::localized(QStringLiteral("qvScreenCaptureTitle")).toUtf8().constData(),
                    mArea.GetDescription(false));
}

void AScreenCapture::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    mDestination.AddMatchStrings(searchee);
    mArea.AddMatchStrings(searchee);
}

float AScreenCapture::DoAction()
{
    float credit = 0;
    QVResult<QVImage> captured = mArea.Capture(mAlwaysNominalResolution, mIncludeShadows, &credit);
    if (!captured)
    {
        ThisActionFailed(QVFormat("Screen Capture failed to capture screen with error %@", captured.error()));
        return credit;
    }
    QVLog("ScreenCapture", "write image");
    const QVResult<void> written = mDestination.WriteClipboardDataSet(XClipboardDataSet::MakeShared(*captured));
    if (!written)
    {
        ThisActionFailed(QVFormat("Screen Capture failed to write result with error %@", written.error()));
        return credit;
    }
    return credit + kCaptureCredit;
}

void AScreenCapture::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mDestination.UpdateToDefaultValues(forNewAction);
}
