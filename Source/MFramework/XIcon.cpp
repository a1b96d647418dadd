#include "MFramework/XIcon.h"

#include <cstdio>
#include <mutex>

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QtGui/QPainterPath>

#include "MFramework/QVIconDrawings.h"
#include "MFramework/QVSymbols.h"
#include "Utility/Colors/QVColorForms.h"
#include "Utility/Files/QVDataExtension.h"
#include "Utility/Images/QVImageExtensions.h"
#include "XCAF/QVRRunningApplication.h"
#include "XCAF/XErrorHandler.h"

const char* const kXIconCustomIconShapeNames[3] = {"Square", "Rounded", "Circle"};

namespace
{

const QString kRegistryPrefix = QStringLiteral("QVEP-");
const QString kKeyboardLayoutPrefix = QStringLiteral("QVKL-");

std::optional<QVImage> ImageFromFile(const std::optional<QString>& path)
{
    if (!path)
        return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::optional<QVImage> image = QVImage::FromEncodedData(file.readAll());
    return image && image->HasPixels() ? image : std::nullopt;
}

std::optional<QVImage> TintedRegistryImage(QVIconRegistry entry)
{
    std::optional<QVImage> image = QVIconRegistryImageWithName(entry);
    return image ? std::optional(qvr::qvr_greyTemplateTintedImage(*image)) : std::nullopt;
}

// Path → the desktop's icon of it, or nullopt when it had none; never emptied, so a file created
// later keeps its first answer until the process restarts.
std::mutex& PathIconsMutex()
{
    static std::mutex mutex;
    return mutex;
}
QHash<QString, std::optional<QVImage>>& PathIcons()
{
    static QHash<QString, std::optional<QVImage>> icons;
    return icons;
}

// Layout identifier → image. Re-entered while it fills, so recursive.
std::recursive_mutex gKeyboardLayoutImagesMutex;
QHash<QString, QVImage> gKeyboardLayoutImages;
bool gKeyboardLayoutImagesFilled = false;

// The keyboard layouts of this desktop (XKB) carry no icons of their own: the list of sources
// with icons is empty, and every layout shows the KeyboardLayout image.
void XIconCacheKeyboardLayoutIcons(const std::vector<std::pair<QString, QVImage>>& sources)
{
    std::lock_guard lock(gKeyboardLayoutImagesMutex);
    for (const auto& [identifier, image] : sources)
        if (!identifier.isEmpty() && !gKeyboardLayoutImages.contains(identifier))
            gKeyboardLayoutImages.insert(identifier, image);
}

// "#" and "=" would break the "="-separated string: "#" becomes "#1", "=" becomes "#2".
QString EncodeEquals(const QString& field)
{
    if (!field.contains(u'#') && !field.contains(u'='))
        return field;
    QString encoded;
    encoded.reserve(field.size() + 8);
    for (const QChar c : field)
    {
        if (c == u'#')
            encoded += QStringLiteral("#1");
        else if (c == u'=')
            encoded += QStringLiteral("#2");
        else
            encoded += c;
    }
    return encoded;
}

QString DecodeEquals(const QString& field)
{
    if (!field.contains(u'#'))
        return field;
    QString decoded;
    decoded.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i)
    {
        if (field[i] == u'#' && i + 1 < field.size() && (field[i + 1] == u'1' || field[i + 1] == u'2'))
        {
            decoded += field[i + 1] == u'1' ? u'#' : u'=';
            ++i;
        }
        else
            decoded += field[i];
    }
    return decoded;
}

