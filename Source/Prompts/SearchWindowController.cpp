#include "Prompts/SearchWindowController.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>

#include "Defines/QVOpen.h"
#include "HIFramework/EngineWindowHandling.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "Platform/Platform.h"
#include "Utility/Colors/NamedColors.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVStringExtension.h"
#include "XCAF/XErrorHandler.h"

namespace
{
SearchWindowController::OpenHook& OpenHookSlot()
{
    static SearchWindowController::OpenHook hook;
    return hook;
}

class SearchWindowHandle final : public HEngineWindowController
{
public:
    explicit SearchWindowHandle(SearchWindowController* controller) : mController(controller) {}
    bool IsComplete() override { return !mController || mController->IsComplete(); }
    void ActionDestroyed() override
    {
        if (mController)
            mController->ActionDestroyed();
    }

private:
    QPointer<SearchWindowController> mController;
};
} // namespace

void SearchWindowController::SetOpenHookForTesting(OpenHook hook)
{
    OpenHookSlot() = std::move(hook);
}

SearchWindowController::SearchWindowController()
    : i_title(qvr::localized(QStringLiteral("DefaultSearchTitle"))),
      i_url(qvr::localized(QStringLiteral("DefaultSearchURL")))
{
}

SearchWindowController::~SearchWindowController()
{
    if (QVWindow* shown = window())
        shown->removeEventFilter(this);
}

SearchWindowController* SearchWindowController::newSearchWindow()
{
    QVAssertMainThread();
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    auto* controller = new SearchWindowController;
    if (!qvr::qvr_cachedNibNamed(QStringLiteral("Search"), controller) || !controller->window() ||
        !controller->i_searchField || !controller->i_emptyLabel)
    {
        QVLog("always", "The search window could not be built");
        delete controller;
        return nullptr;
    }
    return controller;
}

QString SearchWindowController::SearchURL(const QString& urlTemplate, const QString& text)
{
    QString url = urlTemplate;
    // The encoded text holds no "%Search%" of its own ("%" is encoded), so one pass suffices.
    url.replace(QStringLiteral("%Search%"), qvr::qvr_stringByAddingPercentEncoding(text), Qt::CaseInsensitive);
    return url;
}

std::unique_ptr<HEngineWindowController> SearchWindowController::NewHandle()
{
    return std::make_unique<SearchWindowHandle>(this);
}

void SearchWindowController::Show()
{
    QVWindow* shown = window();
    shown->setWindowTitle(i_title);
    QLineEdit* edit = i_searchField->lineEdit();
    // The layout's sample text carries the font the search is typed in.
    const QFont font = edit->font();
    edit->clear();
    edit->setFont(font);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Text, NamedColors::slSearchText().Resolve());
    edit->setPalette(palette);
    edit->setText(i_default);
    edit->selectAll();
    i_emptyLabel->setStringValue(i_title);
    i_emptyLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(edit, &QLineEdit::textChanged, this, [this] { setDisplay(); });
    edit->installEventFilter(this);
    shown->installEventFilter(this);
    setDisplay();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        shown->move(screen->availableGeometry().center() - shown->rect().center());
    qvr::addWindowController(this);
    EngineWindowHandling::ActivateAndMakeKey(shown);
    edit->setFocus(Qt::OtherFocusReason);
}

void SearchWindowController::setDisplay()
{
    if (i_emptyLabel && i_searchField)
        i_emptyLabel->setHidden(!i_searchField->lineEdit()->text().isEmpty());
}

void SearchWindowController::doSearch(QObject*)
{
    if (i_closed)
        return;
    const QString url = SearchURL(i_url, i_searchField ? i_searchField->lineEdit()->text() : QString());
    // The page opened stays in front: closing this window brings nothing back.
    EngineWindowHandling::Clear();
    Platform::RunOnMainThread([url] {
        if (OpenHookSlot())
            OpenHookSlot()(url);
        else
            qvr::qvOpenURL(url);
    });
    Kill();
}

void SearchWindowController::Kill()
{
    if (i_closed)
        return;
    if (QVWindow* shown = window())
        shown->close();
    else
        windowWillClose();
}

bool SearchWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (i_searchField && watched == i_searchField->lineEdit() && event->type() == QEvent::KeyPress)
    {
        const int key = static_cast<QKeyEvent*>(event)->key();
        QPointer<SearchWindowController> self(this);
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
        {
            Platform::RunOnMainThread([self] {
                if (self)
                    self->doSearch();
            });
            return true;
        }
        if (key == Qt::Key_Escape)
        {
            Platform::RunOnMainThread([self] {
                if (self)
                    self->Kill();
            });
            return true;
        }
    }
    if (watched == window())
    {
        // The window lives only while it has the keyboard: a deactivation while it still holds
        // the focus came from a grab, not from the user going elsewhere.
        if (event->type() == QEvent::WindowDeactivate && !i_closed)
        {
            QPointer<SearchWindowController> self(this);
            Platform::RunOnMainThread([self] {
                if (self && !EngineWindowHandling::HoldsKeyboardFocus(self->window()))
                    self->Kill();
            });
        }
        else if (event->type() == QEvent::Close)
            windowWillClose();
    }
    return QVWindowController::eventFilter(watched, event);
}

void SearchWindowController::windowWillClose()
{
    if (i_closed)
        return;
    i_closed = true;
    qvr::removeWindowController(this);
    if (QVWindow* shown = window())
        EngineWindowHandling::RemoveAndResetFrontWindow(shown);
}
