#include "Actions/EngineControl/ADontRotateStatusMenu.h"

QV_DEFINE_ACTION_MAKER(ADontRotateStatusMenu)
{
    Q_UNUSED(kind);
    return std::make_unique<ADontRotateStatusMenu>();
}

const PlistFields<ADontRotateStatusMenu>& ADontRotateStatusMenu::Fields()
{
    // It has no keys of its own.
    static const PlistFields<ADontRotateStatusMenu> fields{};
    return fields;
}
