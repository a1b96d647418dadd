#include "EditorFields/Icons/IconChooserImageView.h"

#include <mutex>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QTextBoundaryFinder>

#include "HIFramework/QVEvent.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVWindow.h"
#include "EditorFields/Icons/QuickLookToggle.h"
#include "HIFramework/QuickLookController.h"
#include "Utility/Colors/NamedColors.h"
#include "Utility/Images/QVImageExtensions.h"
#include "XCAF/XErrorHandler.h"

namespace
{
// A reader meets the well as the picture it is, named by its layout; it takes the focus by Tab
// too, for the keys it answers (Delete, paste).
QAccessibleInterface* AccessibleWellFactory(const QString&, QObject* object)
{
    if (auto* well = qobject_cast<IconChooserImageView*>(object))
        return new QAccessibleWidget(well, QAccessible::Graphic);
    return nullptr;
}

// What is read of the clipboard at most: a saved icon is a short text, a character shorter still.
constexpr qint64 kMaximumSavedIconBytes = 1 << 20;
constexpr qint64 kMaximumImageBytes = 64 << 20;
constexpr qint64 kMaximumCharacterBytes = 64 << 10;

QStringList ClipboardTypes()
{
    const QVResult<QStringList> types = Platform::XPasteboard::Current().Types();
    return types ? *types : QStringList();
}

std::optional<QByteArray> ReadBounded(const QString& type, qint64 maximum)
{
    bool tooLarge = false;
    const QVResult<QByteArray> bytes = Platform::XPasteboard::Current().ReadAtMost(type, maximum, tooLarge);
    if (!bytes || tooLarge)
        return std::nullopt;
    return *bytes;
}

// The clipboard's image types that Qt's readers decode, in the clipboard's order.
QStringList ReadableImageTypes(const QStringList& types)
{
    static const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
    QStringList found;
    for (const QString& type : types)
        if (type.startsWith(QLatin1String("image/")) && readable.contains(type.toLatin1()))
            found << type;
    return found;
}

std::optional<QString> PlainTextType(const QStringList& types)
{
    for (const QString& type : {Platform::Utf8TextMimeType(), QStringLiteral("text/plain")})
        if (types.contains(type))
            return type;
    return std::nullopt;
}

// One composed character sequence and nothing more.
bool IsSingleGrapheme(const QString& text)
{
    if (text.isEmpty())
        return false;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    return finder.toNextBoundary() == text.size();
}
} // namespace

const QString IconChooserImageView::kXIconType = QStringLiteral("com.tollmere.quavrel.xicon");
const QString IconChooserImageView::kHasXIconImageType = QStringLiteral("com.tollmere.quavrel.hasxiconimage");

IconChooserImageView::IconChooserImageView(const QRectF& frame, QWidget* parent) : QVControl(frame, parent)
{
    setObjectName(QStringLiteral("IconChooserImageView"));
    setFocusPolicy(Qt::StrongFocus);
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(AccessibleWellFactory); });
}

IconChooserImageView::~IconChooserImageView() = default;

XIcon IconChooserImageView::DefaultCharacterIcon()
{
    static const XIcon icon = XIcon::FromSavedData(
        QStringLiteral("QVEC=Rounded=QVCOLOR:51,115,230,255=A=160=0=0=0=QVCOLOR:255,255,255,255"));
    return icon;
}

IconChooserImageViewProtocol* IconChooserImageView::owner() const
{
    return dynamic_cast<IconChooserImageViewProtocol*>(target());
}

void IconChooserImageView::setIcon(const XIcon& icon, bool canDelete)
{
    i_icon = icon;
    i_canDelete = canDelete;
    update();
    if (i_closeQuickLook)
        setQuickLookImage(QuickLookController::controller());
}

void IconChooserImageView::chooseXIcon(const XIcon& icon)
{
    if (!i_connected)
        return;
    if (IconChooserImageViewProtocol* receiver = owner())
        receiver->iconChooserImageViewChooseXIcon(this, icon);
}

bool IconChooserImageView::connected() const
{
    const QVWindow* window = qvWindow();
    return i_connected && window && window->firstResponder() == this;
}

bool IconChooserImageView::becomeFirstResponder()
{
    QuickLookToggle::TookFocus(i_quickLookWasOpen, [this](QuickLookController* panel) { setQuickLookImage(panel); });
    i_connected = true;
    update();
    return QVControl::becomeFirstResponder();
}

bool IconChooserImageView::resignFirstResponder()
{
    QuickLookToggle::LostFocus(i_quickLookWasOpen, i_closeQuickLook);
    i_connected = false;
    update();
    return QVControl::resignFirstResponder();
}

void IconChooserImageView::mouseDown(const QVMouseEvent& event)
{
    IconChooserImageViewProtocol* receiver = owner();
    if (event.clickCount() == 2 && receiver && receiver->respondsToDoubleClick())
        receiver->iconChooserImageViewDidDoubleClick(this);
    else
    {
        // A click focuses the well and sends its action, as a control's click does.
        if (QVWindow* window = qvWindow())
            window->makeFirstResponder(this);
        sendAction();
    }
    const QVWindow* window = qvWindow();
    i_connected = window && window->firstResponder() == this;
    update();
}

void IconChooserImageView::keyDown(const QVKeyEvent& event)
{
    const QString key = event.charactersIgnoringModifiers();
    const char16_t character = key.size() == 1 ? key.at(0).unicode() : 0;
    if (character == 127)
        delete_(this);
    else if (character == 32)
        QuickLookToggle::Toggle(i_closeQuickLook, [this](QuickLookController* panel) { setQuickLookImage(panel); });
    else
        QVControl::keyDown(event);
}

