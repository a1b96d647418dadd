// Every UID given to a model object in this run. Locked: the macro statistics read it from
// their own queue.
#pragma once

#include <QSet>
#include <QString>

class MUIDEverSeen
{
public:
    // A null or empty UID is a caller error and is not recorded.
    static void AddUID(const QString& uid);
    static QSet<QString> AllSeen();
};
