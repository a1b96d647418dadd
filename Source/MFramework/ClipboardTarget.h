// Stand-in: which clipboard an action reads or writes, as the system-interfaces subsystem will
// save and load it; only the kind and the named clipboard's UID are here.
#pragma once

#include <cstdint>

#include <QString>

class ClipboardTarget
{
public:
    enum Kind : int32_t
    {
        kSystemClipboard = 0,
        kTriggerClipboard = 1,
        kNamedClipboard = 2,
    };

    ClipboardTarget() = default;
    ClipboardTarget(Kind kind, const QString& namedClipboardUID = {}) : mKind(kind), mUID(namedClipboardUID)
    {
    }

    Kind GetKind() const { return mKind; }
    QString GetNamedClipboardUID() const { return mUID; }

private:
    Kind mKind = kSystemClipboard;
    QString mUID;
};
