#include "Views/SendClipboardSheet.h"

#include <algorithm>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpression>

#include "Defines/QVPreferences.h"
#include "HIFramework/QVKeyBindings.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Views/SendClipboardSheetTable.h"
#include "XCAF/XErrorHandler.h"

namespace
{

constexpr qint64 kNameTagBase = 10000;
constexpr qint64 kMarkerTagBase = 20000;
const QString kInsecureMark = QStringLiteral("\u26A0");

// Read from the first layout built, then kept: the layout is the one place they are written.
struct Markers
{
    bool read = false;
    QString pointer;
    QString sending;
    QString sent;
};
Markers& gMarkers()
{
    static Markers markers;
    return markers;
}

} // namespace

QString SendClipboardSheet::PointerMarker()
{
    return gMarkers().pointer;
}
QString SendClipboardSheet::SendingMarker()
{
    return gMarkers().sending;
}
QString SendClipboardSheet::SentMarker()
{
    return gMarkers().sent;
}

bool SendClipboardSheet::IsAcceptableHost(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^[a-zA-Z0-9\\-.]+(:[1-9][0-9]{3,})?$"));
    static const QRegularExpression refused[] = {QRegularExpression(QStringLiteral("^[\\-.]")),
                                                 QRegularExpression(QStringLiteral("[\\-.]:")),
                                                 QRegularExpression(QStringLiteral("[\\-.]$"))};
    if (!form.match(text).hasMatch())
        return false;
    return std::none_of(std::begin(refused), std::end(refused),
                        [&](const QRegularExpression& r) { return r.match(text).hasMatch(); });
}

SendClipboardSheet::SendClipboardSheet() = default;

SendClipboardSheet::~SendClipboardSheet()
{
    if (mSheet)
        mSheet->deleteLater();
}

SendClipboardSheet* SendClipboardSheet::newControllerWithDelegate(SendClipboardViewDelegate* delegate,
                                                                  const QSet<QString>& sending, const QSet<QString>& sent)
{
    auto* controller = new SendClipboardSheet;
    if (!controller->SetupWithDelegate(delegate, sending, sent))
    {
        delete controller;
        return nullptr;
    }
    return controller;
}

bool SendClipboardSheet::SetupWithDelegate(SendClipboardViewDelegate* delegate, const QSet<QString>& sending,
                                           const QSet<QString>& sent)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) ||
        !qvr::qvr_cachedNibNamed(QStringLiteral("SendClipboardSheet"), this) || !window() || !i_mainView ||
        !i_indicator1 || !i_field1 || !i_indicator2 || !i_field2 || !i_indicator3 || !i_field3 || !i_sendButton ||
        !i_cancelButton || !i_secureButton)
    {
        QVLog("always", "The send-clipboard sheet could not be built");
        return false;
    }
    // A sheet is a dialog of its parent window here: the layout's main view goes into one,
    // top-down like the dialog, and follows its size.
    mSheet = new QDialog;
    i_mainView->setParent(mSheet);
    i_mainView->setFrameOrigin(QPointF(0, 0));
    i_mainView->show();
    mSheet->installEventFilter(this);

    mTextObserver = connect(i_field3, &QVTextField::textEdited, this, [this] { doTextChangedAction(); });
    i_field3->lineEdit()->installEventFilter(this);
    i_selection = -1;
    i_sending = sending;
    i_sent = sent;
    i_delegate = delegate;
    setDestinationUI();
    i_field3->lineEdit()->setFocus();
    setEnables();
    qvr::addWindowController(this);
    return true;
}

void SendClipboardSheet::WatchClicks(QVTextField* field)
{
    // The row's fields only show text: the field itself takes the clicks.
    field->lineEdit()->setAttribute(Qt::WA_TransparentForMouseEvents);
    field->lineEdit()->setFocusPolicy(Qt::NoFocus);
    field->installEventFilter(this);
}

