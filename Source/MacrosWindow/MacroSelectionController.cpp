#include "MacrosWindow/MacroSelectionController.h"

#include "ConditionEditors/CMacroConditionEditor.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>

#include "EditorFields/MenuSearchFieldController.h"
#include "HIFramework/MenuItemWithoutKeyEquivalents.h"
#include "HIFramework/QVControlExtensions.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVViewExtensions.h"
#include "HIFramework/QVWindow.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroSmartGroup.h"
#include "MacrosWindow/SelectMacroByName.h"
#include "Platform/QVFormat.h"
#include "Utility/Colors/NamedColors.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

const QString MacroPopUpButton::kMacroUIDsType = QStringLiteral("com.tollmere.quavrel.macrouidsarray");
const QString MacroPopUpButton::kMacroGroupUIDsType = QStringLiteral("com.tollmere.quavrel.macrogroupuidsarray");

namespace
{
// A dropped payload is a small property list; anything larger is not one of ours.
constexpr qsizetype kLargestDragPayload = 64 * 1024;

bool StrictWeakCompareAlphabeticallyEnabledFirst(const MMacroSerializedObject* a, const MMacroSerializedObject* b)
{
    if (a->IsActive() != b->IsActive())
        return a->IsActive();
    return MMacroSerializedObject::CompareAlphabetically(a, b) < 0;
}

bool StrictWeakCompareAlphabetically(const MMacroSerializedObject* a, const MMacroSerializedObject* b)
{
    return MMacroSerializedObject::CompareAlphabetically(a, b) < 0;
}

bool StrictWeakAndGroupCompareAlphabetically(const MMacro* a, const MMacro* b)
{
    const int byName = MMacro::CompareAlphabetically(a, b);
    if (byName != 0)
        return byName < 0;
    const MMacroGroup* ga = a->GetOwningGroup();
    const MMacroGroup* gb = b->GetOwningGroup();
    if (!ga || !gb)
        return ga == nullptr && gb != nullptr;
    return MMacroSerializedObject::CompareAlphabetically(ga, gb) < 0;
}

std::vector<MMacroGroup*> OrderedGroups()
{
    std::vector<MMacroGroup*> groups;
    MMacroDomain::DoForEveryMacroGroup([&](MMacroGroup* group) { groups.push_back(group); });
    std::stable_sort(groups.begin(), groups.end(), StrictWeakCompareAlphabeticallyEnabledFirst);
    return groups;
}

// The collation keys of macro names while one menu is built: every macro is sorted twice (in its
// group and among all macros), and collating names at every comparison was a fifth of building
// the menu over ten thousand macros. Keys are kept only for the build, as macros come and go.
class NameKeys
{
public:
    NameKeys() { sCurrent = this; }
    ~NameKeys() { sCurrent = nullptr; }
    NameKeys(const NameKeys&) = delete;
    NameKeys& operator=(const NameKeys&) = delete;
    static NameKeys* Current() { return sCurrent; }
    const QByteArray& For(const MMacro* macro)
    {
        auto [it, added] = mKeys.try_emplace(macro);
        if (added)
            it->second = QVLocalizedStandardSortKey(macro->GetName());
        return it->second;
    }

private:
    static inline NameKeys* sCurrent = nullptr;
    std::unordered_map<const MMacro*, QByteArray> mKeys;
};

// MMacro::StrictWeakCompareAlphabetically's order: the keys' byte order is the names' order, so
// the whole comparison is needed only between equal names.
std::vector<MMacro*> SortedMacros(std::vector<MMacro*> macros)
{
    std::optional<NameKeys> own;
    NameKeys* keys = NameKeys::Current();
    if (!keys)
        keys = &own.emplace();
    std::vector<std::pair<const QByteArray*, MMacro*>> keyed;
    keyed.reserve(macros.size());
    for (MMacro* macro : macros)
        keyed.emplace_back(&keys->For(macro), macro);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& lhs, const auto& rhs)
                     {
                         if (const int c = lhs.first->compare(*rhs.first))
                             return c < 0;
                         return MMacro::StrictWeakCompareAlphabetically(lhs.second, rhs.second);
                     });
    for (size_t i = 0; i < keyed.size(); ++i)
        macros[i] = keyed[i].second;
    return macros;
}

// Items belong to the menu that shows them, so a rebuild frees the last one's.
QVMenuItem* Add(QVMenu* menu, QVMenuItem* item)
{
    item->setParent(menu);
    menu->addItem(item);
    return item;
}

