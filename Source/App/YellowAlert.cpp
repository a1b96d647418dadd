#include "App/YellowAlert.h"

#include <map>
#include <set>

#include "XCAF/XErrorHandler.h"

namespace
{
std::set<QString> gSeenBannerCodes;
std::map<QString, std::function<void()>> gBannerButtons;
} // namespace

void YellowAlert::DisplayAlert(const QString& code, bool evenIfSeen, const QString& text, const QString& helpURL,
                               const QString& buttonTitle, std::function<void()> block)
{
    if (!evenIfSeen && Seen(code))
        return;
    if (code != QLatin1String("always"))
        gSeenBannerCodes.insert(code);
    QVLog("always", "Banner %@: %@", code, text);
    if (!buttonTitle.isEmpty() && block)
        gBannerButtons[code] = std::move(block);
}

bool YellowAlert::Seen(const QString& code)
{
    return code != QLatin1String("always") && gSeenBannerCodes.count(code) != 0;
}

bool YellowAlert::PressButton(const QString& code)
{
    const auto it = gBannerButtons.find(code);
    if (it == gBannerButtons.end())
        return false;
    const std::function<void()> block = std::move(it->second);
    gBannerButtons.erase(it);
    block();
    return true;
}

void YellowAlert::ResetForTesting()
{
    gSeenBannerCodes.clear();
    gBannerButtons.clear();
}
