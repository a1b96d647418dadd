// A persistent dictionary as a scripting element of the engine; its name is also its unique
// ID. A dictionary exists only through its keys.
#pragma once

#include <QString>

#include "Utility/Tokens/QVDictionary.h"
#include "XCAF/XErrorHandler.h"

class QVASDictionary
{
public:
    explicit QVASDictionary(QString name) : mName(std::move(name)) {}

    const QString& name() const { return mName; }
    const QString& uniqueID() const { return mName; }

    void insertYourself() const { QVLog("AppleScript", "insertYourself dictionary %@", mName); }
    // Deletes every key, which deletes the dictionary.
    void removeYourself() const
    {
        for (const QString& key : QVDictionary::Keys(mName))
            QVDictionary::SetValue(mName, key, QString());
    }

private:
    QString mName;
};
