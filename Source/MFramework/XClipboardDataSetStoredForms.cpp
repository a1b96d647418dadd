// The stored forms of a clipboard data set (chunk sequence, flavour array, dictionary form) and
// placing it on a clipboard.
#include "MFramework/XClipboardDataSet.h"

#include <cmath>

#include <QTimeZone>

#include "Platform/Pasteboard.h"
#include "Utility/Files/ChunkedFileRead.h"
#include "Utility/Files/ChunkedFileWrite.h"
#include "Utility/Images/QVImageExtensions.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{

enum : uint32_t
{
    kTagFlavorType = 10001,
    kTagFlavorData = 10002,
    kTagSourceBundleID = 10003,
    kTagSourcePath = 10004,
    kTagDate = 10005,
    kTagCachedSmallImage = 10006,
    kTagFullImageSize = 10007,
    kTagSmallDisplayImage = 10008,
};

// 2016-01-02 12:00:00 UTC, for old clipboards saved without a date.
QDateTime DefaultStoredDate()
{
    return QDateTime::fromSecsSinceEpoch(978307200 + 473428800, Qt::UTC);
}

const QString kClipboardDataSetStoredFormsEngineBundleID = QStringLiteral("com.tollmere.quavrel.engine");

} // namespace

void XClipboardDataSet::SaveToChunkedFile(ChunkedFileWrite& writer)
{
    CompleteInitialization();
    for (const auto& [type, data] : MadeFlavours())
    {
        writer.WriteChunk(kTagFlavorType, type, 1);
        writer.WriteChunk(kTagFlavorData, data);
    }
    // The concealed mark travels as the marker type that set it, one more flavour to any reader,
    // so that a concealed favourite is still concealed when it is read back.
    if (mConcealed && !mFlavors.count(ClipboardType::kConcealed))
    {
        writer.WriteChunk(kTagFlavorType, ClipboardType::kConcealed, 1);
        writer.WriteChunk(kTagFlavorData, QByteArray(1, '\x01'));
    }
    writer.WriteChunk(kTagSourceBundleID, mSourceBundleID, 1);
    writer.WriteChunk(kTagSourcePath, mSourcePath.value_or(QString()), 1);
    // Whole seconds since 1970, truncated toward zero, kept modulo 2^32 as the format has it.
    const double seconds = std::trunc(double(mDate.toMSecsSinceEpoch()) / 1000.0);
    const auto wrapped = uint32_t(uint64_t(int64_t(seconds)));
    writer.WriteChunk(kTagDate, wrapped);
    if (mHaveCachedSmallImage && !mCachedSmallImageNeedsShrink)
    {
        writer.WriteChunk(kTagCachedSmallImage);
        if (mSmallDisplayImage)
        {
            writer.WriteChunk(kTagFullImageSize, NSStringFromSize(mFullImageSize), 0);
            writer.WriteChunk(kTagSmallDisplayImage,
                              qvr::qvr_compressedTIFFRepresentation(*mSmallDisplayImage));
        }
    }
}

void XClipboardDataSet::LoadFromChunkedFile(ChunkedFileRead& reader)
{
    while (!reader.Error() && reader.GetTag() == kTagFlavorType)
    {
        const QString type = reader.ReadString();
        if (type.isEmpty() || reader.GetTag() != kTagFlavorData)
            continue;
        auto data = reader.ReadData();
        // The marker is the mark, not content: the set's identity stays that of its contents.
        if (type == ClipboardType::kConcealed)
            mConcealed = true;
        else if (data)
            InsertClipData(type, *data);
    }
    bool foreign = false;
    while (!foreign && !reader.Error() && reader.GetTag() != kChunkedFileEndTag)
    {
        switch (reader.GetTag())
        {
        case kTagSourceBundleID:
            mSourceBundleID = reader.ReadString();
            break;
        case kTagSourcePath:
            mSourcePath = reader.ReadString();
            break;
        case kTagDate:
            mDate = QDateTime::fromSecsSinceEpoch(qint64(reader.ReadInt()), Qt::UTC);
            break;
        case kTagCachedSmallImage:
            mHaveCachedSmallImage = true;
            reader.ReadNothing();
            break;
        case kTagFullImageSize:
            if (const QString text = reader.ReadString(); !text.isEmpty())
                mFullImageSize = NSSizeFromString(text);
            break;
        case kTagSmallDisplayImage:
            if (auto data = reader.ReadData(); data && !data->isEmpty())
                mSmallDisplayImage = QVImage::FromEncodedData(*data);
            break;
        default:
            foreign = true;
            break;
        }
    }
    mCachedSmallImageNeedsShrink = false;
}

QVariantList XClipboardDataSet::GetJustFlavoursPropertyList()
{
    CompleteInitialization();
    QVariantList flavors;
    for (const auto& [type, data] : MadeFlavours())
        flavors.append(QVariantMap{{QStringLiteral("Key"), type}, {QStringLiteral("Data"), data}});
    return flavors;
}