// The leading integer of a field, 0 when there is none.
int64_t LeadingInteger(const QString& field)
{
    static const QRegularExpression leading(QStringLiteral("^\\s*([+-]?\\d+)"));
    const QRegularExpressionMatch match = leading.match(field);
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

QString CharacterString(const XIcon::CharacterParameters& p)
{
    const auto shape = int32_t(p.shape);
    const QString shapeWord =
        QString::fromLatin1(shape >= 0 && shape < 3 ? kXIconCustomIconShapeNames[shape] : kXIconCustomIconShapeNames[1]);
    return QStringLiteral("QVEC=%1=%2=%3=%4=%5=%6=%7=%8")
        .arg(shapeWord, EncodeEquals(qvr::savableString(p.fillColour)), EncodeEquals(p.text))
        .arg(p.size)
        .arg(p.horizontalOffset)
        .arg(p.verticalOffset)
        .arg(int32_t(p.style))
        .arg(EncodeEquals(qvr::savableString(p.textColour)));
}

QColor OutlineColour(const QColor& fill)
{
    float h = 0, s = 0, b = 0, a = 0;
    fill.toHsv().getHsvF(&h, &s, &b, &a);
    if (h < 0)
        h = 0;
    if (b < 0.5f)
    {
        b = 1.0f;
        if (s < 0.1f)
            h = 0.62f;
        if (s < 0.5f)
            s = 0.5f;
    }
    else
        b /= 2;
    return QColor::fromHsvF(h, s, b, a);
}

void CreateCustomIcon(QPainter& painter, const QRectF& rect, const XIcon::CharacterParameters& p,
                      XIconCustomIconSelection selection)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    QRectF shapeRect = rect;
    if (selection != XIconCustomIconSelection::kNoSelection)
        shapeRect = rect.adjusted(w / 16, h / 16, -w / 16, -h / 16);
    QPainterPath path;
    switch (p.shape)
    {
    case XIconCustomIconShape::kSquare:
        path.addRect(shapeRect);
        break;
    case XIconCustomIconShape::kRounded:
        path.addRoundedRect(shapeRect, 3 * w / 16, 3 * h / 16);
        break;
    case XIconCustomIconShape::kCircle:
        path.addEllipse(shapeRect);
        break;
    }
    const QColor fill = p.fillColour.Resolve();
    painter.fillPath(path, fill);
    if (selection == XIconCustomIconSelection::kSelected)
        painter.strokePath(path, QPen(OutlineColour(fill), h / 16));
    if (p.text.isEmpty())
        return;
    const double offsetX = w * double(p.horizontalOffset) / 100, offsetY = w * double(p.verticalOffset) / 100;
    if (p.style == XIconFontStyle::kSymbol)
    {
        // Symbols are the desktop theme's symbolic icons, tinted in the text colour.
        std::optional<QVImage> symbol = QVSymbols::IconWithName(p.text);
        if (!symbol)
            return;
        const QSizeF size(w * double(p.size) / 125, h * double(p.size) / 125);
        const QRectF target(x + (w - size.width()) / 2 + offsetX, y + (h - size.height()) / 2 + offsetY,
                            size.width(), size.height());
        qvr::qvr_tintedImage(*symbol, p.textColour).Draw(painter, target, QPainter::CompositionMode_SourceOver);
        return;
    }
    if (!QVIconCanDrawText())
        return;
    const QFont measuring = XIcon::IconFontWithSize(p.style, 11);
    const QSizeF measured = QVIconMeasureText(p.text, measuring);
    if (measured.width() <= 0 || measured.height() <= 0)
        return;
    const float f = p.style == XIconFontStyle::kEmojiFont ? 1.3f : 1.0f;
    const float fontSize = float(std::min(w * 11 * double(p.size) / 100 / measured.width() * f,
                                          11 * h * double(p.size) / 100 / measured.height() * f));
    const QFont font = XIcon::IconFontWithSize(p.style, fontSize);
    const QSizeF box = QVIconMeasureText(p.text, font);
    const QRectF target(x + w / 2 - box.width() / 2 + offsetX, y + h / 2 - box.height() / 2 + offsetY, box.width(),
                        box.height());
    QVIconDrawText(painter, target, p.text, font, p.textColour.Resolve());
}

} // namespace

XIcon::XIcon(QVIconRegistry entry) : mImage(TintedRegistryImage(entry)), mRegistry(entry) {}

