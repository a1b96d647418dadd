#include "Utility/Text/QVStyledText.h"

#include <algorithm>

#include <QHash>
#include <QTextBoundaryFinder>

#include "Utility/Colors/NamedColors.h"
#include "Utility/Text/QVHTMLWriter.h"
#include "Utility/Text/QVRTFDContainer.h"
#include "Utility/Text/QVRTFReader.h"
#include "Utility/Text/QVRTFWriter.h"
#include "Utility/Text/QVStringExtension.h"
#include "Utility/Text/QVStyledTextCache.h"
#include "Utility/Text/TextMeasurer.h"
#include "XCAF/XErrorHandler.h"

struct QVStyledText::Data
{
    QString text;
    std::vector<QVTextRun> runs;
};

namespace
{

const QVTextAttributes& PlainAttributes()
{
    static const QVTextAttributes plain;
    return plain;
}

// Appends a run, merging it into the last one when their attributes agree.
void AppendRun(std::vector<QVTextRun>& runs, qsizetype location, qsizetype length,
               const QVTextAttributes& attributes)
{
    if (length <= 0)
        return;
    if (!runs.empty() && runs.back().location + runs.back().length == location &&
        runs.back().attributes == attributes)
        runs.back().length += length;
    else
        runs.push_back(QVTextRun{location, length, attributes});
}

// The start of the composed character sequence that holds index.
qsizetype SequenceStart(const QString& text, qsizetype index)
{
    if (index <= 0 || index >= text.size())
        return std::clamp<qsizetype>(index, 0, text.size());
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(index);
    if (finder.isAtBoundary())
        return index;
    const qsizetype previous = finder.toPreviousBoundary();
    return previous < 0 ? 0 : previous;
}

// The end of the composed character sequence that holds index - 1.
qsizetype SequenceEnd(const QString& text, qsizetype index)
{
    if (index <= 0 || index >= text.size())
        return std::clamp<qsizetype>(index, 0, text.size());
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(index);
    if (finder.isAtBoundary())
        return index;
    const qsizetype next = finder.toNextBoundary();
    return next < 0 ? text.size() : next;
}

bool IsCROrLF(QChar c)
{
    return c == u'\r' || c == u'\n';
}

} // namespace

bool QVTextAttachment::operator==(const QVTextAttachment& other) const
{
    if (image.has_value() != other.image.has_value())
        return false;
    if (image && image->CompareData(*other.image) != 0)
        return false;
    return fileName == other.fileName && fileContents == other.fileContents;
}

bool QVTextAttributes::operator==(const QVTextAttributes& other) const
{
    if (attachment != other.attachment &&
        (!attachment || !other.attachment || !(*attachment == *other.attachment)))
        return false;
    return fontFamily == other.fontFamily && fontSize == other.fontSize && bold == other.bold &&
           italic == other.italic && underline == other.underline && foreground == other.foreground &&
           background == other.background;
}

QVStyledText::QVStyledText() : mData(std::make_shared<Data>())
{
}

QVStyledText::QVStyledText(const QString& text, const QVTextAttributes& attributes)
{
    auto data = std::make_shared<Data>();
    data->text = text;
    AppendRun(data->runs, 0, text.size(), attributes);
    mData = std::move(data);
}

QVStyledText::QVStyledText(std::shared_ptr<Data> data) : mData(std::move(data))
{
}

QVStyledText QVStyledText::FromRuns(const QString& text, std::vector<QVTextRun> runs)
{
    std::stable_sort(runs.begin(), runs.end(),
                     [](const QVTextRun& a, const QVTextRun& b) { return a.location < b.location; });
    auto data = std::make_shared<Data>();
    data->text = text;
    data->runs.reserve(runs.size());
    qsizetype covered = 0;
    for (const QVTextRun& run : runs)
    {
        const qsizetype start = std::clamp<qsizetype>(run.location, covered, text.size());
        const qsizetype end = std::clamp<qsizetype>(run.location + std::max<qsizetype>(run.length, 0), start,
                                                    text.size());
        AppendRun(data->runs, covered, start - covered, PlainAttributes());
        AppendRun(data->runs, start, end - start, run.attributes);
        covered = std::max(covered, end);
    }
    AppendRun(data->runs, covered, text.size() - covered, PlainAttributes());
    return QVStyledText(std::move(data));
}

QVStyledText QVStyledText::FromPlain(const QString& text)
{
    QVStyledText result(text);
    result.setWasPlainText(true);
    return result;
}