QVMenuItem* AddHeader(QVMenu* menu, const QString& key)
{
    auto* item = new MenuItemWithoutKeyEquivalents(qvr::localized(key), QByteArray(), menu);
    item->setEnabled(false);
    return Add(menu, item);
}

void Indent(QVMenuItem* item)
{
    item->setIndentationLevel(1);
}

QString KindName(const MMacroSerializedObject* object)
{
    if (object->GetAsMacro())
        return qvr::localized(QStringLiteral("SOKMacro"));
    if (object->GetAsMacroGroup())
        return qvr::localized(QStringLiteral("SOKMacroGroup"));
    return qvr::localized(QStringLiteral("SOKSmartGroup"));
}
} // namespace

// ---- MacroPopUpButton

MacroPopUpButton::MacroPopUpButton(const QRectF& frame, QWidget* parent) : InlinePopUpButton(frame, parent)
{
    setAcceptDrops(true);
}

std::optional<QString> MacroPopUpButton::dragUIDForSender(const QMimeData* data, Qt::DropActions actions) const
{
    if (!mController || !data)
        return std::nullopt;
    QByteArray payload;
    if (mController->allowsMacros() && data->hasFormat(kMacroUIDsType))
        payload = data->data(kMacroUIDsType);
    else if (mController->allowsGroups() && data->hasFormat(kMacroGroupUIDsType))
        payload = data->data(kMacroGroupUIDsType);
    else
        return std::nullopt;
    if (payload.size() > kLargestDragPayload || !(actions & (Qt::CopyAction | Qt::LinkAction | Qt::MoveAction)))
        return std::nullopt;
    const QVResult<QVariant> read = PlistFromData(payload);
    if (!read)
        return std::nullopt;
    const std::optional<QVariantList> array = PlistArray(*read);
    if (!array || array->size() != 1)
        return std::nullopt;
    const std::optional<QString> uid = PlistString(array->first());
    if (!uid)
        return std::nullopt;
    if (const MMacroSerializedObject* object = MMacroSerializedObject::FindObjectByUID(*uid))
    {
        if (object->GetAsMacro() && !mController->allowsMacros())
            return std::nullopt;
        if (object->GetAsMacroGroup() && !mController->allowsGroups())
            return std::nullopt;
        if (object->GetAsMacroSmartGroup() &&
            mController->macroSelectionContains() != MacroSelectionContains::kMacrosMacroGroupsAndSmartGroups)
            return std::nullopt;
    }
    return uid;
}

void MacroPopUpButton::setDragHighlight(bool highlight)
{
    if (highlight == mDragHighlight)
        return;
    mDragHighlight = highlight;
    update();
}

void MacroPopUpButton::dragEnterEvent(QDragEnterEvent* event)
{
    const bool takes = dragUIDForSender(event->mimeData(), event->possibleActions()).has_value();
    setDragHighlight(takes);
    if (takes)
        event->acceptProposedAction();
    else
        event->ignore();
}

void MacroPopUpButton::dragMoveEvent(QDragMoveEvent* event)
{
    const bool takes = dragUIDForSender(event->mimeData(), event->possibleActions()).has_value();
    setDragHighlight(takes);
    if (takes)
        event->acceptProposedAction();
    else
        event->ignore();
}

void MacroPopUpButton::dragLeaveEvent(QDragLeaveEvent*)
{
    setDragHighlight(false);
}

