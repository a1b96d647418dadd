// Stand-in: named clipboards. This holds a named clipboard's display name and UID; its
// contents (text, images, flavours) arrive with the clipboard switcher.
#pragma once

#include <memory>

#include <QString>

class CSClipboardDataSet
{
public:
    CSClipboardDataSet(const QString& name, const QString& uid) : mName(name), mUID(uid) {}

    // A new named clipboard with that name and UID and the default contents.
    static std::shared_ptr<CSClipboardDataSet> MakeShared(const QString& name, const QString& uid);

    QString GetDisplayName() const { return mName; }
    void SetDisplayName(const QString& name) { mName = name; }
    QString GetUID() const { return mUID; }

private:
    QString mName;
    QString mUID;
};