const QString& QVStyledText::String() const
{
    return mData->text;
}

const std::vector<QVTextRun>& QVStyledText::Runs() const
{
    return mData->runs;
}

const QVTextAttributes& QVStyledText::AttributesAt(qsizetype index) const
{
    const auto& runs = mData->runs;
    const auto after = std::upper_bound(runs.begin(), runs.end(), index,
                                        [](qsizetype i, const QVTextRun& run) { return i < run.location; });
    if (after == runs.begin())
        return PlainAttributes();
    const QVTextRun& run = *std::prev(after);
    return index < run.location + run.length ? run.attributes : PlainAttributes();
}

QVStyledText QVStyledText::Copy() const
{
    return QVStyledText(std::const_pointer_cast<Data>(mData));
}

QVStyledText QVStyledText::Substring(QVRange range) const
{
    const qsizetype start = std::clamp<qsizetype>(range.found() ? range.location : 0, 0, Length());
    const qsizetype end = std::clamp<qsizetype>(start + range.length, start, Length());
    if (start == 0 && end == Length())
        return Copy();
    auto data = std::make_shared<Data>();
    data->text = String().mid(start, end - start);
    // Only the runs the range covers: a text taken apart piece by piece stays linear.
    const auto& runs = Runs();
    auto run = std::upper_bound(runs.begin(), runs.end(), start,
                                [](qsizetype i, const QVTextRun& r) { return i < r.location; });
    if (run != runs.begin())
        --run;
    for (; run != runs.end() && run->location < end; ++run)
    {
        const qsizetype from = std::max(run->location, start);
        const qsizetype to = std::min(run->location + run->length, end);
        AppendRun(data->runs, from - start, to - from, run->attributes);
    }
    return QVStyledText(std::move(data));
}

bool QVStyledText::operator==(const QVStyledText& other) const
{
    return mData == other.mData || (mData->text == other.mData->text && mData->runs == other.mData->runs);
}

size_t QVStyledText::Hash() const
{
    size_t hash = qHash(mData->text);
    for (const QVTextRun& run : mData->runs)
        hash = hash * 31 + size_t(run.length) * 7 + qHash(run.attributes.fontFamily) +
               size_t(run.attributes.bold) + size_t(run.attributes.italic) * 2;
    return hash;
}

QVStyledText::Data& QVStyledText::Detach()
{
    if (mData.use_count() != 1)
        mData = std::make_shared<Data>(*mData);
    return const_cast<Data&>(*mData);
}

void QVStyledText::Append(const QString& text, const QVTextAttributes& attributes)
{
    if (text.isEmpty())
        return;
    Data& data = Detach();
    AppendRun(data.runs, data.text.size(), text.size(), attributes);
    data.text += text;
}

void QVStyledText::Append(const QVStyledText& text)
{
    if (text.IsEmpty())
        return;
    const QVStyledText keep = text; // the argument may be this text
    Data& data = Detach();
    const qsizetype offset = data.text.size();
    for (const QVTextRun& run : keep.Runs())
        AppendRun(data.runs, offset + run.location, run.length, run.attributes);
    data.text += keep.String();
}

void QVStyledText::Replace(QVRange range, const QString& text, const QVTextAttributes& attributes)
{
    const qsizetype start = std::clamp<qsizetype>(range.found() ? range.location : Length(), 0, Length());
    const qsizetype end = std::clamp<qsizetype>(start + range.length, start, Length());
    QVStyledText result = Substring(QVRange(0, start));
    result.Append(text, attributes);
    result.Append(Substring(QVRange(end, Length() - end)));
    mData = std::move(result.mData);
}

void QVStyledText::removeAllAttributes()
{
    if (Runs().size() == 1 && Runs().front().attributes.IsPlain())
        return;
    Data& data = Detach();
    data.runs.clear();
    AppendRun(data.runs, 0, data.text.size(), PlainAttributes());
}

void QVStyledText::qvr_appendString(const QString& text)
{
    Append(text, IsEmpty() ? PlainAttributes() : AttributesAt(Length() - 1));
}

void QVStyledText::qvr_appendImage(const QVImage& image)
{
    QVTextAttributes attributes;
    auto attachment = std::make_shared<QVTextAttachment>();
    attachment->image = image;
    attributes.attachment = std::move(attachment);
    Append(QString(QChar(kQVAttachmentCharacter)), attributes);
}

