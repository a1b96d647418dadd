// The screen, window and application tokens: %Screen%index%, %ScreenVisible%index%,
// %ScreenResolution(s)%index%, %WindowFrame%index% and the other window tokens,
// %FrontWindowName%, %ApplicationName%index% and the other application parts, and the browser
// application tokens (%FrontBrowserName% …). Read from the screen information and the running
// applications.
#pragma once

#include <optional>

#include <QString>

#include "Utility/Tokens/TokenText.h"

namespace DesktopTokens {

// The value of one such token; nullopt when it has none.
std::optional<QString> Value(TokenText::ProvidedToken& token);
// Binds the token scanner to Value.
void Install();

} // namespace DesktopTokens
