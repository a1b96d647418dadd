// Stand-in: which clipboard an action reads or writes, as the system-interfaces subsystem will
// save and load it; the kind, the named clipboard's UID and name, its keys and its contents are
// here.
#pragma once

#include <cstdint>
#include <memory>

#include <QString>
#include <QVariantMap>

#include "Platform/QVResult.h"

class QVStyledText;
class XClipboardDataSet;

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

    // The keys prefix + "UseTriggerClipboard", "UseNamedClipboard" (each only when true),
    // "NamedClipboardUID" and "NamedClipboardRedundantDisplayName" (for a named clipboard).
    void SaveToDictionary(QVariantMap& dictionary, const QString& prefix) const;
    // Missing keys mean the system clipboard.
    void InitializeFromDictionary(const QVariantMap& dictionary, const QString& prefix);
    // The current contents; none for a named clipboard that does not exist.
    std::shared_ptr<XClipboardDataSet> GetClipboardDataSet() const;
    QString GetDisplayName() const;
    bool operator==(const ClipboardTarget& other) const { return mKind == other.mKind && mUID == other.mUID; }

    // Puts a data set made from the text (from its characters alone when plainOnly) on this
    // clipboard; a named clipboard that no longer exists is an error.
    QVResult<void> WriteClipboardDataSet(bool plainOnly, const QVStyledText& text) const;

private:
    Kind mKind = kSystemClipboard;
    QString mUID;
    // Kept only to be written back for readers that show it.
    QString mRedundantName;
};