void XClipboardDataSet::LoadJustFlavoursFromPropertyList(const QVariant& flavors)
{
    if (flavors.typeId() != QMetaType::QVariantList)
    {
        QVAssertFailed("inFlavors and inFlavors->IsCorrectTypeID()");
        return;
    }
    for (const QVariant& element : flavors.toList())
    {
        if (element.typeId() != QMetaType::QVariantMap)
        {
            QVAssertFailed("flavor and flavor->IsCorrectTypeID()");
            continue;
        }
        const QVariantMap flavor = element.toMap();
        const QVariant key = flavor.value(QStringLiteral("Key"));
        if (key.typeId() != QMetaType::QString)
        {
            QVAssertFailed("newFlavor");
            continue;
        }
        const QVariant data = flavor.value(QStringLiteral("Data"));
        if (data.typeId() != QMetaType::QByteArray)
        {
            QVAssertFailed("flavor->Get( CFSTR(\"Data\"), newDataValue )");
            continue;
        }
        InsertClipData(key.toString(), data.toByteArray());
    }
}

void XClipboardDataSet::LoadFlavoursFromPropertyList(const QVariant& value, const QString& key)
{
    if (value.typeId() != QMetaType::QVariantMap)
    {
        QVAssertFailed("dictionary and dictionary->IsCorrectTypeID()");
        return;
    }
    const QVariantMap dictionary = value.toMap();
    LoadJustFlavoursFromPropertyList(dictionary.value(key));
    auto text = [&](const char* name) -> std::optional<QString>
    {
        const QVariant found = dictionary.value(QString::fromLatin1(name));
        if (found.typeId() != QMetaType::QString)
            return std::nullopt;
        return found.toString();
    };
    mSourceBundleID = text("Source").value_or(QString());
    mSourcePath = text("SourcePath");
    const QVariant date = dictionary.value(QStringLiteral("Date"));
    mDate = date.typeId() == QMetaType::QDateTime ? date.toDateTime().toUTC() : DefaultStoredDate();
    const QVariant cached = dictionary.value(QStringLiteral("CachedSmallImage"));
    if (cached.typeId() == QMetaType::Bool && cached.toBool())
    {
        mHaveCachedSmallImage = true;
        mFullImageSize = NSSizeFromString(text("CachedFullImageSize").value_or(QString()));
        mSmallDisplayImage = qvr::imageFromDictionary(dictionary, QStringLiteral("CachedSmallDisplayImage"));
        mCachedSmallImageNeedsShrink = false;
    }
}

void XClipboardDataSet::PrivatePlaceIn(AddAutoGeneratedFlavour add, const PutBlock& put)
{
    CompleteInitialization();
    TakeDeferredImage();
    auto report = [&](int err, const QString& type)
    {
        if (err == 0)
            return;
        QVAssertFailedValue("err == 0 ", err);
        if (XErrorHandler::MaybeShouldLog("Pasteboard"))
        {
            QStringList types;
            for (const auto& entry : mFlavors)
                types.append(entry.first);
            QVLog("Pasteboard", "Error inserting Pasteboard key %@", type);
            QVLog("Pasteboard", "keys are %@", types.join(QStringLiteral(", ")));
        }
    };
    // Styled text first: receivers that take the first type they understand get it styled.
    auto isRTF = [](const QString& type) { return type.startsWith(QLatin1String("public.rtf")); };
    auto isDynamic = [](const QString& type) { return type.startsWith(QLatin1String("dyn.")); };
    for (int pass = 0; pass < 3; ++pass)
        for (const auto& [type, data] : mFlavors)
        {
            const bool wanted = pass == 0   ? isRTF(type)
                                : pass == 1 ? !isRTF(type) && !isDynamic(type)
                                            : isDynamic(type);
            if (wanted)
                report(put(type, data), type);
        }
    if (add == AddAutoGeneratedFlavour::kYes)
        report(put(ClipboardType::kAutoGenerated, QByteArray(1, '\x01')), ClipboardType::kAutoGenerated);
}

QVResult<void> XClipboardDataSet::PrivatePlaceInClipboard(Platform::XPasteboard& pasteboard,
                                                          AddAutoGeneratedFlavour add)
{
    CompleteInitialization();
    // One write replaces the whole clipboard, so clearing it is part of that write. Each flavour
    // travels under its MIME type where the table has one, else under its own name.
    Platform::PasteboardContents contents;
    if (mDeferredImage)
    {
        // The picture's one flavour is encoded when a program first asks for it, or when this
        // set needs its bytes, whichever comes first, and only once between them.
        contents.push_back({Platform::MimeTypeForFlavour(ClipboardType::kTIFF), QByteArray(), DeferredTIFF()});
        if (add == AddAutoGeneratedFlavour::kYes)
        {
            const QString mime = Platform::MimeTypeForFlavour(ClipboardType::kAutoGenerated);
            contents.push_back({mime.isEmpty() ? ClipboardType::kAutoGenerated : mime, QByteArray(1, '\x01')});
        }
    }
    else
        PrivatePlaceIn(add,
                       [&](const QString& type, const QByteArray& data)
                       {
                           const QString mime = Platform::MimeTypeForFlavour(type);
                           contents.push_back({mime.isEmpty() ? type : mime, data});
                           return 0;
                       });
    contents.push_back({ClipboardType::kSource, kClipboardDataSetStoredFormsEngineBundleID.toUtf8()});
    QVResult<void> written = pasteboard.Write(std::move(contents));
    QVLog("Pasteboard", "PasteboardClear %d", written ? 0 : -1);
    if (!written)
    {
        QVAssertFailedValue("err == 0 ", -1);
        QVLog("Pasteboard", "Error inserting Pasteboard org.nspasteboard.source key");
    }
    return written;
}
