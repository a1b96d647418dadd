#include "EditorFields/TokenTextEditor.h"

#include <algorithm>

#include <QPointer>

#include "EditorFields/ActionEnumMenuExtra.h"
#include "EditorFields/MenuSearchFieldController.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "MFramework/CSClipboardDataSet.h"
#include "MFramework/CSClipboardDomain.h"
#include "Defines/QVPreferences.h"
#include "Defines/QVVariables.h"
#include "Defines/QVWikiHelpData.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Tokens/FunctionEntry.h"
#include "Utility/Tokens/QVDictionary.h"
#include "Utility/Tokens/TokenEntry.h"
#include "XCAF/XErrorHandler.h"

namespace
{
QString TokenHelpTitle(const QString& name)
{
    return QVFormat(qvr::localized(QStringLiteral("Help: %@")), name);
}

QVMenu* AddSubmenu(QVMenu* menu, QVMenuItem* item)
{
    auto* submenu = new QVMenu(item->title(), menu);
    // Items without a target go to the responder chain, which decides their enabling itself.
    submenu->setAutoenablesItems(false);
    item->setSubmenu(submenu);
    // The menus are built afresh at each opening: the submenu goes with the item it belongs to.
    QObject::connect(item, &QObject::destroyed, submenu, &QObject::deleteLater);
    return submenu;
}

QStringList CurrentVariableNames()
{
    return QVVariables::List(VariableInstanceInformation::FromCurrent(), QVVariables::IncludeLocalVariables::Yes);
}

// A dictionary's keys, read as their submenu opens: opening the Insert Token menu reads the
// dictionaries' names only, and a dictionary's keys are as current as they can be.
class DictionaryKeysFiller : public QObject, public QVMenuDelegate
{
public:
    DictionaryKeysFiller(QVMenu* menu, const QString& dictionary, QObject* target, const QByteArray& action)
        : QObject(menu), mDictionary(dictionary), mTarget(target), mAction(action)
    {
    }
    void menuNeedsUpdate(QVMenu* menu) override
    {
        menu->clear();
        QList<QAction*> items;
        for (const QString& key : QVDictionary::Keys(mDictionary))
        {
            QVMenuItem* item = TokenTextEditor::MenuItemWithTitle(key, TokenText::GetDictionaryToken(mDictionary, key),
                                                                  mTarget, mAction, kMenuItemNormal);
            item->setParent(menu);
            items << item;
        }
        menu->addActions(items);
    }

private:
    QString mDictionary;
    QPointer<QObject> mTarget;
    QByteArray mAction;
};

void AddHelpItem(QVMenu* menu, const QString& name, const QString& wikiName, QObject* target,
                 const QByteArray& helpAction)
{
    menu->addItem(TokenTextEditor::MenuItemWithTitle(TokenHelpTitle(name), wikiName, target, helpAction,
                                                     kMenuItemOptionAlternate));
}
} // namespace

