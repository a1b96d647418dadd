// How the editor looks: the style class of its HTML pages, the colour of a recording, the size
// of large text. Main thread only.
#pragma once

#include <QString>

class QColor;

namespace QVAppearance
{
// "DarkMode" or "LightMode", the style class of the editor's HTML pages.
QString AppearanceClassName();
} // namespace QVAppearance

namespace RecordingUtils
{
QColor Dark();
} // namespace RecordingUtils

namespace LargeText
{
// Stores the text size and tells both applications (QV_LargeTextChanged).
void Set(int size);
} // namespace LargeText
