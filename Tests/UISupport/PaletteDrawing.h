// A palette's panel as the interface tests draw it: built from its layout as the engine builds
// it, for loose macro entries of the given names under a title, in the "Traditional" theme,
// shrunk to its icon or expanded to its list. Each macro is bare, or with `actionType` holds one
// action of that type (whose icon its cell shows) with its name as the text. Shared by the Screens drawing and the engine
// window drawing program that the engine's real run compares its capture with.
#pragma once

#include <memory>

#include <QStringList>
#include <QWidget>

namespace TestSupport
{
// The panel, taken from its controller with the content that draws it; an empty widget when the
// layout could not be set up.
std::unique_ptr<QWidget> PalettePanel(const QString& title, const QStringList& names, bool shrink,
                                      const QString& actionType = QString());
} // namespace TestSupport
