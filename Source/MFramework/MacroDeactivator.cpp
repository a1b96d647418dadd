#include "MFramework/MacroDeactivator.h"

#include <algorithm>
#include <vector>

#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

namespace
{

const char* const kEveryReceiverNames[] = {"QV_LoadMacroFiles", "QV_AdjustedMacrosForApp",
                                           "QV_DuplicatePaletteDisplayed"};
const QString kMacroWillExecute = QStringLiteral("QV_MacroWillExecute");

class Listener final : public XNotificationCenter
{
public:
    std::vector<MacroDeactivatorReceiver*> receivers;

    void Start()
    {
        for (const char* name : kEveryReceiverNames)
            AddObserver(QString::fromLatin1(name));
        AddObserver(kMacroWillExecute);
    }
    void Stop() { RemoveEveryObserver(); }

    void NotificationCallback(const QString& name, const std::optional<QVariantMap>& userInfo) override
    {
        std::vector<MacroDeactivatorReceiver*> called;
        if (name == kMacroWillExecute)
        {
            const QString groupUID = userInfo ? PlistString(userInfo->value(QStringLiteral("GroupUID"))).value_or(QString())
                                              : QString();
            for (MacroDeactivatorReceiver* receiver : receivers)
                if (!groupUID.isEmpty() && receiver->MacroDeactivatorGroupUID() == groupUID)
                    called.push_back(receiver);
        }
        else
        {
            called = receivers;
        }
        // A receiver is removed before it is called: its handler may register it again.
        for (MacroDeactivatorReceiver* receiver : called)
        {
            if (std::find(receivers.begin(), receivers.end(), receiver) == receivers.end())
                continue;
            MacroDeactivator::Unlisten(receiver);
            receiver->HandleMacroDeactivator();
        }
    }
};

Listener& TheListener()
{
    static auto* listener = new Listener;
    return *listener;
}

} // namespace

MacroDeactivatorReceiver::~MacroDeactivatorReceiver()
{
    MacroDeactivator::Unlisten(this);
}

void MacroDeactivator::Listen(MacroDeactivatorReceiver* receiver)
{
    auto& receivers = TheListener().receivers;
    if (std::find(receivers.begin(), receivers.end(), receiver) != receivers.end())
        return;
    if (receivers.empty())
        TheListener().Start();
    receivers.push_back(receiver);
}

void MacroDeactivator::Unlisten(MacroDeactivatorReceiver* receiver)
{
    auto& receivers = TheListener().receivers;
    const auto it = std::find(receivers.begin(), receivers.end(), receiver);
    if (it == receivers.end())
        return;
    receivers.erase(it);
    if (receivers.empty())
        TheListener().Stop();
}

bool MacroDeactivator::IsListening(const MacroDeactivatorReceiver* receiver)
{
    const auto& receivers = TheListener().receivers;
    return std::find(receivers.begin(), receivers.end(), receiver) != receivers.end();
}
