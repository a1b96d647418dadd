// The editor's token menus: the Insert Token menu of the main menu and of the pop-up buttons
// beside fields, built afresh from the token catalogue, the persistent dictionaries, the named
// clipboards and the variables each time it opens. Every entry is three items: its name, a
// "Help:" item shown while Option is held, and the raw token shown while Shift is held. Items
// carry the text to insert as their represented object. Main thread only.
#pragma once

#include <vector>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include "Utility/Tokens/TokenText.h"

class FunctionEntry;
class QObject;
class QVMenu;
class QVMenuItem;
class TokenEntry;

// How an item of the token and date-field menus shows: always, or in its primary's place while
// Option or Shift is held.
enum MenuItemWithTitleKind : int32_t
{
    kMenuItemNormal = 0,
    kMenuItemOptionAlternate = 1,
    kMenuItemShiftAlternate = 2,
};

namespace TokenTextEditor
{
// An enabled item without a key equivalent; the alternate kinds get the Option or Shift mask.
QVMenuItem* MenuItemWithTitle(const QString& title, const QVariant& represented, QObject* target,
                              const QByteArray& action, MenuItemWithTitleKind kind);
// The entry's name, its Option alternate "Help: name" (the help action, the help page name) and
// its Shift alternate showing the token; returns the first.
QVMenuItem* AddMenuItemForEntry(QVMenu* menu, const TokenEntry& entry, QObject* target, const QByteArray& action,
                                const QByteArray& helpAction);
// Appends the whole Insert Token menu, from the token catalogue or the given entries.
void FillInsertTokenMenu(QVMenu* menu, QObject* target, const QByteArray& action, const QByteArray& helpAction);
void FillInsertTokenMenu(QVMenu* menu, QObject* target, const QByteArray& action, const QByteArray& helpAction,
                         const std::vector<TokenEntry>& catalogue);
// The processing-mode items of an action's gear menu (doProcessingModeMenu:, tag the mode).
QList<QVMenuItem*> ActionMenuExtraItems(QObject* receiver, TokenTextProcessingModeType current);
// Developer output, only with the editor preference WriteHelpFiles: the tokens' help page
// names one a line, then "Variable" and "Dictionary", as "Tokens.txt".
void WriteWikiHelpData();
} // namespace TokenTextEditor

namespace CalculateEditor
{
// The function's name and its Option alternate "Help: name".
QVMenuItem* AddMenuItemForEntry(QVMenu* menu, const FunctionEntry& entry, QObject* target, const QByteArray& action,
                                const QByteArray& helpAction);
// Appends the Insert Function menu: the variables (bare names), all functions, then one
// submenu per category.
void FillInsertFunctionMenu(QVMenu* menu, QObject* target, const QByteArray& action, const QByteArray& helpAction);
// Developer output, only with the editor preference WriteHelpFiles: the functions' help page
// names one a line, as "Functions.txt".
void WriteWikiHelpData();
} // namespace CalculateEditor
