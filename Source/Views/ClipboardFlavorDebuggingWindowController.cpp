#include "Views/ClipboardFlavorDebuggingWindowController.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "MFramework/XClipboardDataSet.h"
#include "MFramework/XClipboardHistory.h"
#include "Platform/Pasteboard.h"
#include "Views/ClipboardFlavorDebugging.h"
#include "XCAF/XErrorHandler.h"

namespace
{
ClipboardFlavorDebuggingWindowController* gController = nullptr;

constexpr int kWidth = 520;
constexpr int kRowHeight = 20;

// Places a control by its bottom-up position in its window.
void Place(QWidget* control, int x, int y, int width)
{
    control->setGeometry(x, control->parentWidget()->height() - y - kRowHeight, width, kRowHeight);
}
} // namespace

void ClipboardFlavorDebugging::Install()
{
    XClipboardDataSet::SetFlavorDebugHooks({
        .trackInitialBadFlavors = &ClipboardFlavorDebuggingWindowController::trackInitialBadFlavors,
        .debugIgnoreFlavors = &ClipboardFlavorDebuggingWindowController::debugIgnoreFlavors,
        .setInitialBadFlavors = &ClipboardFlavorDebuggingWindowController::setInitialBadFlavors,
    });
}

void ClipboardFlavorDebugging::Show()
{
    ClipboardFlavorDebuggingWindowController::showClipboardFlavorDebuggingWindowController();
}

ClipboardFlavorDebuggingWindowController::ClipboardFlavorDebuggingWindowController(QVWindow* window)
    : QVWindowController(window)
{
}