XIcon::XIcon(const std::optional<QString>& path, QVIconRegistry fallback)
{
    if (path && !path->isEmpty())
    {
        std::optional<QVImage> image;
        bool known = false;
        {
            std::lock_guard lock(PathIconsMutex());
            if (auto it = PathIcons().constFind(*path); it != PathIcons().constEnd())
            {
                image = *it;
                known = true;
            }
        }
        if (!known)
        {
            // The desktop is asked outside the lock: it reads files.
            image = QVWorkspaceIconForFile(*path);
            std::lock_guard lock(PathIconsMutex());
            if (auto it = PathIcons().constFind(*path); it != PathIcons().constEnd())
                image = *it;
            else
                PathIcons().insert(*path, image);
        }
        if (image)
        {
            mImage = image;
            mCustomData = *path;
            mRegistry = fallback;
            mSaveFormat = XIconSaveFormat::kRegistryWithPath;
            return;
        }
    }
    *this = XIcon(fallback);
}

XIcon::XIcon(XIconKeyboardLayout, const QString& identifier)
{
    if (identifier.isEmpty())
    {
        *this = XIcon(QVIconRegistry::kKeyboardLayout);
        return;
    }
    std::lock_guard lock(gKeyboardLayoutImagesMutex);
    if (!gKeyboardLayoutImagesFilled)
    {
        gKeyboardLayoutImagesFilled = true;
        XIconCacheKeyboardLayoutIcons({});
    }
    if (auto it = gKeyboardLayoutImages.constFind(identifier); it != gKeyboardLayoutImages.constEnd())
        mImage = *it;
    else
    {
        mImage = XIcon(QVIconRegistry::kKeyboardLayout).GetImageForDisplay();
        if (mImage)
            gKeyboardLayoutImages.insert(identifier, *mImage);
    }
    mSaveFormat = XIconSaveFormat::kKeyboardLayout;
    mCustomData = identifier;
}

XIcon::XIcon(const int& processIdentifier)
{
    if (const QVRRunningApplication application =
            QVRRunningApplication::RunningApplicationWithProcessIdentifier(processIdentifier))
        if (std::optional<QVImage> icon = ImageFromFile(application.icon()))
        {
            mImage = icon;
            mSaveFormat = XIconSaveFormat::kImage;
            return;
        }
    mImage = QVIconRegistryImageWithName(QVIconRegistry::kGenericApplication);
    mRegistry = QVIconRegistry::kGenericApplication;
}

XIcon::XIcon(const QVImage& image) : mImage(image), mSaveFormat(XIconSaveFormat::kImage) {}

XIcon::XIcon(const XIcon& background, const XIcon& badge) : mSaveFormat(XIconSaveFormat::kCantSave)
{
    QVAssertText(background.Defined(), "backgroundIcon.Defined()");
    QVAssertText(badge.Defined(), "foregroundIcon.Defined()");
    const std::optional<QVImage> back = background.GetImageForDisplay();
    const std::optional<QVImage> front = badge.GetImageForDisplay();
    QVAssertText(back.has_value(), "background");
    QVAssertText(front.has_value(), "foreground");
    if (back && front)
        mImage = QVImage::Drawn(back->PointSize(), [back = *back, front = *front](QPainter& painter, const QRectF& r) {
            back.Draw(painter, r, QPainter::CompositionMode_Source);
            // The lower right quarter, nudged inward.
            const QRectF badgeRect(r.x() + 0.46 * r.width(), r.y() + 0.04 * r.height(), 0.5 * r.width(),
                                   0.5 * r.height());
            front.Draw(painter, badgeRect, QPainter::CompositionMode_SourceOver);
        });
    QVAssertText(mImage.has_value(), "mImage");
}

