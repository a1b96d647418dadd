#include "Prompts/DisplayLargeTextController.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QScreen>

#include "Actions/Executor/HEngineWindows.h"
#include "Defines/QVPreferences.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVWindowExtensions.h"
#include "Platform/Clock.h"
#include "HIFramework/EngineWindowKind.h"
#include "Themed/HUDDrawing.h"
#include "Utility/Colors/NamedColors.h"
#include "XCAF/XErrorHandler.h"

DisplayLargeTextController::DisplayLargeTextController() = default;

DisplayLargeTextController::~DisplayLargeTextController() = default;

QVResult<DisplayLargeTextController*> DisplayLargeTextController::showLargeText(const QString& text,
                                                                                double displayPeriod)
{
    QVAssertMainThread();
    if (text.isEmpty())
        return static_cast<DisplayLargeTextController*>(nullptr);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return QVFailure(EngineWindowNotAvailable(QStringLiteral("large text window")));
    auto* controller = new DisplayLargeTextController;
    if (!qvr::qvr_cachedNibNamed(QStringLiteral("DisplayLargeText"), controller) || !controller->hudPanel() ||
        !controller->i_text || !controller->i_background)
    {
        QVLog("always", "The large text window could not be built");
        delete controller;
        return QVFailure(EngineWindowNotAvailable(QStringLiteral("large text window")));
    }
    controller->SetupWithText(text, displayPeriod);
    return controller;
}

void DisplayLargeTextController::SetupWithText(const QString& text, double displayPeriod)
{
    HUDPanel* shown = hudPanel();
    if (QVPreferences::Exists(QVPreferences::kDisplayLargeTextColorID))
    {
        QVPreferences::RGBAColor colour;
        QVPreferences::Get(QVPreferences::kDisplayLargeTextColorID, &colour, QVPreferences::RGBAColor{0, 0, 0, 128});
        AttachPanel(PreferenceColour(colour));
    }
    else
        AttachPanel(NamedColors::huddLargeTextBackground());

    QLabel* label = i_text->label();
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(false);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    i_text->setStringValue(text);

    shown->setWindowTitle(QStringLiteral("Quavrel"));
    Resize();
    ShowFor(displayPeriod, kFadeOutPeriod);
}

QRectF DisplayLargeTextController::ScreenFrame() const
{
    if (const std::optional<ScreenInfo::Display> screen = qvr::qvr_bestOrMainScreenForFrame(window()->frame()))
        return screen->screen.frame;
    // Where the desktop reports no screens, the one Qt shows the panel on.
    if (const QScreen* screen = window()->screen() ? window()->screen() : QGuiApplication::primaryScreen())
        return QRectF(screen->geometry());
    return {};
}

QSizeF DisplayLargeTextController::NaturalSize(const QString& text, const QFont& font)
{
    const QFontMetricsF metrics(font);
    return metrics.boundingRect(QRectF(0, 0, 1e7, 1e7), Qt::AlignLeft | Qt::AlignTop, text).size();
}

float DisplayLargeTextController::FittedSize(const QSizeF& natural, const QSizeF& screen)
{
    if (natural.width() <= 0 || natural.height() <= 0 || screen.width() <= 0 || screen.height() <= 0)
        return float(kMeasureSize);
    const float h = float(natural.height());
    const float w = float(natural.width());
    return float(kMeasureSize) * std::min(0.8f * float(screen.height()) / h, 0.9f * float(screen.width()) / w);
}

void DisplayLargeTextController::ScaleText()
{
    QLabel* label = i_text->label();
    QFont font = label->font();
    font.setPointSizeF(kMeasureSize);
    const QSizeF natural = NaturalSize(i_text->stringValue(), font);
    const QSizeF screen = ScreenFrame().size();
    const float size = FittedSize(natural, screen);
    if (size > 0)
    {
        font.setPointSizeF(size);
        // Hinted glyphs do not grow quite in proportion; one more step keeps the text within
        // the bounds rather than a few points beyond them.
        const QSizeF scaled = NaturalSize(i_text->stringValue(), font);
        if (scaled.width() > 0 && scaled.height() > 0)
        {
            const double over = std::max(scaled.width() / (0.9 * screen.width()), scaled.height() / (0.8 * screen.height()));
            if (over > 1)
                font.setPointSizeF(size / over);
        }
    }
    label->setFont(font);
    i_text->setFont(font);
}

void DisplayLargeTextController::Resize()
{
    ScaleText();
    const QSizeF natural = NaturalSize(i_text->stringValue(), i_text->label()->font());
    const QSizeF rounded(std::ceil(natural.width()), std::ceil(natural.height()));
    QVWindow* shown = window();
    const QRectF frame = shown->frame();
    const QRectF field = i_text->frame();
    const QSizeF size(frame.width() + rounded.width() - field.width(), frame.height() + rounded.height() - field.height());
    shown->setFrame(QRectF(QPointF(50, 50), size));
    // Centred on the screen it is on.
    if (const QRectF screen = ScreenFrame(); !screen.isEmpty())
    {
        const QRect geometry = shown->geometry();
        QRect centred(QPoint(0, 0), geometry.size());
        centred.moveCenter(screen.toRect().center());
        shown->move(centred.topLeft() - (geometry.topLeft() - shown->pos()));
    }
}

void DisplayLargeTextController::Close()
{
    if (QVWindow* shown = window())
        shown->close();
    else
        windowWillClose();
}

void DisplayLargeTextController::Kill()
{
    if (!i_closed)
        Close();
}