void IconChooserImageView::setQuickLookImage(QuickLookController* panel)
{
    if (!panel)
        return;
    IconChooserImageViewProtocol* receiver = owner();
    if (const std::optional<IconClickWhere> where =
            receiver ? receiver->iconChooserImageViewGetClickWhere(this) : std::nullopt;
        where && myImage())
        panel->setImage(*myImage(), where->clickWhere, where->xoff, where->yoff);
    else
        panel->setImage(myImage());
}

std::optional<Platform::PasteboardContents> IconChooserImageView::pasteboardItem() const
{
    const std::optional<QVImage> image = myImage();
    if (!image)
        return std::nullopt;
    Platform::PasteboardContents item;
    item.push_back({QStringLiteral("image/tiff"), qvr::qvr_compressedTIFFRepresentation(*image)});
    item.push_back({kHasXIconImageType, QByteArrayLiteral("1")});
    const QVariant saved = i_icon.GetSavedData(OnlySimpleSavedData::kTextFormsOnly);
    if (saved.isValid())
    {
        QVAssertText(saved.typeId() == QMetaType::QString, "[saved isKindOfClass:[NSString class]]");
        if (saved.typeId() == QMetaType::QString)
            item.push_back({kXIconType, saved.toString().toUtf8()});
    }
    return item;
}

void IconChooserImageView::copy(QObject*)
{
    const std::optional<Platform::PasteboardContents> item = pasteboardItem();
    if (!item)
    {
        QVAssertFailed("pbitem");
        return;
    }
    if (const QVResult<void> written = Platform::XPasteboard::Current().Write(*item); !written)
        QVLog("always", "Icon well: copying failed: %@", written.error());
}

bool IconChooserImageView::pasteXIconPboardType()
{
    if (!ClipboardTypes().contains(kXIconType))
        return false;
    const std::optional<QByteArray> bytes = ReadBounded(kXIconType, kMaximumSavedIconBytes);
    if (!bytes)
        return false;
    // The loader checks the saved form; anything it cannot read is no icon.
    const XIcon icon = XIcon::FromSavedData(QString::fromUtf8(*bytes));
    if (!icon.Defined())
        return false;
    chooseXIcon(icon);
    return true;
}

bool IconChooserImageView::pasteImage()
{
    for (const QString& type : ReadableImageTypes(ClipboardTypes()))
    {
        const std::optional<QByteArray> bytes = ReadBounded(type, kMaximumImageBytes);
        if (!bytes)
            continue;
        QBuffer buffer;
        buffer.setData(*bytes);
        // Qt's readers refuse images above their allocation limit before decoding them.
        QImageReader reader(&buffer);
        if (reader.read().isNull())
            continue;
        const std::optional<QVImage> image = QVImage::FromEncodedData(*bytes);
        if (!image)
            continue;
        chooseXIcon(XIcon(*image));
        return true;
    }
    return false;
}

std::optional<QString> IconChooserImageView::pasteboardTextCharacter() const
{
    const std::optional<QString> type = PlainTextType(ClipboardTypes());
    if (!type)
        return std::nullopt;
    const std::optional<QByteArray> bytes = ReadBounded(*type, kMaximumCharacterBytes);
    if (!bytes)
        return std::nullopt;
    const QString text = QString::fromUtf8(*bytes);
    if (!IsSingleGrapheme(text))
        return std::nullopt;
    return text;
}

bool IconChooserImageView::pasteXIconFromText()
{
    const std::optional<QString> character = pasteboardTextCharacter();
    if (!character)
        return false;
    // A character icon keeps its shape, colours and font; anything else starts from the default.
    const XIcon base =
        i_icon.IsCustomShapeIcon() ? i_icon : DefaultCharacterIcon();
    chooseXIcon(base.WithNewTextCharacter(*character));
    return true;
}

void IconChooserImageView::paste(QObject*)
{
    if (pasteXIconPboardType() || pasteImage() || pasteXIconFromText())
        return;
    XErrorHandler::Alert(QStringLiteral("Could not paste into icon well"));
}

void IconChooserImageView::delete_(QObject*)
{
    if (IconChooserImageViewProtocol* receiver = owner())
        receiver->iconChooserImageViewChooseXIcon(this, XIcon());
}

bool IconChooserImageView::canCopySelection() const
{
    return myImage().has_value();
}

bool IconChooserImageView::canDeleteSelection() const
{
    return myImage().has_value() && i_canDelete;
}

bool IconChooserImageView::canPasteSelection() const
{
    const QStringList types = ClipboardTypes();
    if (types.contains(kXIconType) || !ReadableImageTypes(types).isEmpty())
        return true;
    return PlainTextType(types) && pasteboardTextCharacter();
}

bool IconChooserImageView::validateMenuItem(QVMenuItem* item)
{
    const QByteArray action = item ? item->action() : QByteArray();
    if (action == "delete:")
        return canDeleteSelection();
    if (action == "copy:")
        return canCopySelection();
    if (action == "paste:")
        return canPasteSelection();
    return false;
}

void IconChooserImageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF bounds(rect());
    const QRectF inner = bounds.adjusted(3, 3, -3, -3);
    if (i_connected)
    {
        painter.fillRect(bounds, NamedColors::editorBoxFrameSelected().Resolve());
        painter.fillRect(inner, NamedColors::editorBoxBackgroundForImage().Resolve());
    }
    else
        painter.fillRect(bounds, NamedColors::editorBoxBackgroundForImage().Resolve());
    painter.setPen(QPen(NamedColors::editorBoxFrame().Resolve(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5));
    if (const std::optional<QVImage> image = myImage())
    {
        // Images draw in bottom-up coordinates; the inset is the same from either edge.
        painter.translate(0, height());
        painter.scale(1, -1);
        image->Draw(painter, inner, QPainter::CompositionMode_SourceOver);
    }
}