XIcon::XIcon(const XIcon& background, const XIcon& badge, const XIcon& inner) : mSaveFormat(XIconSaveFormat::kCantSave)
{
    QVAssertText(background.Defined(), "backgroundIcon.Defined()");
    QVAssertText(badge.Defined(), "foregroundIcon1.Defined()");
    QVAssertText(inner.Defined(), "foregroundIcon2.Defined()");
    const std::optional<QVImage> back = background.GetImageForDisplay();
    const std::optional<QVImage> front1 = badge.GetImageForDisplay();
    const std::optional<QVImage> front2 = inner.GetImageForDisplay();
    QVAssertText(back.has_value(), "background");
    QVAssertText(front1.has_value(), "foreground1");
    QVAssertText(front2.has_value(), "foreground2");
    if (back && front1 && front2)
        mImage = QVImage::Drawn(back->PointSize(), [back = *back, front1 = *front1,
                                                    front2 = *front2](QPainter& painter, const QRectF& r) {
            back.Draw(painter, r, QPainter::CompositionMode_Source);
            const QRectF badgeRect(r.x() + 0.46 * r.width(), r.y() + 0.04 * r.height(), 0.5 * r.width(),
                                   0.5 * r.height());
            front1.Draw(painter, badgeRect, QPainter::CompositionMode_SourceOver);
            const double dx = 0.08 * r.width(), dy = 0.08 * r.height();
            front2.Draw(painter, badgeRect.adjusted(dx, dy, -dx, -dy), QPainter::CompositionMode_SourceOver);
        });
    QVAssertText(mImage.has_value(), "mImage");
}

XIcon::XIcon(XIconCustomIconShape shape, const std::optional<QVColor>& fillColour, XIconFontStyle style,
             const std::optional<QString>& text, const std::optional<QVColor>& textColour, int64_t size,
             int64_t horizontalOffset, int64_t verticalOffset, XIconCustomIconSelection selection)
{
    QVAssertText(fillColour.has_value(), "color");
    CharacterParameters p;
    p.shape = shape;
    p.fillColour = fillColour.value_or(QVColor(QColor(Qt::blue)));
    p.style = style;
    p.text = text.value_or(QString());
    p.textColour = textColour.value_or(QVColor(QColor(Qt::black)));
    p.size = size;
    p.horizontalOffset = horizontalOffset;
    p.verticalOffset = verticalOffset;
    mImage = QVImage::Drawn(QSizeF(32, 32), [p, selection](QPainter& painter, const QRectF& rect) {
        CreateCustomIcon(painter, rect, p, selection);
    });
    if (selection != XIconCustomIconSelection::kNoSelection)
        mSaveFormat = XIconSaveFormat::kCantSave;
    else
    {
        mSaveFormat = XIconSaveFormat::kCustomCharacter;
        mCustomData = CharacterString(p);
    }
}

XIcon::XIcon(XIcon&& other) noexcept
    : mImage(std::move(other.mImage)), mSaveFormat(other.mSaveFormat), mRegistry(other.mRegistry),
      mCustomData(std::move(other.mCustomData)), mDimmedImage(std::move(other.mDimmedImage))
{
    other.mImage.reset();
    other.mCustomData.reset();
    other.mDimmedImage.reset();
}

XIcon& XIcon::operator=(XIcon&& other) noexcept
{
    if (this != &other)
    {
        mImage = std::move(other.mImage);
        mCustomData = std::move(other.mCustomData);
        mDimmedImage = std::move(other.mDimmedImage);
        mSaveFormat = other.mSaveFormat;
        mRegistry = other.mRegistry;
        other.mImage.reset();
        other.mCustomData.reset();
        other.mDimmedImage.reset();
    }
    return *this;
}

XIcon XIcon::PlainTextIcon()
{
    static const XIcon icon =
        FromSavedData(QStringLiteral("QVEC=Rounded=QVCOLOR:0,0,0,0=A=144=0=4=0=QVCOLOR:257,257,257,257"));
    return icon;
}

XIcon XIcon::StyledTextIcon()
{
    static const XIcon icon =
        FromSavedData(QStringLiteral("QVEC=Rounded=QVCOLOR:0,0,0,0=A=220=0=18=2=QVCOLOR:257,257,257,257"));
    return icon;
}

