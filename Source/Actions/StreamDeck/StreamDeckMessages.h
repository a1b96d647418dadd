// The messages the Stream Deck actions send to the Stream Deck program's plug-in: distributed
// notifications whose names hold spaces, with the button ID under "qvID". Nothing answers them,
// so a plug-in that is not there is not a failure.
#pragma once

#include <QString>

namespace StreamDeckMessages
{
inline const QString kShowAlert = QStringLiteral("Quavrel Stream Deck Show Alert");
inline const QString kShowOK = QStringLiteral("Quavrel Stream Deck Show OK");
inline const QString kSetTitle = QStringLiteral("Quavrel Stream Deck Set Title");
inline const QString kSetImage = QStringLiteral("Quavrel Stream Deck Set Image");
inline const QString kIDKey = QStringLiteral("qvID");
inline const QString kTitleKey = QStringLiteral("title");
inline const QString kImageKey = QStringLiteral("image");
inline const QString kDefaultButtonID = QStringLiteral("R1C1");

// The button ID as sent: tokens expanded, white space trimmed at both ends.
QString ExpandedButtonID(const QString& buttonID, float* timeSaved);
} // namespace StreamDeckMessages
