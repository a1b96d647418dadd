#include "MFramework/XClipboardDataSet.h"

#include "Utility/Files/MMD5.h"
#include "MFramework/XIcon.h"
#include "Utility/Images/QVImageExtensions.h"

#include <QFile>
#include <QUrl>

#include "Utility/Text/QVBasicStringExtension.h"

#include "Utility/Text/QVStringEncoding.h"

std::shared_ptr<XClipboardDataSet> XClipboardDataSet::MakeShared(const QVImage& image)
{
    auto set = std::make_shared<XClipboardDataSet>();
    set->mImage = image;
    return set;
}

std::shared_ptr<XClipboardDataSet> XClipboardDataSet::MakeShared(const XIcon& icon)
{
    auto set = std::make_shared<XClipboardDataSet>();
    if (const std::optional<QVImage> image = icon.GetImageForDisplay())
        set->mImage = QVImage::FromEncodedData(qvr::qvr_compressedTIFFRepresentation(qvr::iconImageFor163264(*image)));
    return set;
}

std::shared_ptr<XClipboardDataSet> XClipboardDataSet::MakeShared(const QVStyledText& text)
{
    auto set = std::make_shared<XClipboardDataSet>();
    set->mPlain = text.String();
    if (!text.wasPlainText())
        set->mStyled = text;
    return set;
}

std::shared_ptr<XClipboardDataSet> XClipboardDataSet::MakeSharedFromFile(const QString& path,
                                                                         bool asReference)
{
    QFile file(path);
    if (!file.exists())
        return nullptr;
    auto set = std::make_shared<XClipboardDataSet>();
    if (asReference)
    {
        set->mFileReference = path;
        set->mPlain = path;
        return set;
    }
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray bytes = file.readAll();
    if (auto image = QVImage::FromEncodedData(bytes); image && image->HasPixels())
        set->mImage = image;
    else
        set->mPlain = QString::fromUtf8(bytes);
    return set;
}

std::optional<QString> XClipboardDataSet::PlainText() const
{
    return mPlain;
}

QString XClipboardDataSet::RequireGetText() const
{
    return mPlain ? *mPlain : qvr::localized(QStringLiteral("NoClipboardText"));
}

void XClipboardDataSet::ApplyBlock(
    const std::function<void(const QString& type, const QByteArray& data)>& block) const
{
    if (mFileReference)
        block(QStringLiteral("public.file-url"), QUrl::fromLocalFile(*mFileReference).toEncoded());
    if (mImage)
    {
        const QByteArray data = mImage->EncodedData();
        block(data.startsWith("\x89PNG") ? QStringLiteral("public.png") : QStringLiteral("public.tiff"), data);
    }
    if (mStyled)
        block(QStringLiteral("public.rtf"), mStyled->qvr_UncachedRTFData());
    if (mPlain)
        block(QStringLiteral("public.utf8-plain-text"), mPlain->toUtf8());
}

std::optional<QVStyledText> XClipboardDataSet::AttributedString(bool plain) const
{
    if (mStyled && !plain)
        return mStyled;
    if (mPlain)
        return QVStyledText::FromPlain(*mPlain);
    return std::nullopt;
}

std::optional<QVImage> XClipboardDataSet::Image() const
{
    if (mImage)
        return mImage;
    if (mFileReference)
    {
        QFile file(*mFileReference);
        if (file.open(QIODevice::ReadOnly))
            if (auto image = QVImage::FromEncodedData(file.readAll()); image && image->HasPixels())
                return image;
    }
    return std::nullopt;
}

std::shared_ptr<XClipboardDataSet> qvr_getAsClipboardDataSet(const std::optional<QVStyledText>& text)
{
    if (!text)
        return std::make_shared<XClipboardDataSet>();
    return XClipboardDataSet::MakeShared(*text);
}

QString XClipboardDataSet::GetClipboardTriggerValue() const
{
    QByteArray flavours;
    ApplyBlock(
        [&](const QString& type, const QByteArray& data)
        {
            flavours += type.toUtf8();
            flavours += '\0';
            flavours += QByteArray::number(data.size());
            flavours += '\0';
            flavours += data;
        });
    return QStringLiteral("QVClipboardHistory:") + MMD5::SimpleGetString(flavours);
}