QFont XIcon::IconFontWithSize(XIconFontStyle style, float size)
{
    // Stand-ins for the faces the icons were designed with: the colour emoji face and the
    // chancery face of the URW base fonts.
    QString family;
    switch (style)
    {
    case XIconFontStyle::kSystemFont:
        break;
    case XIconFontStyle::kEmojiFont:
        family = QStringLiteral("Noto Color Emoji");
        break;
    case XIconFontStyle::kChanceryFont:
        family = QStringLiteral("Z003");
        break;
    case XIconFontStyle::kSymbol:
        QVAssertFailed("false");
        break;
    default:
        QVAssertFailed("font");
        break;
    }
    if (!family.isEmpty())
    {
        if (QVIconFontInstalled(family))
        {
            QFont font(family);
            font.setPointSizeF(size);
            return font;
        }
        QVAssertFailed("font");
    }
    return QVIconSystemFont(size);
}

QVariant XIcon::GetSavedData(OnlySimpleSavedData onlySimple) const
{
    QVAssertText(mSaveFormat != XIconSaveFormat::kCantSave, "mSaveFormat != XIconSaveFormat::kCantSave");
    if (!mImage)
        return QVariant();
    switch (mSaveFormat)
    {
    case XIconSaveFormat::kKeyboardLayout:
        if (mCustomData && !mCustomData->isEmpty())
            return kKeyboardLayoutPrefix + *mCustomData;
        break;
    case XIconSaveFormat::kRegistryWithPath:
        if (mCustomData)
            return kRegistryPrefix + QVIconRegistryName(mRegistry) + u'-' + *mCustomData;
        break;
    case XIconSaveFormat::kRegistry:
        if (mRegistry == QVIconRegistry::kNone)
            return QVariant();
        return kRegistryPrefix + QVIconRegistryName(mRegistry);
    case XIconSaveFormat::kCustomCharacter:
        if (mCustomData)
            return *mCustomData;
        break;
    default:
        break;
    }
    if (onlySimple == OnlySimpleSavedData::kTextFormsOnly)
        return QVariant();
    // An image read back from a macro file saves its own bytes, so the file does not change when
    // it is saved again.
    if (mImage->IsLoaded())
        return mImage->EncodedData();
    return qvr::qvr_compressedTIFFRepresentation(qvr::iconImageFor163264(*mImage));
}

XIcon XIcon::FromSavedData(const QVariant& data)
{
    const int type = data.typeId();
    if (type == QMetaType::QString)
    {
        const QString saved = data.toString();
        if (saved.startsWith(kRegistryPrefix))
        {
            const QStringList pieces = saved.split(u'-');
            const QString name = pieces.value(1);
            std::optional<QString> path;
            if (pieces.size() >= 3)
                path = saved.mid(kRegistryPrefix.size() + name.size() + 1);
            if (const std::optional<QVIconRegistry> entry = QVIconRegistryFromName(name))
                return path ? XIcon(path, *entry) : XIcon(*entry);
            QVAssertFailed("false");
            QVLog("always", "XIcon::FromSavedData failed to find internal icon “%@” from “%@”", name, saved);
            return XIcon();
        }
        if (saved.startsWith(kKeyboardLayoutPrefix))
            return XIcon(XIconKeyboardLayout(), saved.mid(kKeyboardLayoutPrefix.size()));
        if (saved.startsWith(QLatin1String("QVEC-")) || saved.startsWith(QLatin1String("QVEC=")))
            return FromSavedCharacterData(saved);
        std::fprintf(stderr, "%s\n", QStringLiteral("savedData is %1").arg(saved).toUtf8().constData());
        QVAssertFailed("false");
        return XIcon();
    }
    if (type == QMetaType::QByteArray)
    {
        XIcon icon;
        icon.mSaveFormat = XIconSaveFormat::kImage;
        std::optional<QVImage> image = QVImage::FromEncodedData(data.toByteArray());
        if (image && image->HasPixels())
            icon.mImage = image;
        QVAssertText(icon.mImage.has_value(), "result.mImage");
        return icon;
    }
    if (type == QMetaType::Nullptr)
        return XIcon();
    QVAssertFailed("false");
    return XIcon();
}

