// Stand-in: named clipboards. This holds a named clipboard's display name, UID and contents in
// memory; its saved form and the switcher's window arrive with the clipboard switcher.
#pragma once

#include <memory>

#include <QString>

#include "MFramework/XClipboardDataSet.h"

class CSClipboardDataSet
{
public:
    // Default contents: an empty clipboard.
    CSClipboardDataSet(const QString& name, const QString& uid)
        : mName(name), mUID(uid), mContents(XClipboardDataSet::MakeShared(QVariantList{}))
    {
    }

    // A new named clipboard with that name and UID and the default contents.
    static std::shared_ptr<CSClipboardDataSet> MakeShared(const QString& name, const QString& uid);

    QString GetDisplayName() const { return mName; }
    void SetDisplayName(const QString& name) { mName = name; }
    QString GetUID() const { return mUID; }

    std::shared_ptr<XClipboardDataSet> GetClipboardDataSet() const { return mContents; }
    // Replaces the contents; an empty pointer empties the clipboard.
    void SetClipboardDataSet(const std::shared_ptr<XClipboardDataSet>& contents)
    {
        mContents = contents ? contents : XClipboardDataSet::MakeShared(QVariantList{});
    }

private:
    QString mName;
    QString mUID;
    std::shared_ptr<XClipboardDataSet> mContents;
};
