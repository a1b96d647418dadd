// The built-in icons drawn in code, for the registry. Each drawing is redrawn at every draw, so
// it is sharp at any size and its named colours follow the appearance in force when it is drawn.
#pragma once

#include <optional>

#include <QString>
#include <QtGui/QColor>
#include <QtGui/QFont>

#include "MFramework/QVIconRegistry.h"

// The image of a drawn entry (built once per process unless its drawing is new at every call);
// nullopt for an entry that is not drawn.
std::optional<QVImage> QVIconRegistryDrawnImage(QVIconRegistry entry);

// The desktop's icon of an existing file or folder: a desktop entry's own icon, else its MIME
// type's; nullopt when nothing exists at the path.
std::optional<QVImage> QVWorkspaceIconForFile(const QString& path);

// Whether text can be drawn: text needs a GUI application (Qt aborts without one), so without it
// this logs once and answers false, and no font may be made.
bool QVIconCanDrawText();
// Text needs a GUI application (Qt aborts without one): without it this draws nothing, logs so
// once, and answers false. Draws `text` centred in `rect` (unflipped coordinates), upright.
bool QVIconDrawText(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
                    const QColor& colour);
// The text's measured box in `font`; empty without a GUI application.
QSizeF QVIconMeasureText(const QString& text, const QFont& font);
// Whether a font family is installed; false without a GUI application.
bool QVIconFontInstalled(const QString& family, const QString& style = QString());
// The desktop's font at `points` (pinned by the tests).
QFont QVIconSystemFont(double points);
