#include "Actions/EngineControl/AConcealMacroPalettes.h"

#include "Actions/Executor/HEngineWindows.h"
#include "Utility/Text/QVBasicStringExtension.h"

namespace
{
const QString kConcealMacroPalettesActionKey = QStringLiteral("Action");
} // namespace

QV_DEFINE_ACTION_MAKER(AConcealMacroPalettes)
{
    Q_UNUSED(kind);
    return std::make_unique<AConcealMacroPalettes>();
}

const PlistFields<AConcealMacroPalettes>& AConcealMacroPalettes::Fields()
{
    static const PlistFields<AConcealMacroPalettes> fields{
        PlistKey<&AConcealMacroPalettes::mAction>(kConcealMacroPalettesActionKey, kConcealActionTypes, PlistWrite::Always),
    };
    return fields;
}

QString AConcealMacroPalettes::GetActionTitle() const
{
    return qvr::localized(kConcealActionTypes.StoredName(mAction) + QStringLiteral("ActionTitle"));
}

float AConcealMacroPalettes::DoAction()
{
    HEngineWindows& windows = HEngineWindows::Get();
    QVResult<void> done;
    switch (mAction)
    {
    case kConcealActionConceal:
        done = windows.SetConcealAll(true);
        break;
    case kConcealActionReveal:
        done = windows.SetConcealAll(false);
        break;
    case kConcealActionToggle:
        done = windows.SetConcealAll(!windows.IsConcealAll());
        break;
    case kConcealActionConcealUntilAppSwitch:
        done = windows.SetConcealAllUntilSwitch();
        break;
    case kConcealActionConcealUntilAppSwitchOrReveal:
        done = windows.IsConcealAll() ? windows.SetConcealAll(false) : windows.SetConcealAllUntilSwitch();
        break;
    }
    if (!done)
        RecordFailure(done.error());
    return 10;
}