namespace TokenTextEditor
{

QVMenuItem* MenuItemWithTitle(const QString& title, const QVariant& represented, QObject* target,
                              const QByteArray& action, MenuItemWithTitleKind kind)
{
    auto* item = new QVMenuItem(title, action, QString());
    item->setTarget(target);
    item->setRepresentedObject(represented);
    item->setEnabled(true);
    if (kind == kMenuItemOptionAlternate || kind == kMenuItemShiftAlternate)
    {
        item->setKeyEquivalentModifierMask(kind == kMenuItemOptionAlternate ? kCocoaOption : kCocoaShift);
        item->setAlternate(true);
    }
    return item;
}

QVMenuItem* AddMenuItemForEntry(QVMenu* menu, const TokenEntry& entry, QObject* target, const QByteArray& action,
                                const QByteArray& helpAction)
{
    QVMenuItem* first = menu->addItem(MenuItemWithTitle(entry.name(), entry.token(), target, action, kMenuItemNormal));
    AddHelpItem(menu, entry.name(), entry.wikiName(), target, helpAction);
    menu->addItem(MenuItemWithTitle(entry.token(), entry.token(), target, action, kMenuItemShiftAlternate));
    return first;
}

void FillInsertTokenMenu(QVMenu* menu, QObject* target, const QByteArray& action, const QByteArray& helpAction)
{
    FillInsertTokenMenu(menu, target, action, helpAction, TokenEntry::tokens().value_or(std::vector<TokenEntry>{}));
}

void FillInsertTokenMenu(QVMenu* menu, QObject* target, const QByteArray& action, const QByteArray& helpAction,
                         const std::vector<TokenEntry>& catalogue)
{
    const QStringList dictionaries = QVDictionary::Dictionaries();

    // Dictionaries, each with its keys.
    QVMenuItem* dictionaryItem = menu->addItem(MenuItemWithTitle(
        QStringLiteral("Dictionary"), TokenText::GetDictionaryToken(QStringLiteral("DictionaryName"), QStringLiteral("Key")),
        target, action, kMenuItemNormal));
    QVMenu* dictionaryMenu = AddSubmenu(menu, dictionaryItem);
    for (const QString& dictionary : dictionaries)
    {
        QVMenuItem* item = dictionaryMenu->addItem(MenuItemWithTitle(
            dictionary, TokenText::GetDictionaryToken(dictionary, QStringLiteral("Key")), target, action, kMenuItemNormal));
        QVMenu* keys = AddSubmenu(dictionaryMenu, item);
        keys->setDelegate(new DictionaryKeysFiller(keys, dictionary, target, action));
    }
    AddHelpItem(menu, QStringLiteral("Dictionary"), QStringLiteral("Dictionary"), target, helpAction);

    // Named clipboards, by name.
    QVMenuItem* clipboardItem = menu->addItem(MenuItemWithTitle(QStringLiteral("Named Clipboard"),
                                                                TokenText::GetNamedClipboardToken(QStringLiteral("ClipboardName")),
                                                                target, action, kMenuItemNormal));
    QVMenu* clipboardMenu = AddSubmenu(menu, clipboardItem);
    QStringList clipboards;
    const long clipCount = CSClipboardDomain::ClipListSize();
    for (long i = 0; i < clipCount; ++i)
    {
        const std::shared_ptr<CSClipboardDataSet> clip = CSClipboardDomain::GetClipDataSet(i);
        if (!clip)
        {
            QVAssertFailed("clip");
            continue;
        }
        clipboards << clip->GetDisplayName();
    }
    std::sort(clipboards.begin(), clipboards.end(),
              [](const QString& a, const QString& b) { return QVLocalizedCaseInsensitiveCompare(a, b) < 0; });
    for (const QString& name : clipboards)
        clipboardMenu->addItem(
            MenuItemWithTitle(name, TokenText::GetNamedClipboardToken(name), target, action, kMenuItemNormal));
    AddHelpItem(menu, QStringLiteral("Named Clipboard"), QStringLiteral("NamedClipboard"), target, helpAction);

    // Variables, behind a search field.
    QVMenuItem* variableItem = menu->addItem(MenuItemWithTitle(
        QStringLiteral("Variable"), TokenText::GetVariableToken(QStringLiteral("VarName")), target, action, kMenuItemNormal));
    QVMenu* variableMenu = AddSubmenu(menu, variableItem);
    MenuSearchFieldController::attachToMenu(variableMenu);
    QList<QAction*> variableItems;
    for (const QString& name : CurrentVariableNames())
    {
        QVMenuItem* item = MenuItemWithTitle(name, TokenText::GetVariableToken(name), target, action, kMenuItemNormal);
        item->setParent(variableMenu);
        variableItems << item;
    }
    variableMenu->addActions(variableItems);
    AddHelpItem(menu, QStringLiteral("Variable"), QStringLiteral("Variable"), target, helpAction);

    menu->addItem(QVMenuItem::separatorItem(menu));

    for (const TokenEntry& entry : catalogue)
        if (entry.category().isEmpty())
            AddMenuItemForEntry(menu, entry, target, action, helpAction);

    menu->addItem(QVMenuItem::separatorItem(menu));

    QVMenuItem* allItem = menu->addItem(MenuItemWithTitle(QStringLiteral("All"), QVariant(), nullptr, QByteArray(),
                                                          kMenuItemNormal));
    QVMenu* allMenu = AddSubmenu(menu, allItem);
    MenuSearchFieldController::attachToMenu(allMenu);
    std::vector<const TokenEntry*> byName;
    for (const TokenEntry& entry : catalogue)
        byName.push_back(&entry);
    std::stable_sort(byName.begin(), byName.end(),
                     [](const TokenEntry* a, const TokenEntry* b) { return a->compareName(*b) < 0; });
    for (const TokenEntry* entry : byName)
        AddMenuItemForEntry(allMenu, *entry, target, action, helpAction);

    std::vector<const TokenEntry*> byCategory;
    for (const TokenEntry& entry : catalogue)
        if (!entry.category().isEmpty())
            byCategory.push_back(&entry);
    std::stable_sort(byCategory.begin(), byCategory.end(),
                     [](const TokenEntry* a, const TokenEntry* b) { return a->compareCategoryToken(*b) < 0; });
    QString category;
    QVMenu* categoryMenu = nullptr;
    for (const TokenEntry* entry : byCategory)
    {
        if (!categoryMenu || entry->category() != category)
        {
            category = entry->category();
            QVMenuItem* item = menu->addItem(MenuItemWithTitle(category, QVariant(), nullptr, QByteArray(), kMenuItemNormal));
            categoryMenu = AddSubmenu(menu, item);
        }
        QVMenuItem* main = AddMenuItemForEntry(categoryMenu, *entry, target, action, helpAction);
        if (entry->token().contains(QLatin1String("JSONFromDictionary")))
        {
            QVMenu* names = AddSubmenu(categoryMenu, main);
            for (const QString& dictionary : dictionaries)
                names->addItem(MenuItemWithTitle(dictionary, QStringLiteral("%JSONFromDictionary%") + dictionary + u'%',
                                                 target, action, kMenuItemNormal));
        }
    }
}

QList<QVMenuItem*> ActionMenuExtraItems(QObject* receiver, TokenTextProcessingModeType current)
{
    static const QStringList names = [] {
        QStringList list;
        for (const auto& entry : kTokenTextProcessingModeNames)
            list << QString::fromLatin1(entry.name);
        return list;
    }();
    return ActionEnumMenuExtra::Items<TokenTextProcessingModeType>(receiver, "doProcessingModeMenu:", current,
                                                                   QStringLiteral("TokenTextProcessingModeMenu"), names);
}

void WriteWikiHelpData()
{
    if (!QVPreferences::Get(QVPreferences::kWriteHelpFilesID))
        return;
    QString text;
    for (const TokenEntry& entry : TokenEntry::tokens().value_or(std::vector<TokenEntry>{}))
        text += entry.wikiName() + u'\n';
    text += QStringLiteral("Variable\nDictionary\n");
    QVPreferences::WriteWikiHelpData(QStringLiteral("Tokens.txt"), text);
}

} // namespace TokenTextEditor

