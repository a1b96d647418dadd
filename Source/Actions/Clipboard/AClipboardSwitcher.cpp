#include "Actions/Clipboard/AClipboardSwitcher.h"

#include "Actions/Executor/HEngineWindows.h"
#include "Actions/Executor/HExecuteActionListManager.h"

QV_DEFINE_ACTION_MAKER(AClipboardSwitcher)
{
    Q_UNUSED(kind);
    return std::make_unique<AClipboardSwitcher>();
}

const PlistFields<AClipboardSwitcher>& AClipboardSwitcher::Fields()
{
    static const PlistFields<AClipboardSwitcher> fields{
        PlistKey<&AClipboardSwitcher::mSwitcherUnderMouse>(QStringLiteral("SwitcherUnderMouse"), false),
    };
    return fields;
}

float AClipboardSwitcher::DoAction()
{
    // The switcher is no failure of the action's: where it cannot open, the windows say so.
    const QVResult<void> opened = HEngineWindows::Get().ClipboardNamedSwitcherToggleOpen(
        HExecuteActionListManager::SafeGetThisExecutionGroup(), mSwitcherUnderMouse);
    return opened ? 10 : 0;
}