void QVStyledText::qvr_setToString(const QString& text)
{
    mData = QVStyledText(text).mData;
    mWasPlainText = true;
}

void QVStyledText::qvr_truncatedToForWidth(double width)
{
    const TextMeasurer& measurer = TextMeasurer::Current();
    while (Length() > 2 && measurer.Width(*this) > width)
    {
        const qsizetype middle = Length() / 2 - 1;
        const qsizetype start = SequenceStart(String(), middle);
        const qsizetype end = SequenceEnd(String(), middle + 2);
        if (end - start < 2)
        {
            QVAssertFailedValue("r.length >= 2", long(end - start));
            return;
        }
        Replace(QVRange(start, end - start), QStringLiteral(u"…"), AttributesAt(start));
    }
}

QVStyledText QVStyledText::qvr_attributedStringForWidth(double width) const
{
    QVStyledText copy = Copy();
    if (TextMeasurer::Current().Width(copy) > width)
        copy.qvr_truncatedToForWidth(width);
    return copy;
}

std::vector<QVStyledText> QVStyledText::qvr_componentsSeparatedByString(const QString& separator) const
{
    std::vector<QVStyledText> pieces;
    if (separator.isEmpty())
    {
        pieces.push_back(Copy());
        return pieces;
    }
    qsizetype start = 0;
    for (;;)
    {
        const qsizetype found = String().indexOf(separator, start);
        if (found < 0)
            break;
        pieces.push_back(Substring(QVRange(start, found - start)));
        start = found + separator.size();
    }
    pieces.push_back(Substring(QVRange(start, Length() - start)));
    return pieces;
}

QVStyledText QVStyledText::qvr_displayStringTrimed(bool /*trim: line breaks are trimmed in any case*/,
                                                   qsizetype maximumLength, bool conceal,
                                                   bool transparentBackground, bool mustRetainColor,
                                                   bool* needsBackground) const
{
    qsizetype start = 0;
    qsizetype end = Length();
    while (start < end && IsCROrLF(String().at(start)))
        ++start;
    while (end > start && IsCROrLF(String().at(end - 1)))
        --end;
    QVStyledText copy = Substring(QVRange(start, end - start));
    if (maximumLength > 0 && copy.Length() > maximumLength)
        copy = copy.Substring(QVRange(0, SequenceStart(copy.String(), maximumLength)));
    if (conceal)
    {
        QString concealed = copy.String();
        qvr::concealPassword(concealed);
        if (concealed.size() == copy.Length())
        {
            std::vector<QVTextRun> runs = copy.Runs();
            copy = FromRuns(concealed, std::move(runs));
        }
        else
            copy = QVStyledText(concealed, copy.IsEmpty() ? PlainAttributes() : copy.AttributesAt(0));
    }

    bool keepColours = false;
    bool needs = false;
    if (wasPlainText())
    {
        QVTextAttributes system;
        system.fontFamily = QStringLiteral("system-ui");
        system.fontSize = TextMeasurer::Current().ScaledFontSize(12);
        copy = QVStyledText(copy.String(), system);
    }
    else
    {
        bool anyColoured = false;
        bool allAgree = true;
        bool seenWith = false;
        bool seenWithout = false;
        std::optional<std::optional<QVTextColor>> first;
        for (const QVTextRun& run : copy.Runs())
        {
            const auto& foreground = run.attributes.foreground;
            anyColoured |= foreground.has_value();
            if (!first)
                first = foreground;
            else if (*first != foreground)
                allAgree = false;
            (run.attributes.background ? seenWith : seenWithout) = true;
        }
        if (anyColoured && (mustRetainColor || !allAgree))
        {
            keepColours = true;
            needs = seenWithout;
        }
    }

    Data& data = copy.Detach();
    for (QVTextRun& run : data.runs)
    {
        if (!keepColours)
        {
            run.attributes.foreground = QVTextColor::Label();
            run.attributes.background.reset();
        }
        else if (transparentBackground && run.attributes.background)
        {
            QVTextColor& background = *run.attributes.background;
            background.alpha = std::min(background.alpha, 0.7f);
            background.kind = QVTextColor::Kind::kAdaptive;
        }
    }
    // Recolouring may have made neighbours equal.
    QVStyledText result = FromRuns(data.text, std::move(data.runs));
    result.setWasPlainText(wasPlainText());
    if (needsBackground)
        *needsBackground = needs;
    return result;
}