bool XIcon::GetSavedDataFromCharacterString(const QString& data, CharacterParameters& p)
{
    const QStringList pieces = data.split(u'=');
    if (pieces.size() < 9 || pieces[0] != QLatin1String("QVEC"))
        return false;
    p.shape = XIconCustomIconShape::kRounded;
    for (int32_t i = 0; i < 3; ++i)
        if (pieces[1] == QLatin1StringView(kXIconCustomIconShapeNames[i]))
        {
            p.shape = XIconCustomIconShape(i);
            break;
        }
    p.fillColour = qvr::colorFromSavableString(DecodeEquals(pieces[2])).value_or(QVColor(QColor(Qt::blue)));
    p.text = DecodeEquals(pieces[3]);
    p.size = LeadingInteger(pieces[4]);
    if (p.size <= 9)
        p.size = 85;
    p.horizontalOffset = LeadingInteger(pieces[5]);
    p.verticalOffset = LeadingInteger(pieces[6]);
    p.style = XIconFontStyle(LeadingInteger(pieces[7]));
    p.textColour = qvr::colorFromSavableString(DecodeEquals(pieces[8])).value_or(QVColor(QColor(Qt::black)));
    return true;
}

XIcon XIcon::FromSavedCharacterData(const QString& data)
{
    CharacterParameters p;
    if (!GetSavedDataFromCharacterString(data, p))
        return XIcon();
    return XIcon(p.shape, p.fillColour, p.style, p.text, p.textColour, p.size, p.horizontalOffset, p.verticalOffset,
                 XIconCustomIconSelection::kNoSelection);
}

XIcon XIcon::WithNewTextCharacter(const QString& text) const
{
    CharacterParameters p;
    if (!IsCustomShapeIcon() || !mCustomData || !GetSavedDataFromCharacterString(*mCustomData, p))
        return *this;
    return XIcon(p.shape, p.fillColour, p.style, text, p.textColour, p.size, p.horizontalOffset, p.verticalOffset,
                 XIconCustomIconSelection::kNoSelection);
}

bool XIcon::CustomDataNeedsUpdating(const QVariant& data)
{
    return data.typeId() == QMetaType::QString && data.toString().startsWith(QLatin1String("QVEC-"));
}

int XIcon::CompareWithSame(const XIcon& other) const
{
    const QVariant mine = GetSavedData(OnlySimpleSavedData::kAnyForm);
    const QVariant theirs = other.GetSavedData(OnlySimpleSavedData::kAnyForm);
    if (!mine.isValid() || !theirs.isValid())
        return mine.isValid() == theirs.isValid() ? 0 : (mine.isValid() ? 1 : -1);
    const bool myString = mine.typeId() == QMetaType::QString, theirString = theirs.typeId() == QMetaType::QString;
    if (myString && theirString)
    {
        const int c = QString::compare(mine.toString(), theirs.toString(), Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (myString != theirString)
        return myString ? -1 : 1;
    return qvr::compareData(mine.toByteArray(), theirs.toByteArray());
}

std::optional<QVImage> XIcon::GetImageForDisplay() const
{
    return mDimmedImage ? mDimmedImage : mImage;
}

XIcon XIcon::DimmedIcon() const
{
    XIcon copy(*this);
    if (mDimmedImage)
        return copy;
    if (!mImage)
    {
        QVAssertFailed("source");
        return copy;
    }
    copy.mDimmedImage = QVImage::Drawn(mImage->PointSize(), [image = *mImage](QPainter& painter, const QRectF& rect) {
        image.Draw(painter, rect, QPainter::CompositionMode_Source);
        // Source-atop: only the icon's opaque pixels are lightened.
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        painter.fillRect(rect, QColor::fromRgbF(1, 1, 1, 0.6f));
        painter.restore();
    });
    return copy;
}

XIcon XIcon::UndimmedIcon() const
{
    XIcon copy(*this);
    copy.mDimmedImage.reset();
    return copy;
}

void XIcon::Draw(QPainter& painter, const QRectF& rect) const
{
    const std::optional<QVImage> image = GetImageForDisplay();
    if (!image)
    {
        QVAssertFailed("image");
        return;
    }
    image->Draw(painter, rect, QPainter::CompositionMode_SourceOver, 1.0);
}