void ClipboardFlavorDebuggingWindowController::showClipboardFlavorDebuggingWindowController()
{
    QVAssertMainThread();
    if (gController)
    {
        if (QVWindow* shown = gController->window())
        {
            shown->show();
            shown->raise();
        }
        return;
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    {
        QVLog("always", "The clipboard flavor debugging window is not available on this system");
        return;
    }
    auto* panel = new QVWindow(QRectF(100, 100, kWidth, 80));
    panel->setWindowTitle(QStringLiteral("Clipboard Flavor Debugging"));
    gController = new ClipboardFlavorDebuggingWindowController(panel);
    gController->Setup();
}

ClipboardFlavorDebuggingWindowController* ClipboardFlavorDebuggingWindowController::Current()
{
    return gController;
}

bool ClipboardFlavorDebuggingWindowController::trackInitialBadFlavors()
{
    return gController && gController->i_trackInitialBadFlavors;
}

void ClipboardFlavorDebuggingWindowController::setInitialBadFlavors(const QStringList& types)
{
    if (gController)
        gController->deliver(types);
}

std::optional<std::set<QString>> ClipboardFlavorDebuggingWindowController::debugIgnoreFlavors()
{
    // While waiting for the first copy nothing is skipped.
    if (!gController || gController->i_trackInitialBadFlavors)
        return std::nullopt;
    return gController->i_selectedBadFlavors;
}

bool ClipboardFlavorDebuggingWindowController::IsSystemType(const QString& type)
{
    static const QRegularExpression system(QStringLiteral("^(public[.]|com[.]apple[.])"));
    // What this desktop's clipboard derives from every text offer is never the culprit either.
    return system.match(type).hasMatch() || Platform::IsDerivedTarget(type) ||
           type.startsWith(QLatin1String("text/plain"));
}

void ClipboardFlavorDebuggingWindowController::Setup()
{
    QVWindow* panel = window();
    i_trackInitialBadFlavors = true;
    panel->installEventFilter(this);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // A floating utility panel that works beside modal dialogs and never takes the keyboard.
    panel->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    panel->setWindowModality(Qt::NonModal);
    panel->setFocusPolicy(Qt::NoFocus);

    QWidget* content = panel;
    i_field = new QLabel(QStringLiteral("Copy something problematic…"), content);
    i_field->setFocusPolicy(Qt::NoFocus);
    i_copyFlavors = new QPushButton(QStringLiteral("Copy Selected Flavors"), content);
    i_copyFlavors->setFocusPolicy(Qt::NoFocus);
    connect(i_copyFlavors, &QPushButton::clicked, this, [this] { copyFlavors(); });
    panel->setFixedSize(kWidth, 80);
    Place(i_field, 10, 40, 500);
    Place(i_copyFlavors, 10, 10, 500);
    panel->setFrame(QRectF(100, 100, kWidth, 80));
    panel->show();
    qvr::addWindowController(this);
}

void ClipboardFlavorDebuggingWindowController::deliver(const QStringList& types)
{
    i_allFlavors = types;
    i_trackInitialBadFlavors = false;
    i_selectedBadFlavors.clear();
    i_field->setText(QStringLiteral("Adjust, Copy, Repeat. Find the minimum set."));

    QStringList sorted = types;
    sorted.removeDuplicates();
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    if (sorted.size() > kMaxFlavors)
        sorted = sorted.mid(0, kMaxFlavors);

    QVWindow* panel = window();
    // Room above the last checkbox, or for the two lines alone.
    const int height = sorted.isEmpty() ? 85 : 70 + 30 * int(sorted.size() - 1) + 45;
    panel->setFixedSize(kWidth, height);
    panel->setFrame(QRectF(100, 100, kWidth, height));
    Place(i_field, 10, 40, 500);
    Place(i_copyFlavors, 10, 10, 500);
    int y = 70;
    for (const QString& type : sorted)
    {
        auto* checkbox = new QCheckBox(type, panel);
        checkbox->setObjectName(QStringLiteral("flavor"));
        checkbox->setFocusPolicy(Qt::NoFocus);
        const bool ticked = !IsSystemType(type);
        checkbox->setChecked(ticked);
        if (ticked)
            i_selectedBadFlavors.insert(type);
        Place(checkbox, 10, y, 500);
        checkbox->show();
        connect(checkbox, &QCheckBox::toggled, this, [this, checkbox] { toggleFlavor(checkbox); });
        y += 30;
    }
}

void ClipboardFlavorDebuggingWindowController::toggleFlavor(QCheckBox* checkbox)
{
    if (checkbox->isChecked())
        i_selectedBadFlavors.insert(checkbox->text());
    else
        i_selectedBadFlavors.erase(checkbox->text());
}

QString ClipboardFlavorDebuggingWindowController::SelectedFlavorsText() const
{
    QString text;
    for (const QString& type : i_selectedBadFlavors)
        text += type + QLatin1Char('\n');
    return text;
}

void ClipboardFlavorDebuggingWindowController::copyFlavors()
{
    XClipboardHistory::PlaceInClipboard(XClipboardDataSet::MakeShared(SelectedFlavorsText()), false);
}

QPushButton* ClipboardFlavorDebuggingWindowController::copyButton() const
{
    return i_copyFlavors.data();
}

QString ClipboardFlavorDebuggingWindowController::instruction() const
{
    return i_field ? i_field->text() : QString();
}

QList<QCheckBox*> ClipboardFlavorDebuggingWindowController::checkboxes() const
{
    QList<QCheckBox*> boxes;
    if (QVWindow* panel = window())
        boxes = panel->findChildren<QCheckBox*>(QStringLiteral("flavor"));
    std::sort(boxes.begin(), boxes.end(), [](QCheckBox* a, QCheckBox* b) { return a->y() > b->y(); });
    return boxes;
}

bool ClipboardFlavorDebuggingWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window() && event->type() == QEvent::Close)
        windowWillClose();
    return QVWindowController::eventFilter(watched, event);
}

void ClipboardFlavorDebuggingWindowController::windowWillClose()
{
    if (mClosing)
        return;
    mClosing = true;
    if (gController == this)
        gController = nullptr;
    qvr::removeWindowController(this);
}
