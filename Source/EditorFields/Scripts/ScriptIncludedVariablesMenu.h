// The pull-down of a script's included variables: all, none, or a pick of the variables in use
// now (password variables never appear), with the modern-syntax switch for JavaScript. Its items
// send doToggleModernSyntax:, doIncludeAllVariables:, doIncludeNoVariables: and
// doToggleIncludedVariable: (represented object: the name) to the target. Main thread only.
#pragma once

#include <cstdint>

#include <QStringList>

class QObject;
class QVMenu;

namespace ScriptIncludedVariablesMenu
{
// Replaces every item but the first (the pull-down's title item).
void FillMenu(QVMenu* menu, QObject* target, bool javaScript, int32_t modernSyntax, const QStringList& included);
} // namespace ScriptIncludedVariablesMenu
