#include "Actions/Clipboard/AClipboardHistorySwitcher.h"

#include "Actions/Executor/HEngineWindows.h"
#include "Actions/Executor/HExecuteActionListManager.h"
#include "MFramework/XClipboardHistory.h"

QV_DEFINE_ACTION_MAKER(AClipboardHistorySwitcher)
{
    Q_UNUSED(kind);
    return std::make_unique<AClipboardHistorySwitcher>();
}

const PlistFields<AClipboardHistorySwitcher>& AClipboardHistorySwitcher::Fields()
{
    static const PlistFields<AClipboardHistorySwitcher> fields{
        PlistKey<&AClipboardHistorySwitcher::mSwitcherUnderMouse>(QStringLiteral("SwitcherUnderMouse"), false),
    };
    return fields;
}

float AClipboardHistorySwitcher::DoAction()
{
    if (XClipboardHistory::GetMaxClipboardHistory() < 1)
    {
        XErrorBeep("Clipboard History Disabled by User Preference");
        return 0;
    }
    // The switcher is no failure of the action's: where it cannot open, the windows say so.
    const QVResult<void> opened = HEngineWindows::Get().ClipboardHistorySwitcherToggleOpen(
        HExecuteActionListManager::SafeGetThisExecutionGroup(), mSwitcherUnderMouse);
    return opened ? 5 : 0;
}
