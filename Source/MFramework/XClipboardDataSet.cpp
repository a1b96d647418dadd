#include "MFramework/XClipboardDataSet.h"

#include "MFramework/XIcon.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTimeZone>
#include <QUrl>

#include "Defines/QVFileTypes.h"
#include "Defines/QVPreferences.h"
#include "Platform/Clock.h"
#include "Platform/Platform.h"
#include "Platform/XDispatchQueue.h"
#include "Utility/Files/LibCrypto.h"
#include "Platform/Pasteboard.h"
#include "Utility/Images/QVImageCodecs.h"
#include "Utility/Images/QVImageExtensions.h"
#include "Utility/Text/FilterText.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVRegexExtension.h"
#include "Utility/Text/UTF8Check.h"
#include "XCAF/QVRRunningApplication.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XRegularFile.h"
#include "XCAF/XRunningApplicationsList.h"

namespace
{

const QString kEngineBundleID = QStringLiteral("com.tollmere.quavrel.engine");

// The type tree the set needs: each type's parent (types not listed have none).
const QHash<QString, QString>& TypeParents()
{
    static const QHash<QString, QString> parents = {
        {QStringLiteral("public.utf8-plain-text"), QStringLiteral("public.plain-text")},
        {QStringLiteral("public.utf16-plain-text"), QStringLiteral("public.plain-text")},
        {QStringLiteral("public.utf16-external-plain-text"), QStringLiteral("public.plain-text")},
        {QStringLiteral("com.apple.traditional-mac-plain-text"), QStringLiteral("public.plain-text")},
        {QStringLiteral("public.plain-text"), QStringLiteral("public.text")},
        {QStringLiteral("public.rtf"), QStringLiteral("public.text")},
        {QStringLiteral("public.html"), QStringLiteral("public.text")},
        {QStringLiteral("com.apple.rtfd"), QStringLiteral("public.composite-content")},
        {QStringLiteral("com.apple.flat-rtfd"), QStringLiteral("public.composite-content")},
        {QStringLiteral("com.adobe.pdf"), QStringLiteral("public.composite-content")},
        {QStringLiteral("public.png"), QStringLiteral("public.image")},
        {QStringLiteral("public.tiff"), QStringLiteral("public.image")},
        {QStringLiteral("public.jpeg"), QStringLiteral("public.image")},
        {QStringLiteral("com.compuserve.gif"), QStringLiteral("public.image")},
        {QStringLiteral("com.microsoft.bmp"), QStringLiteral("public.image")},
        {QStringLiteral("org.webmproject.webp"), QStringLiteral("public.image")},
        {QStringLiteral("public.heic"), QStringLiteral("public.image")},
        {QStringLiteral("public.svg-image"), QStringLiteral("public.image")},
        {QStringLiteral("public.file-url"), QStringLiteral("public.url")},
        {QStringLiteral("public.text"), QStringLiteral("public.data")},
        {QStringLiteral("public.image"), QStringLiteral("public.data")},
        {QStringLiteral("public.url"), QStringLiteral("public.data")},
    };
    return parents;
}

// A MIME type or X11 target without an entry in the tree: its place by its major type.
std::optional<QString> ParentOfForeignType(const QString& type)
{
    if (type.startsWith(QLatin1String("text/plain")))
        return ClipboardType::kPlainText;
    if (type == QLatin1String("image/svg+xml"))
        return ClipboardType::kImage;
    if (type.startsWith(QLatin1String("image/")))
        return ClipboardType::kImage;
    if (type.startsWith(QLatin1String("text/")))
        return ClipboardType::kText;
    return std::nullopt;
}

std::optional<QString> DecodeUTF8(const QByteArray& data)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(data);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// With a byte-order mark as it says, else big-endian, as the platform's UTF-16 reads.
std::optional<QString> DecodeUTF16WithBOM(const QByteArray& data)
{
    if (data.size() % 2 != 0)
        return std::nullopt;
    QStringDecoder::Encoding encoding = QStringDecoder::Utf16BE;
    if (data.startsWith("\xFF\xFE"))
        encoding = QStringDecoder::Utf16LE;
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    QString text =
        decoder.decode(data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF") ? data.mid(2) : data);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> DecodeUTF16LE(const QByteArray& data)
{
    if (data.size() % 2 != 0)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(data);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Whether the UTF-8 encoding of `text` decodes back to it (no lone surrogates, and no leading
// byte-order mark, which the decoder drops), so that the encoding alone can keep it.
bool DecodesBackExactly(const QString& text)
{
    return QStringView(text).isValidUtf16() && !text.startsWith(QChar(0xFEFF));
}

// The default C-string encoding here is Latin-1, which decodes any bytes.
QString DecodeUTF8OrCString(const QByteArray& data)
{
    if (auto text = DecodeUTF8(data))
        return *text;
    return QString::fromLatin1(data);
}

// A file URL gives its path, any other URL its text; none for bytes that make no URL.
std::optional<QString> URLText(const QByteArray& data)
{
    auto string = DecodeUTF8(data);
    if (!string)
        return std::nullopt;
    const QUrl url(string->trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty())
        return std::nullopt;
    if (url.isLocalFile())
        return url.toLocalFile();
    return url.toString(QUrl::FullyEncoded);
}

bool HasAtScale(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    return name.contains(QLatin1String("@2x"), Qt::CaseInsensitive) ||
           name.contains(QLatin1String("@3x"), Qt::CaseInsensitive);
}

std::optional<QVImage> ImageFromData(const QByteArray& data)
{
    auto image = QVImage::FromEncodedData(data);
    if (image && image->HasPixels() && !image->PixelSize().isEmpty())
        return image;
    return std::nullopt;
}

std::optional<QVImage> ImageFromFileData(const QByteArray& bytes, bool keepScale)
{
    auto image = ImageFromData(bytes);
    if (image && !keepScale)
        return image->WithPointSize(QSizeF(image->PixelSize()));
    return image;
}

std::optional<QVImage> ImageFromFile(const QString& path, bool keepScale)
{
    const QVResult<QByteArray> bytes =
        XReadRegularFile(path, QVPreferences::Get(QVPreferences::kReadFileMaximumSizeID));
    return bytes ? ImageFromFileData(*bytes, keepScale) : std::nullopt;
}

bool IsAllWhiteSpace(const QString& text)
{
    return qvr::isMatchedByRegex(text, QStringLiteral("\\A\\s*\\z"));
}

// Read once per process: changing them takes effect when the engine restarts.
struct OncePreferences
{
    bool totalSize = false;
    std::optional<QString> password;
    std::optional<QString> notPassword;
};

std::optional<OncePreferences>& OnceStorage()
{
    static std::optional<OncePreferences> preferences;
    return preferences;
}

const OncePreferences& Once()
{
    std::optional<OncePreferences>& stored = OnceStorage();
    if (!stored)
        stored = OncePreferences{QVPreferences::Get(QVPreferences::kClipboardSwitcherDisplayTotalSizeID),
                                 QVPreferences::Get(QVPreferences::kLooksLikePasswordID),
                                 QVPreferences::Get(QVPreferences::kLooksLikeNotPasswordID)};
    return *stored;
}

// The digest of flavours in the map's order, each type's UTF-8 bytes then its data, and the
// size shown for them; safe on any thread.
XClipboardDataSet::Digest DigestOfFlavours(const XClipboardDataSet::Flavors& flavours, bool total, qint64& size)
{
    XClipboardDataSet::Digest digest{};
    size = 0;
    if (flavours.empty())
        return digest;
    // Without the library (its absence is logged) Qt's own MD5 gives the same digest.
    const LibCrypto* crypto = LibCrypto::Get();
    EVP_MD_CTX* context = crypto ? crypto->MD_CTX_new() : nullptr;
    if (context)
        crypto->DigestInit_ex(context, crypto->md5(), nullptr);
    QCryptographicHash fallback(QCryptographicHash::Md5);
    for (const auto& [type, data] : flavours)
    {
        const QByteArray name = type.toUtf8();
        if (context)
        {
            crypto->DigestUpdate(context, name.constData(), size_t(name.size()));
            crypto->DigestUpdate(context, data.constData(), size_t(data.size()));
        }
        else
        {
            fallback.addData(name);
            fallback.addData(data);
        }
        size = total ? size + data.size() : std::max<qint64>(size, data.size());
    }
    if (context)
    {
        unsigned length = 0;
        crypto->DigestFinal_ex(context, digest.data(), &length);
        crypto->MD_CTX_free(context);
    }
    else
    {
        const QByteArray result = fallback.result();
        std::copy_n(reinterpret_cast<const uint8_t*>(result.constData()),
                    std::min<size_t>(digest.size(), size_t(result.size())), digest.begin());
    }
    return digest;
}

// The size shown for flavours: their total, or the largest one.
qint64 SizeOfFlavours(const XClipboardDataSet::Flavors& flavours, bool total)
{
    qint64 size = 0;
    for (const auto& entry : flavours)
        size = total ? size + entry.second.size() : std::max<qint64>(size, entry.second.size());
    return size;
}

// Whether two pictures encode to the same TIFF flavour, where the pixels tell: the encoding is
// lossless and writes the first representation's size, pixel words and resolution, so other
// sizes or other words give other bytes, and the same words at the same point size the same.
std::optional<bool> SameTIFFEncoding(const QVImage& a, const QVImage& b)
{
    if (a.IsSameObject(b))
        return true;
    const auto& first = a.Representations();
    const auto& second = b.Representations();
    if (first.empty() || second.empty())
        return std::nullopt;
    const QImage& p = first.front().pixels;
    const QImage& q = second.front().pixels;
    if (p.size() != q.size())
        return false;
    auto words = [](const QImage& image)
    { return image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_ARGB32_Premultiplied; };
    if (!words(p) || !words(q))
        return std::nullopt;
    const size_t rowBytes = size_t(p.width()) * 4;
    for (int y = 0; y < p.height(); ++y)
        if (std::memcmp(p.constScanLine(y), q.constScanLine(y), rowBytes) != 0)
            return false;
    if (a.PointSize() == b.PointSize())
        return true;
    // Other point sizes may still round to the same stored resolution: the bytes decide.
    return std::nullopt;
}

QString HexOf(const XClipboardDataSet::Digest& digest)
{
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(digest.data()), 16).toHex().toUpper());
}

} // namespace

void ResetClipboardReaderPreferences();

void XClipboardDataSet::ReloadPreferencesForTesting()
{
    OnceStorage().reset();
    ResetClipboardReaderPreferences();
}

bool ClipboardTypeConformsTo(const QString& type, const QString& parent)
{
    QString current = type;
    for (int depth = 0; depth < 16; ++depth)
    {
        if (current == parent)
            return true;
        auto found = TypeParents().constFind(current);
        if (found != TypeParents().constEnd())
        {
            current = *found;
            continue;
        }
        auto foreign = ParentOfForeignType(current);
        if (!foreign)
            return false;
        current = *foreign;
    }
    return false;
}

QString NSStringFromSize(QSizeF size)
{
    return QStringLiteral("{%1, %2}")
        .arg(QString::number(size.width(), 'g', QLocale::FloatingPointShortest),
             QString::number(size.height(), 'g', QLocale::FloatingPointShortest));
}

QSizeF NSSizeFromString(const QString& text)
{
    // Reads the first two numbers wherever they stand, as the platform's reader does.
    double values[2] = {0, 0};
    int found = 0;
    qsizetype i = 0;
    while (i < text.size() && found < 2)
    {
        const QChar c = text[i];
        if (c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('+') || c == QLatin1Char('.'))
        {
            qsizetype end = i + 1;
            while (end < text.size() &&
                   (text[end].isDigit() || text[end] == QLatin1Char('.') || text[end] == QLatin1Char('e') ||
                    text[end] == QLatin1Char('E') ||
                    ((text[end] == QLatin1Char('-') || text[end] == QLatin1Char('+')) &&
                     (text[end - 1] == QLatin1Char('e') || text[end - 1] == QLatin1Char('E')))))
                ++end;
            bool ok = false;
            const double value = QStringView(text).mid(i, end - i).toDouble(&ok);
            if (!ok)
                return QSizeF(0, 0);
            values[found++] = value;
            i = end;
        }
        else
            ++i;
    }
    if (found < 2)
        return QSizeF(0, 0);
    return QSizeF(values[0], values[1]);
}

XClipboardDataSet::XClipboardDataSet()
    : mSourceBundleID(kEngineBundleID),
      mDate(QDateTime::fromMSecsSinceEpoch(
          qint64(std::floor((Platform::Clock::Get().AbsoluteTime() + 978307200.0) * 1000.0)), Qt::UTC))
{
}

std::shared_ptr<XClipboardDataSet> XClipboardDataSet::MakeShared(const QString& text)
{
    auto set = std::make_shared<XClipboardDataSet>();
    set->mText = text;
    set->mCompleteState = XClipboardDataSetCompleteState::kTextOnly;
    return set;
}

std::shared_ptr<XClipboardDataSet> XClipboardDataSet::MakeShared(const QVStyledText& text)
{
    if (text.wasPlainText())
        return MakeShared(text.String());
    auto set = std::make_shared<XClipboardDataSet>();
    set->InsertClipData(text);
    set->CompleteInitialization();
    if (DecodesBackExactly(text.String()))
        set->mTextInFlavour = true;
    else
        set->mText = text.String();
    return set;
}

std::shared_ptr<XClipboardDataSet> XClipboardDataSet::MakeShared(XClipboardDataSetSourceKind kind,
                                                                 const QString& string)
{
    auto set = std::make_shared<XClipboardDataSet>();
    switch (kind)
    {
    case XClipboardDataSetSourceKind::kText:
        set->InsertClipData(string);
        break;
    case XClipboardDataSetSourceKind::kFileContents:
        set->InsertClipDataFromFile(string);
        break;
    case XClipboardDataSetSourceKind::kFileReference:
        set->InsertClipDataWithFileReference(string);
        break;
    }
    set->CompleteInitialization();
    set->SetTextEquivalentFromFlavors();
    return set;
}

// A picture waiting to become the set's TIFF flavour. The encoding (shared with the clipboard's
// deferred bytes, so a paste and the set make it once between them) and the digest over it are
// each made once, on whichever thread first needs them; the picture itself is read-only.
struct XClipboardDataSet::DeferredImage
{
    explicit DeferredImage(const QVImage& picture)
        : image(picture),
          tiff(std::make_shared<Platform::PasteboardDeferredBytes>(
              [picture] { return qvr::qvr_compressedTIFFRepresentationWithDPI(picture).value_or(QByteArray()); }))
    {
    }

    const Digest& GetDigest()
    {
        std::call_once(digestOnce,
                       [this]
                       {
                           const QByteArray& bytes = tiff->Get();
                           if (bytes.isEmpty())
                               return;
                           qint64 size = 0;
                           digest = DigestOfFlavours(Flavors{{ClipboardType::kTIFF, bytes}}, false, size);
                       });
        return digest;
    }

    const QVImage image;
    const std::shared_ptr<Platform::PasteboardDeferredBytes> tiff;
    std::once_flag digestOnce;
    Digest digest{};
};

std::shared_ptr<Platform::PasteboardDeferredBytes> XClipboardDataSet::DeferredTIFF() const
{
    return mDeferredImage ? mDeferredImage->tiff : nullptr;
}

std::shared_ptr<XClipboardDataSet> XClipboardDataSet::MakeShared(const QVImage& image)
{
    auto set = std::make_shared<XClipboardDataSet>();
    // A picture without pixels encodes to nothing: the set is then known to be empty at once.
    if (image.HasPixels() && !image.Representations().empty())
        set->mDeferredImage = std::make_shared<DeferredImage>(image);
    set->CompleteInitialization();
    return set;
}

qint64 XClipboardDataSet::DeferredImageBytes() const
{
    if (!mDeferredImage || mDeferredImage->image.Representations().empty())
        return 0;
    return mDeferredImage->image.Representations().front().pixels.sizeInBytes();
}

std::function<void()> XClipboardDataSet::DeferredEncodingJob() const
{
    if (!mDeferredImage)
        return {};
    return [deferred = mDeferredImage] { (void)deferred->GetDigest(); };
}

void XClipboardDataSet::TakeDeferredImage() const
{
    if (!mDeferredImage)
        return;
    const std::shared_ptr<DeferredImage> deferred = std::move(mDeferredImage);
    mDeferredImage.reset();
    const QByteArray& bytes = deferred->tiff->Get();
    if (bytes.isEmpty())
    {
        QVLog("always", "A picture could not be encoded for the clipboard");
        return;
    }
    mFlavors[ClipboardType::kTIFF] = bytes;
    mDigest = deferred->GetDigest();
    mHaveDigest = true;
    mSize = bytes.size();
}

const XClipboardDataSet::Flavors& XClipboardDataSet::MadeFlavours() const
{
    TakeDeferredImage();
    return mFlavors;
}

std::optional<bool> XClipboardDataSet::EqualBeforeEncoding(const XClipboardDataSet& other) const
{
    const XClipboardDataSet* deferred = mDeferredImage ? this : other.mDeferredImage ? &other : nullptr;
    if (!deferred)
        return std::nullopt;
    const XClipboardDataSet& rest = deferred == this ? other : *this;
    const DeferredImage& picture = *deferred->mDeferredImage;
    if (rest.mDeferredImage)
    {
        if (rest.mDeferredImage == deferred->mDeferredImage)
            return true;
        return SameTIFFEncoding(picture.image, rest.mDeferredImage->image);
    }
    switch (rest.mCompleteState)
    {
    case XClipboardDataSetCompleteState::kTextOnly:
        // Its one flavour will be text.
        return false;
    case XClipboardDataSetCompleteState::kNothing:
        return std::nullopt;
    case XClipboardDataSetCompleteState::kComplete:
        break;
    }
    // Equal digests need the same one TIFF flavour, which would give the same pixel size.
    if (rest.mFlavors.size() != 1 || rest.mFlavors.begin()->first != ClipboardType::kTIFF)
        return false;
    const std::optional<QSize> size = QVImageCodecs::TIFFPixelSize(rest.mFlavors.begin()->second);
    if (size && *size != picture.image.Representations().front().pixels.size())
        return false;
    return std::nullopt;
}

std::shared_ptr<XClipboardDataSet> XClipboardDataSet::MakeShared(const XIcon& icon)
{
    auto set = std::make_shared<XClipboardDataSet>();
    if (const std::optional<QVImage> image = icon.GetImageForDisplay())
        set->InsertClipData(ClipboardType::kTIFF, qvr::qvr_compressedTIFFRepresentation(qvr::iconImageFor163264(*image)));
    set->CompleteInitialization();
    return set;
}

std::shared_ptr<XClipboardDataSet> XClipboardDataSet::MakeShared(const QVariantMap& dictionary,
                                                                 const QString& key)
{
    auto set = std::make_shared<XClipboardDataSet>();
    set->LoadFlavoursFromPropertyList(dictionary, key);
    set->CompleteInitialization();
    set->SetTextEquivalentFromFlavors();
    return set;
}

std::shared_ptr<XClipboardDataSet> XClipboardDataSet::MakeShared(ChunkedFileRead& reader)
{
    auto set = std::make_shared<XClipboardDataSet>();
    set->LoadFromChunkedFile(reader);
    set->CompleteInitialization();
    set->SetTextEquivalentFromFlavors();
    return set;
}

std::shared_ptr<XClipboardDataSet> XClipboardDataSet::MakeShared(const QVariantList& flavorArray)
{
    auto set = std::make_shared<XClipboardDataSet>();
    set->LoadJustFlavoursFromPropertyList(flavorArray);
    set->CompleteInitialization();
    set->SetTextEquivalentFromFlavors();
    return set;
}

std::shared_ptr<XClipboardDataSet>
XClipboardDataSet::MakeShared(const std::shared_ptr<XClipboardDataSet>& source,
                              const std::set<QString>& types)
{
    auto set = std::make_shared<XClipboardDataSet>();
    if (source)
    {
        source->CompleteInitialization();
        for (const auto& [type, data] : source->MadeFlavours())
            if (types.contains(type))
                set->InsertClipData(type, data);
    }
    QVAssertText(!set->IsNoFlavors(), "!result->IsNoFlavors()");
    set->CompleteInitialization();
    set->SetTextEquivalentFromFlavors();
    return set;
}

std::shared_ptr<XClipboardDataSet> XClipboardDataSet::MakeSharedFromFile(const QString& path,
                                                                         bool asReference)
{
    if (!QFileInfo::exists(path))
        return nullptr;
    auto set = MakeShared(asReference ? XClipboardDataSetSourceKind::kFileReference
                                      : XClipboardDataSetSourceKind::kFileContents,
                          path);
    return set->IsNoFlavors() ? nullptr : set;
}

void XClipboardDataSet::CompleteInitialization()
{
    if (mCompleteState == XClipboardDataSetCompleteState::kComplete)
        return;
    if (mCompleteState == XClipboardDataSetCompleteState::kTextOnly)
    {
        // The text itself is never logged: it may be a password.
        QVLog("Pasteboard", "Completing Initialization of XClipboardDataSet for text %@",
              QStringLiteral("(%1 characters)").arg(mText ? mText->size() : 0));
        if (mText)
        {
            InsertClipData(*mText);
            // Well-formed text is its UTF-8 flavour exactly: it is kept once, as the flavour.
            if (DecodesBackExactly(*mText))
            {
                mText.reset();
                mTextInFlavour = true;
            }
        }
    }
    // Hashing every flavour is most of the cost of reading a stored set, and few sets are ever
    // asked for their digest: it is made when first asked (or before the flavours change).
    mSize = SizeOfFlavours(mFlavors, Once().totalSize);
    mHaveDigest = false;
    mCompleteState = XClipboardDataSetCompleteState::kComplete;
}

void XClipboardDataSet::MakeDigest() const
{
    if (mHaveDigest)
        return;
    // The map iterates in code-unit order of the types, so the digest does not depend on the
    // order of insertion.
    qint64 size = 0;
    mDigest = DigestOfFlavours(mFlavors, false, size);
    mHaveDigest = true;
}

void XClipboardDataSet::KeepDigestBeforeChange()
{
    // A completed set keeps the identity its flavours had when it was completed.
    if (mCompleteState == XClipboardDataSetCompleteState::kComplete)
        MakeDigest();
}

std::optional<QString> XClipboardDataSet::Text() const
{
    if (!mTextInFlavour)
        return mText;
    const auto found = mFlavors.find(ClipboardType::kUTF8PlainText);
    if (found == mFlavors.end())
        return std::nullopt;
    return DecodeUTF8(found->second);
}

void XClipboardDataSet::InsertClipData(const QString& type, const QByteArray& data)
{
    if (mTextInFlavour && type == ClipboardType::kUTF8PlainText)
    {
        mText = Text();
        mTextInFlavour = false;
    }
    KeepDigestBeforeChange();
    mFlavors[type] = data;
}

void XClipboardDataSet::InsertClipData(const QString& type, const void* bytes, qsizetype length)
{
    KeepDigestBeforeChange();
    mFlavors[type] = QByteArray(static_cast<const char*>(bytes), length);
}

void XClipboardDataSet::InsertClipData(const QString& text)
{
    InsertClipData(ClipboardType::kUTF8PlainText, text.toUtf8());
}

void XClipboardDataSet::InsertClipData(const QVStyledText& text)
{
    InsertClipData(ClipboardType::kRTF, text.qvr_UncachedRTFData());
    InsertClipData(ClipboardType::kFlatRTFD, text.qvr_RTFDData());
    InsertClipData(ClipboardType::kUTF8PlainText, text.String().toUtf8());
}

void XClipboardDataSet::InsertClipData(const QVImage& image)
{
    InsertClipData(ClipboardType::kTIFF, qvr::qvr_compressedTIFFRepresentation(image));
}

void XClipboardDataSet::InsertClipDataFromFile(const QString& path)
{
    // Read once, and only a regular file of bounded size: a FIFO swapped in must not block.
    const QVResult<QByteArray> bytes =
        XReadRegularFile(path, QVPreferences::Get(QVPreferences::kReadFileMaximumSizeID));
    if (bytes)
        InsertClipDataFromFileData(path, *bytes);
}

void XClipboardDataSet::InsertClipDataFromFileData(const QString& path, const QByteArray& bytes)
{
    if (HasAtScale(path))
    {
        if (auto image = ImageFromFileData(bytes, true))
        {
            InsertClipData(*image);
            return;
        }
    }
    if (auto image = ImageFromFileData(bytes, false))
    {
        InsertClipData(*image);
        return;
    }
    const QString suffix = QFileInfo(path).suffix().toLower();
    std::optional<QVStyledText> styled;
    if (suffix == QLatin1String("rtfd"))
        styled = QVStyledText::qvr_attributedStringForRTFDData(bytes);
    else if (suffix == QLatin1String("rtf") || bytes.startsWith("{\\rtf"))
        styled = QVStyledText::qvr_attributedStringForRTFData(bytes);
    else if (auto text = DecodeUTF8(bytes))
        styled = QVStyledText::FromPlain(*text);
    if (styled)
        InsertClipData(*styled);
}

std::shared_ptr<XClipboardDataSet> XClipboardDataSet::MakeSharedFromFileData(const QString& path,
                                                                             const QByteArray& bytes)
{
    auto set = std::make_shared<XClipboardDataSet>();
    set->InsertClipDataFromFileData(path, bytes);
    set->CompleteInitialization();
    set->SetTextEquivalentFromFlavors();
    return set;
}

void XClipboardDataSet::InsertClipDataWithFileReference(const QString& path)
{
    InsertClipData(ClipboardType::kFileURL,
                   QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded());
}

bool XClipboardDataSet::CheckComplete(const char* text) const
{
    const bool complete = mCompleteState == XClipboardDataSetCompleteState::kComplete;
    if (!complete)
        QVAssertFailed(text);
    return complete;
}

std::optional<QByteArray> XClipboardDataSet::GetFlavorData(const QString& type) const
{
    CheckComplete("mCompleteState == XClipboardDataSetCompleteState::kComplete");
    const Flavors& flavours = MadeFlavours();
    auto found = flavours.find(type);
    if (found == flavours.end())
        return std::nullopt;
    return found->second;
}

bool XClipboardDataSet::GetFlavorData(const QString& type, QByteArray& data) const
{
    auto found = GetFlavorData(type);
    if (found)
        data = *found;
    return found.has_value();
}

void XClipboardDataSet::ApplyBlock(
    const std::function<void(const QString& type, const QByteArray& data)>& block)
{
    CompleteInitialization();
    for (const auto& [type, data] : MadeFlavours())
        block(type, data);
}

void XClipboardDataSet::ApplyFunction(void (*function)(const QString&, const QByteArray&, void*),
                                      void* context)
{
    CompleteInitialization();
    for (const auto& [type, data] : MadeFlavours())
        function(type, data, context);
}

std::optional<QString> XClipboardDataSet::URLTextFromFlavors() const
{
    auto found = mFlavors.find(ClipboardType::kFileURL);
    if (found == mFlavors.end())
        found = mFlavors.find(ClipboardType::kURL);
    if (found == mFlavors.end())
        return std::nullopt;
    return URLText(found->second);
}

void XClipboardDataSet::SetTextEquivalentFromFlavors()
{
    CheckComplete("mCompleteState == XClipboardDataSetCompleteState::kComplete");
    TakeDeferredImage();
    auto flavour = [&](const QString& type) -> const QByteArray*
    {
        auto found = mFlavors.find(type);
        return found == mFlavors.end() ? nullptr : &found->second;
    };
    mTextInFlavour = false;
    if (auto* data = flavour(ClipboardType::kUTF8PlainText))
        if (qvr::IsValidUTF8(*data))
        {
            // The text is that flavour's decoding: it is kept once, as the flavour, and decoded
            // only when asked for (the check accepts exactly what the decoder reads without error).
            mText.reset();
            mTextInFlavour = true;
            return;
        }
    if (auto* data = flavour(ClipboardType::kUTF16ExternalPlainText))
        if (auto text = DecodeUTF16WithBOM(*data))
        {
            mText = text;
            return;
        }
    if (auto* data = flavour(ClipboardType::kUTF16PlainText))
        if (auto text = DecodeUTF16LE(*data))
        {
            mText = text;
            return;
        }
    for (const QString& type :
         {ClipboardType::kPlainText, ClipboardType::kText, ClipboardType::kTraditionalMacPlainText})
        if (auto* data = flavour(type))
        {
            mText = DecodeUTF8OrCString(*data);
            return;
        }
    if (auto url = URLTextFromFlavors())
    {
        mText = url;
        return;
    }
    for (const auto& [type, data] : mFlavors)
        if (ClipboardTypeConformsTo(type, ClipboardType::kPlainText))
        {
            mText = DecodeUTF8OrCString(data);
            return;
        }
    mText.reset();
    if (XErrorHandler::MaybeShouldLog("Pasteboard"))
    {
        QVLog("Pasteboard", "Not Text from %ld possibilities", long(mFlavors.size()));
        for (const auto& entry : mFlavors)
            QVLog("Pasteboard", "Available Type: %@", entry.first);
    }
}

QString XClipboardDataSet::RequireGetText() const
{
    const std::optional<QString> text = Text();
    return text ? *text : qvr::localized(QStringLiteral("NoClipboardText"));
}

std::optional<QVStyledText> XClipboardDataSet::AttributedString(bool requireText) const
{
    if (mCompleteState == XClipboardDataSetCompleteState::kNothing)
        QVAssertFailed("mCompleteState != XClipboardDataSetCompleteState::kNothing");
    const std::optional<QString> text = Text();
    if (mCompleteState == XClipboardDataSetCompleteState::kTextOnly)
        return text ? std::optional(QVStyledText::FromPlain(*text)) : std::nullopt;

    std::optional<QVStyledText> styled;
    for (const QString& type : {ClipboardType::kFlatRTFD, ClipboardType::kRTFD})
    {
        auto found = mFlavors.find(type);
        if (found == mFlavors.end())
            continue;
        styled = QVStyledText::qvr_attributedStringForRTFDData(found->second);
        break;
    }
    if (!styled)
        if (auto found = mFlavors.find(ClipboardType::kRTF); found != mFlavors.end())
            styled = QVStyledText::qvr_attributedStringForRTFData(found->second);
    if (styled && IsAllWhiteSpace(styled->String()) && text && !IsAllWhiteSpace(*text))
        styled.reset();
    if (styled)
    {
        styled->setWasPlainText(false);
        return styled;
    }
    if (requireText)
        return QVStyledText::FromPlain(RequireGetText());
    if (text)
        return QVStyledText::FromPlain(*text);
    return std::nullopt;
}

std::optional<QString> XClipboardDataSet::GetDefaultTitle() const
{
    if (mCompleteState == XClipboardDataSetCompleteState::kNothing)
        QVAssertFailed("mCompleteState != XClipboardDataSetCompleteState::kNothing");
    const std::optional<QString> text = Text();
    if (!text)
        return std::nullopt;
    QString title = text->trimmed();
    if (title.size() > 100)
        title.truncate(100);
    const qsizetype lineEnd = title.indexOf(QRegularExpression(QStringLiteral("[\\r\\n]")));
    if (lineEnd >= 0)
        title.truncate(lineEnd);
    return title;
}

void XClipboardDataSet::SetSourceToFrontApp()
{
    if (auto application = XRunningApplicationsList::GetApplication(1))
    {
        mSourceBundleID = application->bundleIdentifier();
        mSourcePath = application->path();
    }
}

std::optional<QVImage> XClipboardDataSet::Image() const
{
    if (mCompleteState == XClipboardDataSetCompleteState::kNothing)
    {
        QVAssertFailed("mCompleteState != XClipboardDataSetCompleteState::kNothing");
        return std::nullopt;
    }
    if (mCompleteState == XClipboardDataSetCompleteState::kTextOnly)
        return std::nullopt;
    if (mDeferredImage)
        return mDeferredImage->image;
    for (const auto& [type, data] : mFlavors)
        if (ClipboardTypeConformsTo(type, ClipboardType::kImage))
            if (auto image = ImageFromData(data))
                return image;
    if (auto path = URLTextFromFlavors(); path && QVFileTypes::ShouldShowImage(*path))
    {
        if (HasAtScale(*path))
            if (auto image = ImageFromFile(*path, true))
                return image;
        return ImageFromFile(*path, false);
    }
    return std::nullopt;
}

std::optional<QVImage> XClipboardDataSet::ImageOrAttributedStringImage() const
{
    if (std::optional<QVImage> image = Image())
        return image;
    const std::optional<QVStyledText> text = AttributedString(false);
    if (!text)
        return std::nullopt;
    // Drawing text needs the interface's fonts; without them there is no image of it.
    QVResult<QVImage> drawn =
        text->qvr_imageWithWidth(double(QVPreferences::Get(QVPreferences::kAttributedStringImageWidthID)));
    if (!drawn)
        return std::nullopt;
    return *drawn;
}

bool XClipboardDataSet::HasImage() const
{
    if (mCompleteState == XClipboardDataSetCompleteState::kNothing)
    {
        QVAssertFailed("false");
        return false;
    }
    if (mCompleteState == XClipboardDataSetCompleteState::kTextOnly)
        return false;
    if (mDeferredImage)
        return true;
    for (const auto& entry : mFlavors)
        if (ClipboardTypeConformsTo(entry.first, ClipboardType::kImage))
            return true;
    auto path = URLTextFromFlavors();
    return path && QVFileTypes::ShouldShowImage(*path);
}

bool XClipboardDataSet::HasImage(QSizeF& fullSize, std::optional<QVImage>& smallImage, bool& needsShrink)
{
    if (!mHaveCachedSmallImage)
    {
        if (auto image = Image())
        {
            mFullImageSize = qvr::pixelSize(*image);
            mCachedSmallImageNeedsShrink = mFullImageSize.height() > kClipboardImageMaximumDisplayHeight;
            mSmallDisplayImage = image;
        }
        mHaveCachedSmallImage = true;
    }
    fullSize = mFullImageSize;
    smallImage = mSmallDisplayImage;
    needsShrink = mCachedSmallImageNeedsShrink;
    return mSmallDisplayImage.has_value();
}

void XClipboardDataSet::CacheSmallImageAsync()
{
    QVAssertText(mHaveCachedSmallImage, "mHaveCachedSmallImage");
    QVAssertText(mCachedSmallImageNeedsShrink, "mCachedSmallImageNeedsShrink");
    QVAssertText(mSmallDisplayImage, "mSmallDisplayImage");
    QVAssertText(mFullImageSize.height() > kClipboardImageMaximumDisplayHeight,
                 "mFullImageSize.height() > kClipboardImageMaximumDisplayHeight");
    if (!mHaveCachedSmallImage || !mCachedSmallImageNeedsShrink || !mSmallDisplayImage ||
        mFullImageSize.height() <= kClipboardImageMaximumDisplayHeight)
        return;
    // The queue works on copies; the result is stored on the main thread, the only writer.
    auto self = weak_from_this().lock();
    if (!self)
        return;
    const QVImage image = *mSmallDisplayImage;
    const QSizeF full = mFullImageSize;
    Platform::XDispatchQueue::Global().Async(
        [image, full, self]
        {
            const float factor = float(full.height() / kClipboardImageMaximumDisplayHeight);
            QVAssertText(factor > 1, "factor > 1");
            const QSizeF small(std::ceil(full.width() / factor), std::ceil(full.height() / factor));
            std::optional<QVImage> shrunk = qvr::imageWithPixelSize(image, small);
            Platform::RunOnMainThread(
                [self, shrunk]
                {
                    if (!shrunk)
                        return;
                    self->mSmallDisplayImage = shrunk;
                    self->mCachedSmallImageNeedsShrink = false;
                    QVLog("Pasteboard", "Cached Shrink SmallImage");
                });
        });
}

bool XClipboardDataSet::HasConformsTo(const QString& type)
{
    CompleteInitialization();
    if (mDeferredImage)
        return ClipboardTypeConformsTo(ClipboardType::kTIFF, type);
    for (const auto& entry : mFlavors)
        if (ClipboardTypeConformsTo(entry.first, type))
            return true;
    return false;
}

const XClipboardDataSet::Digest& XClipboardDataSet::MD5Digest()
{
    CompleteInitialization();
    TakeDeferredImage();
    MakeDigest();
    return mDigest;
}

QString XClipboardDataSet::GetMD5NSString()
{
    return HexOf(MD5Digest());
}

QString XClipboardDataSet::GetClipboardTriggerValue()
{
    return QStringLiteral("QVClipboardHistory:") + GetMD5NSString();
}

qint64 XClipboardDataSet::Size()
{
    CompleteInitialization();
    TakeDeferredImage();
    return mSize;
}

bool XClipboardDataSet::operator==(XClipboardDataSet& other)
{
    if (this == &other)
        return true;
    if (const std::optional<bool> known = EqualBeforeEncoding(other))
        return *known;
    return MD5Digest() == other.MD5Digest();
}

bool XClipboardDataSet::LooksLikePassword() const
{
    if (mCompleteState == XClipboardDataSetCompleteState::kNothing)
        QVAssertFailed("mCompleteState != XClipboardDataSetCompleteState::kNothing");
    // A text kept as its flavour has between a third of its bytes and all of them in UTF-16
    // units: a long one is told from its byte count without decoding it.
    if (mTextInFlavour)
        if (const auto found = mFlavors.find(ClipboardType::kUTF8PlainText);
            found == mFlavors.end() || found->second.size() < 6 || found->second.size() > 3 * 31)
            return false;
    const std::optional<QString> plain = Text();
    if (!plain || plain->size() < 6 || plain->size() > 31)
        return false;
    const QString& text = *plain;
    // Users' patterns go through the regex extension, whose time limit bounds a runaway one.
    if (Once().password && qvr::isMatchedByRegex(text, *Once().password))
        return true;
    if (Once().notPassword && qvr::isMatchedByRegex(text, *Once().notPassword))
        return false;
    if (!QVPreferences::Get(QVPreferences::kDetectPasswordsID))
        return false;
    using qvr::isMatchedByRegex;
    if (!isMatchedByRegex(text, QStringLiteral("[\\p{Letter}]")) ||
        isMatchedByRegex(text, QStringLiteral("\\s")) ||
        isMatchedByRegex(text, QStringLiteral("^[_\\p{Letter}]+[\\p{Number}]+$")))
        return false;
    if (isMatchedByRegex(text, QStringLiteral("^[\\p{Letter}]+(-[\\p{Letter}]+){2,}$")) ||
        isMatchedByRegex(text, QStringLiteral("^[\\p{Letter}]+([\\p{Number}][\\p{Letter}]+){2,}$")))
        return true;
    static const QStringList kNeverPasswords = {
        QStringLiteral(
            "^[\\p{Letter}][\\p{Letter}_\\p{Number}]+(::[\\p{Letter}][\\p{Letter}_\\p{Number}]+)+$"),
        QStringLiteral("^[\\p{Letter}][\\p{Letter}_\\p{Number}]+\\(\\)$"),
        QStringLiteral("^@[\\p{Letter}][\\p{Letter}_\\p{Number}]+$"),
        QStringLiteral("^%.*%$"),
        QStringLiteral("^(/|~/)[\\p{Letter}_\\p{Number}./]+$"),
    };
    for (const QString& pattern : kNeverPasswords)
        if (isMatchedByRegex(text, pattern))
            return false;
    QString rest = text;
    rest.remove(QRegularExpression(QStringLiteral("[_\\p{L}]")));
    int count = 0;
    QSet<QChar> others;
    for (const QChar c : rest)
    {
        if (c.category() == QChar::Number_DecimalDigit)
            ++count;
        else if (!others.contains(c))
        {
            others.insert(c);
            ++count;
        }
    }
    if (count < 2)
        return false;
    return !isMatchedByRegex(text,
                             QStringLiteral("^[a-zA-Z0-9][a-zA-Z0-9-]{0,61}[a-zA-Z0-9][.][a-zA-Z]{2,6}$")) &&
           !isMatchedByRegex(text, QStringLiteral("^[\\p{Letter}]{2,}:")) &&
           !isMatchedByRegex(text,
                             QStringLiteral("^[a-zA-Z0-9][-._a-zA-Z0-9]+[a-zA-Z0-9]@[a-zA-Z0-9][-._a-zA-Z0-9]"
                                            "{0,61}[a-zA-Z0-9][.][a-zA-Z]{2,6}"));
}

bool XClipboardDataSet::IsBadCopy() const
{
    return mFlavors.size() == 1 && mFlavors.begin()->first == ClipboardType::kWebArchive;
}

bool XClipboardDataSet::IsEmpty() const
{
    switch (mCompleteState)
    {
    case XClipboardDataSetCompleteState::kComplete:
        return IsNoFlavors();
    case XClipboardDataSetCompleteState::kTextOnly:
        return false;
    case XClipboardDataSetCompleteState::kNothing:
        break;
    }
    QVAssertFailed("false");
    return true;
}

QString XClipboardDataSet::GetExtendedDisplaySize(ClipboardSwitcherDisplayViewKind kind)
{
    if (mExtendedDisplaySize)
        return *mExtendedDisplaySize;
    CompleteInitialization();
    TakeDeferredImage();
    const QString size = qvr::qvr_stringWithSize(uint64_t(std::max<qint64>(mSize, 0)));
    QString result = size;
    if (kind == ClipboardSwitcherDisplayViewKind::kImage)
    {
        QSizeF full;
        std::optional<QVImage> small;
        bool needsShrink = false;
        HasImage(full, small, needsShrink);
        result = QVFormat("%ld\u2006×\u2006%ld / %@", long(std::lround(mFullImageSize.width())),
                          long(std::lround(mFullImageSize.height())), size);
    }
    else if (kind == ClipboardSwitcherDisplayViewKind::kStyledText ||
             kind == ClipboardSwitcherDisplayViewKind::kPlainText)
    {
        std::optional<QString> text = Text();
        if (!text && kind == ClipboardSwitcherDisplayViewKind::kStyledText)
            if (auto styled = AttributedString(false))
                text = styled->String();
        if (text)
            result = QVFormat("%lu / %lu / %lu / %@", (unsigned long)FilterText::CharacterCount(*text),
                              (unsigned long)FilterText::WordCount(*text),
                              (unsigned long)FilterText::LineCount(*text), size);
        else
            QVAssertFailed("fromText");
    }
    mExtendedDisplaySize = result;
    return result;
}

std::shared_ptr<XClipboardDataSet> qvr_getAsClipboardDataSet(const std::optional<QVStyledText>& text)
{
    if (!text)
        return XClipboardDataSet::MakeShared(QVariantList{});
    return XClipboardDataSet::MakeShared(*text);
}