void SendClipboardSheet::setDestinationUI()
{
    Markers& markers = gMarkers();
    if (!markers.read)
    {
        markers.pointer = i_indicator1->stringValue();
        markers.sending = i_indicator2->stringValue();
        markers.sent = i_indicator3->stringValue();
        markers.read = true;
    }
    QStringList names = SendClipboardSheetTable::Destinations().keys();
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return QVLocalizedStandardCompare(a, b) < 0; });
    const double spacing = i_field2->frame().y() - i_field1->frame().y();
    const QString last = QVPreferences::Get(QVPreferences::kLastSentClipboardDestinationID);
    qint64 remembered = -1;
    for (qint64 i = 1; i <= names.size(); ++i)
    {
        const QString& name = names[i - 1];
        QString status;
        if (i_sending.contains(name))
            status = markers.sending;
        else if (i_sent.contains(name))
            status = markers.sent;
        if (!SendClipboardSheetTable::IsSecure(name))
            status = status.isEmpty() ? kInsecureMark : QVFormat("%@ %@", kInsecureMark, status);
        const QString text = status.isEmpty() ? name : QVFormat("%@ (%@)", name, status);

        auto* field = qobject_cast<QVTextField*>(QVLayoutLoader::CopyView(i_field1));
        auto* indicator = qobject_cast<QVTextField*>(QVLayoutLoader::CopyView(i_indicator1));
        if (!field || !indicator)
            break;
        for (auto [copy, tag, value] : {std::tuple{field, kNameTagBase + i, text}, std::tuple{indicator, kMarkerTagBase + i, QString()}})
        {
            copy->setFrameOrigin(copy->frame().topLeft() + QPointF(0, double(i - 1) * spacing));
            // Network names are shown as they are, never as markup.
            copy->setStringValue(value);
            copy->setTag(tag);
            copy->setAction("entryClicked:");
            copy->setTarget(this);
            copy->show();
            WatchClicks(copy);
        }
        i_names.insert(i, name);
        if (name == last)
            remembered = i;
    }
    const double shift = double(names.size() - 2) * spacing;
    for (QVView* view : std::initializer_list<QVView*>{i_secureButton, i_field3, i_indicator3, i_sendButton, i_cancelButton})
        view->setFrameOrigin(view->frame().topLeft() + QPointF(0, shift));
    i_secureButton->setState(1);
    for (auto [control, tag] : {std::pair{i_field3, kNameTagBase}, std::pair{i_indicator3, kMarkerTagBase}})
    {
        control->setTag(tag);
        control->setAction("entryClicked:");
        control->setTarget(this);
    }
    i_indicator3->setStringValue(QString());
    WatchClicks(i_indicator3);
    for (QVView* view : std::initializer_list<QVView*>{i_indicator1, i_field1, i_indicator2, i_field2})
        view->hide();

    setSelectionIndex(remembered >= 0 ? remembered : (names.isEmpty() ? 0 : 1));

    const QRectF send = i_sendButton->frame();
    const QSize size(int(i_mainView->frame().width()), int(send.y() + send.height() + 10));
    mSheet->setMinimumSize(size);
    mSheet->setMaximumSize(2000, size.height());
    mSheet->resize(size);
}

QVTextField* SendClipboardSheet::indicatorFieldForIndex(qint64 index) const
{
    if (index == 0)
        return i_indicator3;
    for (QVTextField* field : i_mainView->findChildren<QVTextField*>())
        if (field->tag() == kMarkerTagBase + index && field != i_indicator1 && field != i_indicator2)
            return field;
    return nullptr;
}

QVTextField* SendClipboardSheet::nameFieldForIndex(qint64 index) const
{
    if (index == 0)
        return i_field3;
    for (QVTextField* field : i_mainView->findChildren<QVTextField*>())
        if (field->tag() == kNameTagBase + index && field != i_field1 && field != i_field2)
            return field;
    return nullptr;
}

