#include "Macros/MacroGroupDisplays.h"

#include "XCAF/XErrorHandler.h"

namespace
{

std::shared_ptr<MacroGroupDisplays>& Installed()
{
    static std::shared_ptr<MacroGroupDisplays> displays;
    return displays;
}

void ReportUnavailableOnce(bool& reported, const char* what)
{
    if (reported)
        return;
    reported = true;
    QVLog("always", "%s is not available on this system", what);
}

} // namespace

std::unique_ptr<MacroGroupDisplayController> MacroGroupDisplays::NewMacroGroupPalette(MMacroGroup&)
{
    static bool reported = false;
    ReportUnavailableOnce(reported, "The macro group palette");
    return nullptr;
}

std::unique_ptr<MacroGroupDisplayController> MacroGroupDisplays::NewGroupStatusMenuController(MMacroGroup&)
{
    static bool reported = false;
    ReportUnavailableOnce(reported, "The macro group menu-bar item");
    return nullptr;
}

void MacroGroupDisplays::ShowToggle(const MMacroGroup&, bool)
{
    static bool reported = false;
    ReportUnavailableOnce(reported, "The macro group on/off window");
}

void MacroGroupDisplays::CreateSharedMacroPalette()
{
    static bool reported = false;
    ReportUnavailableOnce(reported, "The macro palette");
}

void MacroGroupDisplays::DisplayDuplicateMacroPalette(const std::vector<MMacro*>& macros, const QString& title)
{
    // Every time: the user pressed a key that ran nothing and should learn why.
    QVLog("always", "The conflict palette is not available on this system; %d macros share %@, none runs",
          int(macros.size()), title);
}

MacroGroupDisplays& MacroGroupDisplays::Get()
{
    static MacroGroupDisplays fallback;
    return Installed() ? *Installed() : fallback;
}

void MacroGroupDisplays::Install(std::shared_ptr<MacroGroupDisplays> displays)
{
    Installed() = std::move(displays);
}