namespace CalculateEditor
{

QVMenuItem* AddMenuItemForEntry(QVMenu* menu, const FunctionEntry& entry, QObject* target, const QByteArray& action,
                                const QByteArray& helpAction)
{
    QVMenuItem* first = menu->addItem(
        TokenTextEditor::MenuItemWithTitle(entry.name(), entry.function(), target, action, kMenuItemNormal));
    AddHelpItem(menu, entry.name(), entry.wikiName(), target, helpAction);
    return first;
}

void FillInsertFunctionMenu(QVMenu* menu, QObject* target, const QByteArray& action, const QByteArray& helpAction)
{
    QVMenuItem* variableItem = menu->addItem(
        TokenTextEditor::MenuItemWithTitle(QStringLiteral("Variable"), QVariant(), nullptr, QByteArray(), kMenuItemNormal));
    QVMenu* variableMenu = AddSubmenu(menu, variableItem);
    MenuSearchFieldController::attachToMenu(variableMenu);
    for (const QString& name : CurrentVariableNames())
        variableMenu->addItem(TokenTextEditor::MenuItemWithTitle(name, name, target, action, kMenuItemNormal));

    menu->addItem(QVMenuItem::separatorItem(menu));

    const std::vector<FunctionEntry> functions = FunctionEntry::functions().value_or(std::vector<FunctionEntry>{});
    QVMenuItem* allItem = menu->addItem(
        TokenTextEditor::MenuItemWithTitle(QStringLiteral("All"), QVariant(), nullptr, QByteArray(), kMenuItemNormal));
    QVMenu* allMenu = AddSubmenu(menu, allItem);
    MenuSearchFieldController::attachToMenu(allMenu);
    std::vector<const FunctionEntry*> sorted;
    for (const FunctionEntry& entry : functions)
        sorted.push_back(&entry);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const FunctionEntry* a, const FunctionEntry* b) { return a->compareFunction(*b) < 0; });
    for (const FunctionEntry* entry : sorted)
        AddMenuItemForEntry(allMenu, *entry, target, action, helpAction);

    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const FunctionEntry* a, const FunctionEntry* b) { return a->compareCategoryFunction(*b) < 0; });
    QString category;
    QVMenu* categoryMenu = nullptr;
    for (const FunctionEntry* entry : sorted)
    {
        if (!categoryMenu || entry->category() != category)
        {
            category = entry->category();
            QVMenuItem* item = menu->addItem(
                TokenTextEditor::MenuItemWithTitle(category, QVariant(), nullptr, QByteArray(), kMenuItemNormal));
            categoryMenu = AddSubmenu(menu, item);
        }
        AddMenuItemForEntry(categoryMenu, *entry, target, action, helpAction);
    }
}

void WriteWikiHelpData()
{
    if (!QVPreferences::Get(QVPreferences::kWriteHelpFilesID))
        return;
    QString text;
    for (const FunctionEntry& entry : FunctionEntry::functions().value_or(std::vector<FunctionEntry>{}))
        text += entry.wikiName() + u'\n';
    QVPreferences::WriteWikiHelpData(QStringLiteral("Functions.txt"), text);
}

} // namespace CalculateEditor