std::optional<QString> SendClipboardSheet::nameForIndex(qint64 index) const
{
    const auto it = i_names.constFind(index);
    return it == i_names.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

void SendClipboardSheet::setIndicatorStringForIndex(qint64 index, const QString& text)
{
    if (QVTextField* field = indicatorFieldForIndex(index))
        field->setStringValue(text);
}

void SendClipboardSheet::setSelectionIndex(qint64 index)
{
    if (index == i_selection)
        return;
    if (i_selection >= 0)
        setIndicatorStringForIndex(i_selection, QString());
    i_selection = index;
    setIndicatorStringForIndex(i_selection, gMarkers().pointer);
}

void SendClipboardSheet::setEnables()
{
    i_sendButton->setEnabled(i_selection != 0 || IsAcceptableHost(i_field3->stringValue()));
}

void SendClipboardSheet::Clicked(QObject* sender, int clickCount)
{
    mClickCount = clickCount;
    entryClicked(sender);
    mClickCount = 0;
}

void SendClipboardSheet::entryClicked(QObject* sender)
{
    auto* control = qobject_cast<QVControl*>(sender);
    if (!control || mEnded)
        return;
    setSelectionIndex(control->tag() % 10000);
    setEnables();
    if (mClickCount == 2)
        sendClipboard(sender);
}

void SendClipboardSheet::doTextChangedAction()
{
    setSelectionIndex(0);
    setEnables();
}

bool SendClipboardSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mSheet && event->type() == QEvent::Resize)
    {
        i_mainView->setFrameSize(QSizeF(mSheet->size()));
        return false;
    }
    if (mEnded)
        return QVWindowController::eventFilter(watched, event);
    if (watched == i_field3->lineEdit())
    {
        if (event->type() == QEvent::KeyPress)
        {
            auto* key = static_cast<QKeyEvent*>(event);
            if (qvr::TextCommandForKey(key->key(), key->modifiers()) == "insertNewline:")
            {
                if (!i_field3->stringValue().isEmpty() || i_selection == 0)
                {
                    setSelectionIndex(0);
                    setEnables();
                }
                if (i_sendButton->isEnabled())
                    i_sendButton->performClick(nullptr);
                return true;
            }
        }
        else if (event->type() == QEvent::MouseButtonPress &&
                 static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            Clicked(i_field3, 1);
        return QVWindowController::eventFilter(watched, event);
    }
    if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
    {
        Clicked(watched, event->type() == QEvent::MouseButtonDblClick ? 2 : 1);
        return true;
    }
    return QVWindowController::eventFilter(watched, event);
}

void SendClipboardSheet::beginSheet(QVWindow* parent, std::function<void(int)> ended)
{
    mParent = parent;
    qvr::qvr_safeBeginSheet(parent, mSheet, [ended](int response) {
        if (ended)
            ended(response);
    });
    // The host field takes the keyboard once the sheet shows.
    i_field3->lineEdit()->setFocus();
}

void SendClipboardSheet::EndSheet(int returnCode)
{
    mEnded = true;
    qvr::qvr_safeEndSheet(mParent, mSheet, returnCode);
    qvr::removeWindowController(this);
}

void SendClipboardSheet::sendClipboard(QObject*)
{
    if (mEnded)
        return;
    std::optional<QString> name;
    if (i_selection == 0)
    {
        name = SendClipboardSheetTable::UsedHost(i_field3->stringValue(), i_secureButton->state() == 1);
    }
    else
        name = nameForIndex(i_selection);
    if (!name)
    {
        QVLog("always", "Sending clipboards is not available on this system: no destination for %@",
              i_field3->stringValue());
        return;
    }
    QVPreferences::Set(QVPreferences::kLastSentClipboardDestinationID, *name);
    if (i_delegate)
    {
        i_delegate->sendClipboardSheetSend(*name);
        i_delegate->sendClipboardSheetDidClose();
    }
    EndSheet(kSentReturnCode);
}

void SendClipboardSheet::cancel(QObject*)
{
    if (mEnded)
        return;
    disconnect(mTextObserver);
    if (i_delegate)
        i_delegate->sendClipboardSheetDidClose();
    EndSheet(kCancelledReturnCode);
}