void MacroPopUpButton::dropEvent(QDropEvent* event)
{
    setDragHighlight(false);
    const std::optional<QString> uid = dragUIDForSender(event->mimeData(), event->possibleActions());
    if (!uid || !mController)
    {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    mController->macroPopUpButtonReceivedDrag(*uid);
}

void MacroPopUpButton::paintEvent(QPaintEvent* event)
{
    if (mDragHighlight)
    {
        QPainter painter(this);
        QPen pen(NamedColors::SystemColor(SystemColorID::alternateSelectedControlColor).Resolve());
        pen.setWidthF(2);
        painter.setPen(pen);
        painter.drawRect(QRectF(rect()).adjusted(2, 2, -2, -2));
    }
    InlinePopUpButton::paintEvent(event);
}

// ---- MacroSelectionController

MacroSelectionController::~MacroSelectionController() = default;

bool MacroSelectionController::allowsMacros() const
{
    return mContains == MacroSelectionContains::kMacrosAndMacroGroups ||
           mContains == MacroSelectionContains::kJustMacros ||
           mContains == MacroSelectionContains::kMacrosMacroGroupsAndSmartGroups;
}

bool MacroSelectionController::allowsGroups() const
{
    return mContains == MacroSelectionContains::kMacrosAndMacroGroups ||
           mContains == MacroSelectionContains::kJustMacroGroups ||
           mContains == MacroSelectionContains::kMacrosMacroGroupsAndSmartGroups;
}

MMacroSerializedObject* MacroSelectionController::targetObject() const
{
    return mUID.isEmpty() ? nullptr : MMacroSerializedObject::FindObjectByUID(mUID);
}

QString MacroSelectionController::stringForObject(const MMacroSerializedObject* object)
{
    if (!object)
        return QString();
    return object->GetAsMacro() ? object->GetName() : object->GetUnambiguousName();
}

QVMenuItem* MacroSelectionController::menuItemForObject(const MMacroSerializedObject* object, bool needGroupName)
{
    QString title = stringForObject(object);
    const MMacro* macro = object->GetAsMacro();
    if (needGroupName && macro && macro->GetOwningGroup())
        title = QVFormat("%@ [%@]", macro->GetName(), macro->GetOwningGroup()->GetName());
    auto* item = new MenuItemWithoutKeyEquivalents(QVMenuItem::LiteralTitle(title), "selectObject:", this);
    item->setTarget(this);
    item->setRepresentedObject(object->GetUID());
    return item;
}

QVMenuItem* MacroSelectionController::menuItemForMacroGroupWithMacros(const MMacroGroup* group, const QString& title,
                                                                      std::vector<MMacro*>* collection)
{
    auto* item = new MenuItemWithoutKeyEquivalents(QVMenuItem::LiteralTitle(title), QByteArray(), this);
    QVMenu* submenu = NewSubmenu(item);
    const bool groupItem = allowsGroups();
    if (groupItem)
        Add(submenu, menuItemForObject(group));
    std::vector<MMacro*> macros;
    group->GetEveryMacro(macros);
    macros = SortedMacros(std::move(macros));
    if (collection)
        collection->insert(collection->end(), macros.begin(), macros.end());
    if (groupItem && !macros.empty())
        submenu->addItem(QVMenuItem::separatorItem(submenu));
    for (const MMacro* macro : macros)
        Add(submenu, menuItemForObject(macro));
    return item;
}

QVMenu* MacroSelectionController::NewSubmenu(QVMenuItem* item)
{
    // Owned by the button's menu and freed at the next rebuild.
    auto* submenu = new QVMenu(item->title(), mButton ? mButton->menu() : nullptr);
    submenu->setAutoenablesItems(false);
    item->setSubmenu(submenu);
    mSubmenus.push_back(submenu);
    return submenu;
}

void MacroSelectionController::setMacroUID(const QString& uid)
{
    if (!mButton)
        return;
    qvr::qvr_setAutoresizeLeft(mButton);
    mUID = uid;
    QVMenu* menu = mButton->menu();
    for (QVMenuItem* item : menu->items())
    {
        menu->removeItem(item);
        item->deleteLater();
    }
    for (const QPointer<QVMenu>& submenu : mSubmenus)
        if (submenu)
            submenu->deleteLater();
    mSubmenus.clear();
    if (const MMacroSerializedObject* object = targetObject())
    {
        QVMenuItem* item = Add(menu, menuItemForObject(object));
        QVMenu* submenu = NewSubmenu(item);
        auto* goTo = new MenuItemWithoutKeyEquivalents(
            QVFormat(qvr::localized(QStringLiteral("MWSelectMacroGoTo")), KindName(object)), "doSelectMacro:", submenu);
        goTo->setTarget(this);
        Add(submenu, goTo);
    }
    else
        Add(menu, new MenuItemWithoutKeyEquivalents(qvr::localized(QStringLiteral("NoMacroSelectionName")),
                                                    QByteArray(), menu));
    menu->addItem(QVMenuItem::separatorItem(menu));
    mButton->selectItemAtIndex(0);
    qvr::qvr_resizePopUpButtonHorizontallyToFit(mButton);
    if (!mObservingMenu)
    {
        mObservingMenu = true;
        connect(mButton, &QVPopUpButton::willPopUp, this, &MacroSelectionController::macroMenuPopupButtonWillPopUp);
    }
    if (auto* popUp = qobject_cast<MacroPopUpButton*>(mButton.data()))
        popUp->setController(this);
    menu->setAutoenablesItems(false);
}

void MacroSelectionController::AddGroupItems(bool asSubmenus, std::vector<MMacro*>* collection, int* rememberedIndex)
{
    QVMenu* menu = mButton->menu();
    AddHeader(menu, QStringLiteral("MWSelectMacroMacroGroups"));
    bool inactiveSeen = false;
    bool anyActive = false;
    for (const MMacroGroup* group : OrderedGroups())
    {
        if (!group->IsActive() && !inactiveSeen)
        {
            inactiveSeen = true;
            if (anyActive)
                menu->addItem(QVMenuItem::separatorItem(menu));
        }
        anyActive = anyActive || group->IsActive();
        QVMenuItem* item = asSubmenus ? menuItemForMacroGroupWithMacros(group, group->GetName(), collection)
                                      : menuItemForObject(group);
        Indent(item);
        Add(menu, item);
        if (rememberedIndex && group->GetUID() == mUID)
            *rememberedIndex = int(menu->items().size()) - 1;
    }
}

void MacroSelectionController::macroMenuPopupButtonWillPopUp()
{
    if (!mButton)
        return;
    setMacroUID(mUID);
    QVMenu* menu = mButton->menu();
    int remembered = -1;
    NameKeys keys;
    switch (mContains)
    {
    case MacroSelectionContains::kMacrosAndMacroGroups:
    case MacroSelectionContains::kJustMacros:
    case MacroSelectionContains::kMacrosMacroGroupsAndSmartGroups:
    {
        auto* byName = new MenuItemWithoutKeyEquivalents(qvr::localized(QStringLiteral("MWSelectMacroByName")),
                                                         "doSelectMacroByName:", menu);
        byName->setTarget(this);
        Add(menu, byName);
        QVMenuItem* allItem = Add(
            menu, new MenuItemWithoutKeyEquivalents(qvr::localized(QStringLiteral("MWAllMacros")), QByteArray(), menu));
        QVMenu* allMacros = NewSubmenu(allItem);

        const MMacro* editing = macrosWindowSelector().currentlyEditingMacro();
        QVAssertText(editing, "currentlyEditingMacro");
        if (editing)
        {
            auto* thisMacro = new MenuItemWithoutKeyEquivalents(
                qvr::localized(QStringLiteral("MWSelectMacroThisMacro")), "selectObject:", menu);
            thisMacro->setTarget(this);
            thisMacro->setRepresentedObject(editing->GetUID());
            Add(menu, thisMacro);
            if (const MMacroGroup* group = editing->GetOwningGroup())
                Add(menu, menuItemForMacroGroupWithMacros(
                              group, qvr::localized(QStringLiteral("MWSelectMacroThisGroup")), nullptr));
        }
        menu->addItem(QVMenuItem::separatorItem(menu));

        std::vector<MMacroSmartGroup*> smartGroups;
        MMacroDomain::DoForEveryMacroSmartGroup([&](MMacroSmartGroup* smart) { smartGroups.push_back(smart); });
        if (!smartGroups.empty())
        {
            std::stable_sort(smartGroups.begin(), smartGroups.end(), StrictWeakCompareAlphabetically);
            AddHeader(menu, QStringLiteral("MWSelectMacroSmartGroups"));
            for (const MMacroSmartGroup* smart : smartGroups)
            {
                auto* item = new MenuItemWithoutKeyEquivalents(QVMenuItem::LiteralTitle(smart->GetName()), QByteArray(), menu);
                QVMenu* submenu = NewSubmenu(item);
                Indent(item);
                if (mContains == MacroSelectionContains::kMacrosMacroGroupsAndSmartGroups)
                {
                    Add(submenu, menuItemForObject(smart));
                    submenu->addItem(QVMenuItem::separatorItem(submenu));
                }
                std::vector<MMacro*> macros;
                double validity = 0;
                smart->GetEveryMacro(macros, validity);
                for (const MMacro* macro : SortedMacros(std::move(macros)))
                    Add(submenu, menuItemForObject(macro));
                Add(menu, item);
            }
            menu->addItem(QVMenuItem::separatorItem(menu));
        }

        std::vector<MMacro*> collected;
        AddGroupItems(true, &collected, nullptr);
        MenuSearchFieldController::attachToMenu(allMacros);
        // Every macro at once: Qt's look-up of each added item stays short that way.
        QList<QAction*> everyMacro;
        everyMacro.reserve(qsizetype(collected.size()));
        for (const MMacro* macro : SortedMacros(std::move(collected)))
        {
            QVMenuItem* item = menuItemForObject(macro);
            item->setParent(allMacros);
            everyMacro << item;
        }
        allMacros->AppendActions(everyMacro);
        break;
    }
    case MacroSelectionContains::kJustMacroGroups:
        AddGroupItems(false, nullptr, &remembered);
        break;
    case MacroSelectionContains::kJustSubroutines:
    {
        std::vector<MMacro*> subroutines;
        MMacroDomain::DoForEveryMacro(
            [&](MMacroGroup*, MMacro* macro)
            {
                if (macro->GetSubroutineTriggerFromMacro())
                    subroutines.push_back(macro);
            });
        std::stable_sort(subroutines.begin(), subroutines.end(), StrictWeakAndGroupCompareAlphabetically);
        QHash<QString, int> nameCounts;
        for (const MMacro* macro : subroutines)
            ++nameCounts[macro->GetName()];
        for (const MMacro* macro : subroutines)
            Add(menu, menuItemForObject(macro, nameCounts.value(macro->GetName()) >= 2));
        break;
    }
    }

    if (remembered >= 0)
    {
        const QList<QVMenuItem*> items = menu->items();
        for (int i = 0; i < 2 && i < items.size(); ++i)
        {
            menu->removeItem(items[i]);
            items[i]->deleteLater();
        }
        mButton->selectItemAtIndex(remembered - 2);
    }
    else
        mButton->selectItemAtIndex(0);
    qvr::qvr_resizePopUpButtonHorizontallyToFit(mButton);
}

void MacroSelectionController::selectObject(QObject* sender)
{
    const auto* item = qobject_cast<QVMenuItem*>(sender);
    if (!item)
        return;
    if (const std::optional<QString> uid = PlistString(item->representedObject()))
        selectUID(*uid);
}

void MacroSelectionController::selectUID(const QString& uid)
{
    setMacroUID(uid);
    if (mDelegate)
        mDelegate->macroSelectionControllerSetMacroUID(this, uid);
}

void MacroSelectionController::macroPopUpButtonReceivedDrag(const QString& uid)
{
    selectUID(uid);
}

void MacroSelectionController::doSelectMacro(QObject*)
{
    if (const MMacroSerializedObject* object = targetObject())
        macrosWindowSelector().selectMacroObject(object->GetUID());
}

void MacroSelectionController::doSelectMacroByName(QObject*)
{
    if (mButton)
        qvr::qvr_resizePopUpButtonHorizontallyToFit(mButton);
    QPointer<MacroSelectionController> weakSelf(this);
    SelectMacroByName::newSelectMacroByNameIn(
        macrosWindowSelector(), mContains,
        [weakSelf](const MacrosWindowSelector&, const QString& uid)
        {
            if (weakSelf && MMacroSerializedObject::FindObjectByUID(uid))
                weakSelf->selectUID(uid);
        });
}

MacrosWindowSelector MacroSelectionController::macrosWindowSelector() const
{
    if (mDelegate)
        if (const std::optional<QVWindow*> window = mDelegate->macroSelectionControllerWindow(
                const_cast<MacroSelectionController*>(this));
            window && *window)
            return MacrosWindowSelector::FromWeakWindow(*window);
    auto* window = mButton ? qobject_cast<QVWindow*>(mButton->window()) : nullptr;
    QVAssertText(window, "self.button.window");
    return MacrosWindowSelector::FromWeakWindow(window);
}

namespace
{
// A macro condition pane's selector: this controller on the pane's pop-up, its choices handed on.
class ConditionPaneMacroSelector : public MacroConditionSelector, public MacroSelectionControllerProtocol
{
public:
    ConditionPaneMacroSelector(QVPopUpButton* button, std::function<void(QString)> chosen)
        : mChosen(std::move(chosen))
    {
        mController.setButton(button);
        mController.setDelegate(this);
    }
    void setMacroSelectionContainsMacrosAndGroups() override
    {
        mController.setMacroSelectionContains(MacroSelectionContains::kMacrosAndMacroGroups);
    }
    void setMacroUID(const QString& uid) override { mController.setMacroUID(uid); }
    void macroSelectionControllerSetMacroUID(MacroSelectionController*, const QString& uid) override
    {
        if (mChosen)
            mChosen(uid);
    }

private:
    MacroSelectionController mController;
    std::function<void(QString)> mChosen;
};
} // namespace

void MacroSelectionController::InstallConditionPaneSelector()
{
    CMacroConditionEditor::SetMacroSelectorHook(
        [](QVPopUpButton* button, std::function<void(QString)> chosen)
        { return std::make_unique<ConditionPaneMacroSelector>(button, std::move(chosen)); });
}
