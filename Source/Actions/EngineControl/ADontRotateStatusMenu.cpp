#include "Actions/EngineControl/ADontRotateStatusMenu.h"

QV_DEFINE_ACTION_MAKER(ADontRotateStatusMenu)
{
    Q_UNUSED(kind);
    return std::make_unique<ADontRotateStatusMenu>();
}
