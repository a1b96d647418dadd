#include "Platform/Pasteboard.h"

#include "Platform/Desktop.h"
#include "Platform/MemoryPasteboard.h"
#include "Platform/X11/X11Desktop.h"
#include "Platform/X11/X11Pasteboard.h"

namespace Platform
{

namespace
{

std::shared_ptr<XPasteboard>& InstalledPasteboard()
{
    static std::shared_ptr<XPasteboard> pasteboard = std::make_shared<MemoryPasteboard>();
    return pasteboard;
}

std::function<void()>& ChangeObserver()
{
    static std::function<void()> observer;
    return observer;
}

} // namespace

const std::vector<PasteboardFlavour>& PasteboardFlavours()
{
    // RTFD travels as our own container of its RTF text and attachments.
    static const std::vector<PasteboardFlavour> table = {
        {"public.utf8-plain-text", "text/plain;charset=utf-8"},
        {"public.rtf", "text/rtf"},
        {"com.apple.flat-rtfd", "application/x-quavrel-rtfd"},
        {"public.html", "text/html"},
        {"public.png", "image/png"},
        {"public.tiff", "image/tiff"},
        {"public.file-url", "text/uri-list"},
    };
    return table;
}

QString MimeTypeForFlavour(const QString& flavour)
{
    for (const PasteboardFlavour& entry : PasteboardFlavours())
        if (flavour == QLatin1String(entry.flavour))
            return QString::fromLatin1(entry.mimeType);
    return {};
}

QString FlavourForMimeType(const QString& mimeType)
{
    for (const PasteboardFlavour& entry : PasteboardFlavours())
        if (mimeType == QLatin1String(entry.mimeType))
            return QString::fromLatin1(entry.flavour);
    return {};
}

QString Utf8TextMimeType()
{
    return QStringLiteral("text/plain;charset=utf-8");
}

namespace
{
TiffToPngConverter& Converter()
{
    static TiffToPngConverter converter;
    return converter;
}
} // namespace

void InstallTiffToPngConverter(TiffToPngConverter converter)
{
    Converter() = std::move(converter);
}

const TiffToPngConverter& InstalledTiffToPngConverter()
{
    return Converter();
}

bool IsDerivedTarget(const QString& target)
{
    static const QStringList derived = {
        QStringLiteral("UTF8_STRING"),   QStringLiteral("STRING"),     QStringLiteral("TEXT"),
        QStringLiteral("COMPOUND_TEXT"), QStringLiteral("text/plain"), QStringLiteral("TARGETS"),
        QStringLiteral("TIMESTAMP"),     QStringLiteral("MULTIPLE"),   QStringLiteral("SAVE_TARGETS"),
    };
    return derived.contains(target);
}

QVResult<XPasteboard::TargetList> XPasteboard::Targets()
{
    QVResult<QStringList> types = Types();
    if (!types)
        return QVFailure(types.error());
    return TargetList{*types, types->size()};
}

uint32_t XPasteboard::TargetFlags(const QString& target)
{
    return IsDerivedTarget(target) ? kDerivedTargetFlags : 0;
}

QVResult<QByteArray> XPasteboard::ReadAtMost(const QString& target, qint64 maxBytes, bool& tooLarge)
{
    tooLarge = false;
    QVResult<QByteArray> data = Read(target);
    if (data && data->size() > maxBytes)
    {
        tooLarge = true;
        return QVFailure(
            QStringLiteral("The clipboard's %1 is larger than %2 bytes").arg(target).arg(maxBytes));
    }
    return data;
}

const QByteArray& PasteboardDeferredBytes::Get() const
{
    std::call_once(mOnce,
                   [this]
                   {
                       mBytes = mMake();
                       // What it captured (a picture) is of no more use.
                       mMake = nullptr;
                       mMade.store(true, std::memory_order_release);
                   });
    return mBytes;
}

QString PasteboardTypeMissing(const QString& mimeType)
{
    return QStringLiteral("The clipboard holds no %1").arg(mimeType);
}

void XPasteboard::ReadFirst(const QStringList& wanted, std::function<void(FirstEntry)> done)
{
    const QVResult<QStringList> types = Types();
    if (!types)
    {
        done(QVFailure(types.error()));
        return;
    }
    for (const QString& type : *types)
    {
        if (!wanted.contains(type))
            continue;
        QVResult<QByteArray> data = Read(type);
        if (!data)
            done(QVFailure(data.error()));
        else
            done(std::optional<PasteboardEntry>(PasteboardEntry{type, std::move(*data)}));
        return;
    }
    done(std::optional<PasteboardEntry>());
}

XPasteboard& XPasteboard::Current()
{
    return *InstalledPasteboard();
}

std::shared_ptr<XPasteboard> XPasteboard::CurrentShared()
{
    return InstalledPasteboard();
}

void XPasteboard::Install(std::shared_ptr<XPasteboard> pasteboard)
{
    InstalledPasteboard() = pasteboard ? std::move(pasteboard) : std::make_shared<MemoryPasteboard>();
    if (ChangeObserver())
        ChangeObserver()();
}

void XPasteboard::SetChangeObserver(std::function<void()> observer)
{
    ChangeObserver() = std::move(observer);
}

void XPasteboard::Changed()
{
    if (this == InstalledPasteboard().get() && ChangeObserver())
        ChangeObserver()();
}

std::shared_ptr<XPasteboard> XPasteboard::CreateFor(XDesktop& desktop)
{
    if (auto* x11 = dynamic_cast<X11Desktop*>(&desktop))
    {
        auto opened = X11Pasteboard::Open(x11->DisplayName());
        if (opened)
            return *opened;
        Log("always", opened.error());
    }
    return std::make_shared<MemoryPasteboard>();
}

} // namespace Platform
