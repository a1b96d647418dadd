// Stand-in: which clipboard an action reads or writes, as the system-interfaces subsystem will
// save and load it; only the kind and the named clipboard's UID are here.
#pragma once

#include <cstdint>

#include <QString>

#include "Platform/QVResult.h"

class QVStyledText;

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

    // Puts a data set made from the text (from its characters alone when plainOnly) on this
    // clipboard; a named clipboard that no longer exists is an error.
    QVResult<void> WriteClipboardDataSet(bool plainOnly, const QVStyledText& text) const;

private:
    Kind mKind = kSystemClipboard;
    QString mUID;
};
