#include "Actions/Location/AGetLocation.h"

#include "Actions/Location/AGetLocationInfo.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"

namespace
{
constexpr float kGetLocationCredit = 2;
} // namespace

QV_DEFINE_ACTION_MAKER(AGetLocation)
{
    Q_UNUSED(kind);
    return std::make_unique<AGetLocation>();
}

const PlistFields<AGetLocation>& AGetLocation::Fields()
{
    static const PlistFields<AGetLocation> fields{};
    return fields;
}

QString AGetLocation::InternalGetActionDescriptionString() const
{
    return GetActionTitle();
}

void AGetLocation::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    mDisplay.AddMatchStrings(searchee);
}

void AGetLocation::SetVariable(const QString& name)
{
    QVAssertText(!name.isNull(), "inVariable");
    mDisplay.SetVariable(name.isNull() ? QString("") : name);
}

void AGetLocation::SetSaveToPath(const QString& path)
{
    QVAssertText(!path.isNull(), "inSaveToPath");
    mDisplay.SetSaveToPath(path.isNull() ? QString("") : path);
}

QString AGetLocation::ResultText(double latitude, double longitude)
{
    // QString::number formats in the C locale whatever the user's.
    return QString::number(latitude, 'f', 6) + u',' + QString::number(longitude, 'f', 6);
}

float AGetLocation::DoAction()
{
    QVAssertText(false, "false");
    return 0;
}

float AGetLocation::DoAction(std::unique_ptr<HBaseExecutionInfo>& info)
{
    info = std::make_unique<AGetLocationInfo>();
    return kGetLocationCredit;
}

bool AGetLocation::IsActionCompleted(std::unique_ptr<HBaseExecutionInfo>& info)
{
    auto* run = dynamic_cast<AGetLocationInfo*>(info.get());
    if (!run)
    {
        QVAssertText(false, "ainfo");
        return true;
    }
    if (Platform::GetLocationInterface* request = run->Request())
    {
        if (!request->isDone())
            return false;
        if (request->error())
        {
            ThisActionFailed(QVFormat("Get Location Action %@", *request->error()));
            return true;
        }
        const auto [latitude, longitude] = request->coordinate();
        QString error;
        run->PendingInsert() = mDisplay.DisplayResults(ResultText(latitude, longitude),
                                                       QStringLiteral("qvGetLocationResultsTitle"), &error);
        if (!error.isEmpty())
        {
            ThisActionFailed(QVFormat("Get Location Action %@", error));
            return true;
        }
        run->FinishRequest();
    }
    std::unique_ptr<InsertText>& pending = run->PendingInsert();
    if (pending && pending->IsActionCompleted())
        pending.reset();
    return !pending;
}

void AGetLocation::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mDisplay.UpdateToDefaultValues(forNewAction);
}
