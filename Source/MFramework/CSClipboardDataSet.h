// One named clipboard: a name the user chose, a UID that never changes, and its contents.
// Always held through a shared pointer: the store, switcher rows, previews and actions may all
// hold the same one, so a named clipboard deleted from the store lives on while a row shows it.
// Main thread only.
#pragma once

#include <memory>
#include <optional>

#include <QString>
#include <QVariant>

#include "MFramework/XClipboardDataSet.h"

class ChunkedFileRead;
class ChunkedFileWrite;

class CSClipboardDataSet
{
public:
    // Contents must not be empty; an empty UID is replaced by a new one.
    CSClipboardDataSet(const QString& name, const std::shared_ptr<XClipboardDataSet>& contents, const QString& uid);

    static std::shared_ptr<CSClipboardDataSet> MakeShared(const QString& name,
                                                          const std::shared_ptr<XClipboardDataSet>& contents,
                                                          const QString& uid);
    // With the localised default text as contents.
    static std::shared_ptr<CSClipboardDataSet> MakeShared(const QString& name, const QString& uid);
    // One element of the legacy property-list file; throws XException when it is damaged.
    static std::shared_ptr<CSClipboardDataSet> MakeShared(const QVariant& legacyElement);
    // From the chunk stream at its current chunk; leaves the reader on the next named
    // clipboard or the end of the stream.
    static std::shared_ptr<CSClipboardDataSet> MakeShared(ChunkedFileRead& reader);

    QString GetDisplayName() const { return mName; }
    // nullopt is a caller error and keeps the name.
    void SetDisplayName(const std::optional<QString>& name);
    QString GetUID() const { return mUID; }

    std::shared_ptr<XClipboardDataSet> GetClipboardDataSet() const { return mClipboardDataSet; }
    // An empty pointer is a caller error and keeps the contents.
    void SetClipboardDataSet(const std::shared_ptr<XClipboardDataSet>& contents);

    // "QVNamedClipboard:" + UID.
    QString GetClipboardTriggerValue() const;

    void SaveToChunkedFile(ChunkedFileWrite& writer) const;

    // Same UID.
    bool operator==(const CSClipboardDataSet& other) const;

    static constexpr uint32_t kTagName = 30001;
    static constexpr uint32_t kTagUID = 30002;
    static constexpr uint32_t kTagEnd = 30003;

private:
    // Empty, for the loaders to fill; a tag rather than a private constructor so that the
    // object and its holders' count are made in one allocation.
    struct ToLoad
    {
        explicit ToLoad() = default;
    };

public:
    explicit CSClipboardDataSet(ToLoad) {}

private:
    void LoadFromChunkedFile(ChunkedFileRead& reader);
    void LoadFromPropertyList(const QVariant& element);

    std::shared_ptr<XClipboardDataSet> mClipboardDataSet;
    QString mName;
    QString mUID;
};
