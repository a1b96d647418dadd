// Which clipboard an action reads or writes: the system clipboard, the trigger clipboard (the
// one that triggered the running macro) or one named clipboard. A plain value copied with its
// action, saved under keys that start with a prefix the action chooses.
//
// A named clipboard is remembered by UID and by its name at save time; when the UID is gone the
// name finds it again. Reading one that does not exist makes it; writing one fails.
#pragma once

#include <cstdint>
#include <memory>

#include <QString>
#include <QVariantMap>

#include "Platform/QVResult.h"

class CSClipboardDataSet;
class QVStyledText;
class StringSearchee;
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
    virtual ~ClipboardTarget() = default;
    ClipboardTarget(const ClipboardTarget&) = default;
    ClipboardTarget& operator=(const ClipboardTarget&) = default;

    Kind GetKind() const { return mKind; }
    QString GetNamedClipboardUID() const { return mUID; }

    // "SystemClipboard", "TriggerClipboard" or the named clipboard's UID.
    QString GetGenericNamedClipboardUID() const;
    void SetGenericNamedClipboardUID(const QString& uid);
    void SetFromCSClipboardDataSet(const std::shared_ptr<CSClipboardDataSet>& namedClipboard);

    // The keys prefix + "UseTriggerClipboard" (Trigger), or "UseNamedClipboard",
    // "NamedClipboardUID" and "NamedClipboardRedundantDisplayName" (Named); none for System.
    virtual void SaveToDictionary(QVariantMap& dictionary, const QString& prefix) const;
    // Trigger wins over Named when both flags are true; anything else is System.
    virtual void InitializeFromDictionary(const QVariantMap& dictionary, const QString& prefix);

    // The contents; a named clipboard that does not exist is made (empty).
    std::shared_ptr<XClipboardDataSet> GetClipboardDataSet() const;
    QVResult<void> WriteClipboardDataSet(const std::shared_ptr<XClipboardDataSet>& dataSet) const;
    // A data set from the text (from its characters alone when plainOnly), written as above.
    QVResult<void> WriteClipboardDataSet(bool plainOnly, const QVStyledText& text) const;
    QString GetDisplayName() const;
    // Editor: a named clipboard is looked up again (by UID, else by its remembered name), so a
    // new or reset action names the clipboard as it is now; never makes one.
    void UpdateToDefaultValues(bool reset);
    // Named only: the clipboard's name and its UID.
    void AddMatchStrings(StringSearchee& searchee) const;
    // Equal generic UIDs.
    bool operator==(const ClipboardTarget& other) const
    {
        return GetGenericNamedClipboardUID() == other.GetGenericNamedClipboardUID();
    }

private:
    // Follows the remembered name when the UID is gone; never makes a clipboard.
    std::shared_ptr<CSClipboardDataSet> UpdateClipboardReference() const;
    QString CurrentName() const;

    Kind mKind = kSystemClipboard;
    // Re-resolved at each use, as the named clipboards change under the action.
    mutable QString mUID;
    mutable QString mRedundantName;
};