QVResult<QVImage> QVStyledText::qvr_imageWithWidth(double width) const
{
    QVStyledText trimmed = *this;
    qsizetype end = trimmed.String().size();
    while (end > 0 && (trimmed.String()[end - 1] == u'\n' || trimmed.String()[end - 1] == u'\r' ||
                       trimmed.String()[end - 1] == QChar(0x2028) || trimmed.String()[end - 1] == QChar(0x2029)))
        --end;
    if (end < trimmed.String().size())
        trimmed = trimmed.Substring(QVRange{0, end});
    bool needsBackground = false;
    const QVStyledText shown = trimmed.qvr_displayStringTrimed(false, 0, false, false, true, &needsBackground);
    std::optional<QColor> background;
    if (needsBackground)
        background = NamedColors::attributedStringTextBackground().Resolve();
    const QVResult<QImage> drawn = TextMeasurer::Current().Draw(shown, width, background);
    if (!drawn)
        return QVFailure(drawn.error());
    const QImage pixels = drawn->convertToFormat(QImage::Format_ARGB32);
    QByteArray bgra;
    bgra.reserve(qsizetype(pixels.width()) * pixels.height() * 4);
    for (int y = 0; y < pixels.height(); ++y)
        bgra.append(reinterpret_cast<const char*>(pixels.constScanLine(y)), qsizetype(pixels.width()) * 4);
    if (auto image = QVImage::FromBGRA(pixels.width(), pixels.height(), bgra))
        return *image;
    return QVFailure(QStringLiteral("The drawn text could not be made into an image"));
}

// ---- Conversions

namespace
{

enum class Format
{
    kRTF,
    kRTFD,
};

std::optional<QVStyledText> ReadFormat(Format format, const QByteArray& data)
{
    const char* name = format == Format::kRTFD ? "RTFD" : "RTF";
    try
    {
        if (format == Format::kRTF)
        {
            QVResult<QVStyledText> text = QVRTFReader::Read(data);
            return text ? std::optional<QVStyledText>(*std::move(text)) : std::nullopt;
        }
        const QVResult<QVRTFDContainer::Contents> contents = QVRTFDContainer::Unpack(data);
        if (!contents)
            return std::nullopt;
        QVResult<QVStyledText> text = QVRTFReader::Read(contents->rtf, &contents->attachments);
        return text ? std::optional<QVStyledText>(*std::move(text)) : std::nullopt;
    }
    catch (const std::exception& e)
    {
        QVLog("display", "NSAttributedString initWith%s failed with exception %@", name, QString::fromUtf8(e.what()));
    }
    catch (...)
    {
        QVLog("display", "NSAttributedString initWith%s failed with unknown exception", name);
    }
    return std::nullopt;
}

std::optional<QVStyledText> ReadEither(Format first, Format second, const QByteArray& data)
{
    if (data.isNull())
    {
        QVAssertFailed("data");
        return std::nullopt;
    }
    if (auto cached = QVStyledTextCache::TextFor(data))
        return cached->Copy();
    std::optional<QVStyledText> text = ReadFormat(first, data);
    if (!text)
        text = ReadFormat(second, data);
    if (text)
        QVStyledTextCache::Store(*text, data);
    return text;
}

} // namespace

QByteArray QVStyledText::qvr_UncachedRTFData() const
{
    return QVRTFWriter::Write(*this);
}

QByteArray QVStyledText::qvr_RTFDData() const
{
    if (auto cached = QVStyledTextCache::DataFor(*this))
        return *cached;
    QVRTFWriter::Attachments attachments;
    const QByteArray rtf = QVRTFWriter::Write(*this, &attachments);
    const QByteArray data = QVRTFDContainer::Pack(rtf, attachments);
    QVStyledTextCache::Store(*this, data);
    return data;
}

QString QVStyledText::HTMLString() const
{
    return QVHTMLWriter::Write(*this);
}

std::optional<QVStyledText> QVStyledText::qvr_attributedStringForRTFDData(const QByteArray& data)
{
    return ReadEither(Format::kRTFD, Format::kRTF, data);
}

std::optional<QVStyledText> QVStyledText::qvr_attributedStringForRTFData(const QByteArray& data)
{
    return ReadEither(Format::kRTF, Format::kRTFD, data);
}

qint64 QVStyledText::ConversionCacheSizeForTesting()
{
    return QVStyledTextCache::TotalSize();
}

void QVStyledText::ResetConversionCacheForTesting()
{
    QVStyledTextCache::Clear();
}
