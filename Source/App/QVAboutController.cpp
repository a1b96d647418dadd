#include "App/QVAboutController.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include "Defines/QVOpen.h"
#include "Defines/QVPreferences.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "MFramework/HTimeSaved.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Utility/Colors/NamedColors.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVDisplayText.h"
#include "Utility/Text/QVRegexExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QVPreferences::PreferenceID kFakeAboutVersionID{QString::fromLatin1(QVPreferences::kEditorDomain),
                                                      QStringLiteral("FakeAboutVersion")};
const QVPreferences::PreferenceID kAboutFrameID{QString::fromLatin1(QVPreferences::kEditorDomain),
                                                QStringLiteral("NSWindow Frame QVAboutWindow")};

// The notice when the texts lack one.
const char kBuiltInNotice[] = "Copyright © Tollmere. All rights reserved.";

// The total of every macro's saved time, until the statistics offer it in one call.
double TimeSavedByAllMacros()
{
    double total = 0;
    MMacroDomain::DoForEveryMacro([&](MMacroGroup*, MMacro* macro) { total += HTimeSaved::GetTimeSaved(macro->GetUID()); });
    return total;
}

QString ColourHex(const QColor& colour)
{
    return colour.name(QColor::HexRgb);
}
} // namespace

QString SimplifyURLForDisplay(const QString& url)
{
    QString text = qvr::stringByReplacingOccurrencesOfRegex(url, QStringLiteral("[?#].*"), QString());
    text = qvr::stringByReplacingOccurrencesOfRegex(text, QStringLiteral("/$"), QString());
    return qvr::stringByReplacingOccurrencesOfRegex(text, QStringLiteral("^[a-z]+:/?/?"), QString());
}

void SetColonField(QVWrappingTextField* field, const QString& text)
{
    field->setStringValue(text);
    const qsizetype colon = text.indexOf(QLatin1String(": "));
    if (colon < 1 || colon + 2 >= text.size())
        return;
    const QString html = QStringLiteral("<span style=\"color:%1\">%2</span><span style=\"color:%3\">%4</span>")
                             .arg(ColourHex(NamedColors::aboutLabel().Resolve()), text.left(colon + 2).toHtmlEscaped(),
                                  ColourHex(NamedColors::aboutValue().Resolve()), text.mid(colon + 2).toHtmlEscaped());
    field->label()->setTextFormat(Qt::RichText);
    field->label()->setText(html);
}

QVAboutController::QVAboutController() = default;

QVAboutController::~QVAboutController()
{
    XNotificationCenter::RemoveEveryCocoaObserver(this);
    if (QVWindow* shown = window())
        delete shown;
}

void QVAboutController::InstallClasses()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QVLayoutLoader::RegisterOwnerClass(QVAboutController::staticMetaObject, [] { return new QVAboutController; });
}

QVAboutController* QVAboutController::Shown()
{
    return qvr::windowControllerWithClass<QVAboutController>();
}

void QVAboutController::showAboutWindow()
{
    QVAboutController* controller = Shown();
    if (!controller)
    {
        InstallClasses();
        controller = new QVAboutController;
        if (!qvr::qvr_cachedNibNamed(QStringLiteral("About"), controller) || !controller->window())
        {
            QVAssertText(false, "window");
            delete controller;
            return;
        }
        QVWindow* window = controller->window();
        window->setWindowTitle(QVFormat(window->windowTitle().toUtf8().constData(), QStringLiteral("Quavrel")));
        window->installEventFilter(controller);
        const QRectF saved = qvr::WindowPositionFromPref(kAboutFrameID);
        if (!saved.isEmpty())
            qvr::SetWindowPositionFromPref(window, kAboutFrameID);
        else if (const QScreen* screen = QGuiApplication::primaryScreen())
        {
            // Centred on the main screen, in the bottom-up screen coordinates of window frames.
            const QRectF area = screen->availableGeometry();
            const QRectF frame = window->frame();
            window->setFrame(QRectF(area.center().x() - frame.width() / 2,
                                    area.height() - (area.center().y() + frame.height() / 2), frame.width(),
                                    frame.height()));
        }
    }
    controller->window()->makeKeyAndOrderFront(nullptr);
    qvr::addWindowController(controller);
}

bool QVAboutController::isAboutWindowFront()
{
    const QVAboutController* controller = Shown();
    return controller && controller->window() && qvr::qvr_isKeyWindow(controller->window());
}

void QVAboutController::awakeFromNib()
{
    setVersionText();
    setTimeSavedText(float(TimeSavedByAllMacros()));
    if (mURL)
        mURL->setStringValue(SimplifyURLForDisplay(qvr::localized(QStringLiteral("ApplicationWebSiteURL"))));
    if (mMailTo)
        mMailTo->setStringValue(SimplifyURLForDisplay(qvr::localized(QStringLiteral("SupportEmailURL"))));
    if (mCopyright)
    {
        // The editor's texts hold the notice the application's information would carry.
        const QString key = QStringLiteral("QVAboutCopyright");
        QString notice = qvr::localized(key);
        if (notice == key)
        {
            QVAssertText(false, "aboutCopyright");
            notice = QString::fromUtf8(kBuiltInNotice);
        }
        mCopyright->setStringValue(notice);
    }
    XNotificationCenter::AddCocoaObserver(
        this, [this](const XNotification& notification) { macroStatsUpdated(notification); },
        QStringLiteral("QV_MacroStatsUpdated"));
}

void QVAboutController::setVersionText()
{
    if (!mVersion)
        return;
    const QString fake = QVPreferences::Get(kFakeAboutVersionID, QString());
    const QString version = fake.isEmpty() ? QCoreApplication::applicationVersion() : fake;
    mVersion->setStringValue(QVFormat(qvr::localized(QStringLiteral("Version %@")).toUtf8().constData(), version));
}

void QVAboutController::setTimeSavedText(float seconds)
{
    if (!mTimeSaved)
        return;
    SetColonField(mTimeSaved, QVFormat(qvr::localized(QStringLiteral("TimeSavedFormat")).toUtf8().constData(),
                                       qvr::stringWithTimeSaved(seconds)));
}

void QVAboutController::macroStatsUpdated(const XNotification& notification)
{
    const QVariant all = notification.userInfo ? notification.userInfo->value(QStringLiteral("All")) : QVariant();
    const std::optional<QVariantMap> entry = PlistDictionary(all);
    const QVariant timeSaved = entry ? entry->value(QStringLiteral("TimeSaved")) : QVariant();
    if (!PlistIsNumber(timeSaved, false))
    {
        QVAssertText(false, "timesaved");
        return;
    }
    setTimeSavedText(float(PlistReal(timeSaved).value_or(0)));
}

void QVAboutController::openApplicationWebSite(QObject*)
{
    qvr::qvOpenKeyedURL(QStringLiteral("ApplicationWebSiteURL"));
}

void QVAboutController::openSupportEmail(QObject*)
{
    qvr::qvOpenKeyedURL(QStringLiteral("SupportEmailURL"));
}

void QVAboutController::windowWillClose()
{
    if (QVWindow* shown = window())
        qvr::SaveWindowPositionAndSizeToPref(shown, kAboutFrameID);
    XNotificationCenter::RemoveEveryCocoaObserver(this);
    qvr::removeWindowController(this);
}

bool QVAboutController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window() && event->type() == QEvent::Close)
        windowWillClose();
    return QVWindowController::eventFilter(watched, event);
}
