// The system music player's current name in texts shown to the user.
#pragma once

#include <QString>

class GenericiTunes
{
public:
    // Every "iTunes" becomes "Music": this system always counts as one on which the player
    // carries its newer name.
    static QString ReplaceiTunesWithiTunesApplicationName(const QString& text)
    {
        QString result = text;
        result.replace(QStringLiteral("iTunes"), QStringLiteral("Music"));
        return result;
    }
};
