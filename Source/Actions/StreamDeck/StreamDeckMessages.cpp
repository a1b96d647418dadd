#include "Actions/StreamDeck/StreamDeckMessages.h"

#include "Utility/Tokens/TokenText.h"

QString StreamDeckMessages::ExpandedButtonID(const QString& buttonID, float* timeSaved)
{
    return TokenText::GetResult(buttonID, {.timeSaved = timeSaved}).trimmed();
}
