// A persistent dictionary as a scripting element of the engine; its name is also its unique
// ID. A dictionary exists only through its keys.
#pragma once

#include <memory>
#include <utility>

#include <QString>
#include <QStringList>

#include "Utility/Tokens/QVDictionary.h"
#include "XCAF/XErrorHandler.h"

class QVASDictionary
{
public:
    explicit QVASDictionary(QString name) : mName(std::move(name)) {}

    const QString& name() const { return mName; }
    const QString& uniqueID() const { return mName; }

    void insertYourself() const { QVLog("AppleScript", "insertYourself dictionary %@", mName); }
    // Deletes every key, which deletes the dictionary. `done` runs on the main thread once the
    // last deletion has run, with false when any of them failed.
    void removeYourself(QVDictionary::WriteCompletion done) const
    {
        const QStringList keys = QVDictionary::Keys(mName);
        if (keys.isEmpty())
        {
            done(true);
            return;
        }
        // Every deletion's completion arrives, in order, on the main thread.
        auto outcome = std::make_shared<std::pair<qsizetype, bool>>(keys.size(), true);
        const auto deleted = [outcome, done](bool written) {
            outcome->second = outcome->second && written;
            if (--outcome->first == 0)
                done(outcome->second);
        };
        for (const QString& key : keys)
            if (!QVDictionary::SetValue(mName, key, QString(), deleted))
                deleted(false);
    }

private:
    QString mName;
};
