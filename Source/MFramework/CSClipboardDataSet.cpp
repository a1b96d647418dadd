#include "MFramework/CSClipboardDataSet.h"

#include <QVariantMap>

#include "MFramework/TriggerClipboard.h"
#include "Utility/Files/ChunkedFileRead.h"
#include "Utility/Files/ChunkedFileWrite.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

CSClipboardDataSet::CSClipboardDataSet(const QString& name, const std::shared_ptr<XClipboardDataSet>& contents,
                                       const QString& uid)
    : mClipboardDataSet(contents), mName(name), mUID(uid.isEmpty() ? QVUUIDString() : uid)
{
    if (!mClipboardDataSet)
    {
        QVAssertFailed("inClipboardDataSet");
        // A named clipboard is never without contents: later readers rely on it.
        mClipboardDataSet = XClipboardDataSet::MakeShared(QVariantList{});
    }
}

std::shared_ptr<CSClipboardDataSet> CSClipboardDataSet::MakeShared(const QString& name,
                                                                   const std::shared_ptr<XClipboardDataSet>& contents,
                                                                   const QString& uid)
{
    return std::make_shared<CSClipboardDataSet>(name, contents, uid);
}

std::shared_ptr<CSClipboardDataSet> CSClipboardDataSet::MakeShared(const QString& name, const QString& uid)
{
    return MakeShared(name, XClipboardDataSet::MakeShared(qvr::localized(QStringLiteral("csNewClipboardDefaultData"))),
                      uid);
}

std::shared_ptr<CSClipboardDataSet> CSClipboardDataSet::MakeShared(const QVariant& legacyElement)
{
    auto set = std::make_shared<CSClipboardDataSet>(ToLoad());
    set->LoadFromPropertyList(legacyElement);
    return set;
}

std::shared_ptr<CSClipboardDataSet> CSClipboardDataSet::MakeShared(ChunkedFileRead& reader)
{
    auto set = std::make_shared<CSClipboardDataSet>(ToLoad());
    set->LoadFromChunkedFile(reader);
    return set;
}

void CSClipboardDataSet::LoadFromChunkedFile(ChunkedFileRead& reader)
{
    mClipboardDataSet = XClipboardDataSet::MakeShared(reader);
    if (!mClipboardDataSet)
        mClipboardDataSet = XClipboardDataSet::MakeShared(QVariantList{});
    while (!reader.Error())
    {
        const uint32_t tag = reader.GetTag();
        if (tag == kTagName)
            mName = reader.ReadString();
        else if (tag == kTagUID)
            mUID = reader.ReadString();
        else if (tag == kTagEnd)
            break;
        else
        {
            QVLog("always", "Clipboard Data Set LoadFromChunkedFile unknown tag %d", int(tag));
            reader.ReadNothing();
        }
    }
    // Steps over the end chunk so that the reader stands on the next named clipboard.
    reader.ReadNothing();
    if (mUID.isEmpty())
        mUID = QVUUIDString();
}

void CSClipboardDataSet::LoadFromPropertyList(const QVariant& element)
{
    if (element.typeId() != QMetaType::QVariantMap)
        QVThrow(QStringLiteral("dictionary && dictionary->IsCorrectTypeID()"));
    const QVariantMap dictionary = element.toMap();
    const QVariant name = dictionary.value(QStringLiteral("Name"));
    if (name.typeId() != QMetaType::QString)
        QVThrow(QStringLiteral("dictionary->Get( CFSTR(\"Name\"), newName )"));
    mName = name.toString();
    const QVariant uid = dictionary.value(QStringLiteral("UID"));
    mUID = uid.typeId() == QMetaType::QString ? uid.toString() : QString();
    if (mUID.isEmpty())
        mUID = QVUUIDString();
    mClipboardDataSet = XClipboardDataSet::MakeShared(dictionary, QStringLiteral("Data"));
    if (!mClipboardDataSet)
        mClipboardDataSet = XClipboardDataSet::MakeShared(QVariantList{});
}

void CSClipboardDataSet::SetDisplayName(const std::optional<QString>& name)
{
    if (!name)
    {
        QVAssertFailed("inName");
        return;
    }
    mName = *name;
}

void CSClipboardDataSet::SetClipboardDataSet(const std::shared_ptr<XClipboardDataSet>& contents)
{
    if (!contents)
    {
        QVAssertFailed("inClipboardDataSet");
        return;
    }
    mClipboardDataSet = contents;
}

QString CSClipboardDataSet::GetClipboardTriggerValue() const
{
    return TriggerClipboard::TriggerValueForNamedClipboard(mUID);
}

void CSClipboardDataSet::SaveToChunkedFile(ChunkedFileWrite& writer) const
{
    QVAssert(mClipboardDataSet);
    QVAssert(!mUID.isEmpty());
    if (mClipboardDataSet)
        mClipboardDataSet->SaveToChunkedFile(writer);
    // Unindexed, so the writer turns them into references only when a flavour type, bundle
    // identifier or path of the same text was indexed before.
    writer.WriteChunk(kTagName, mName, 0);
    writer.WriteChunk(kTagUID, mUID, 0);
    writer.WriteChunk(kTagEnd);
}

bool CSClipboardDataSet::operator==(const CSClipboardDataSet& other) const
{
    QVAssertText(!mUID.isEmpty() && !other.mUID.isEmpty(), "!IsEmpty( mUID ) and !IsEmpty( inClipData.mUID )");
    return mUID == other.mUID;
}
