#include "MacrosWindow/MacroHistoryController.h"

#include <algorithm>

#include <QToolButton>

#include "Defines/QVPreferences.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVSegmentedControl.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroSerializedObject.h"
#include "Platform/QVFormat.h"
#include "XCAF/XErrorHandler.h"

namespace
{
uint32_t gMaxMacroPast = 20;

bool NamesMacro(const QString& uid)
{
    return MMacroSerializedObject::FindMacroByUID(uid) != nullptr;
}

QStringList UIDsDisplay(const QStringList& uids)
{
    QStringList shown;
    for (const QString& uid : uids)
    {
        const MMacro* macro = MMacroSerializedObject::FindMacroByUID(uid);
        shown.append(macro ? QStringLiteral("%1 (%2)").arg(uid, macro->GetName()) : QStringLiteral("NULL"));
    }
    return shown;
}

void AppendStrings(QStringList& to, const QVariant& value)
{
    if (value.typeId() != QMetaType::QVariantList)
        return;
    for (const QVariant& entry : value.toList())
        if (entry.typeId() == QMetaType::QString)
            to.append(entry.toString());
}

QVariantList AsList(const QStringList& uids)
{
    QVariantList list;
    for (const QString& uid : uids)
        list.append(uid);
    return list;
}
} // namespace

QString MacroHistoryRepresentation::description() const
{
    return QStringLiteral("MacroHistoryRepresentation index %1 in %2")
        .arg(index)
        .arg(UIDsDisplay(entries).join(QStringLiteral(", ")));
}

MacroHistoryController::MacroHistoryController(QVSegmentedControl* control, MacroHistoryControllerProtocol* delegate)
    : mControl(control), mDelegate(delegate)
{
}

MacroHistoryController::~MacroHistoryController() = default;

uint32_t MacroHistoryController::maxPast()
{
    return gMaxMacroPast;
}

void MacroHistoryController::setMaxPastForTesting(uint32_t limit)
{
    gMaxMacroPast = limit;
}

void MacroHistoryController::awakeFromNib()
{
    gMaxMacroPast = QVPreferences::Get(QVPreferences::kMacroHistoryMaxPastID).value_or(gMaxMacroPast);
    validateEntries();
    updateEnables();
    mPastMenu = std::make_unique<QVMenu>();
    mFutureMenu = std::make_unique<QVMenu>();
    for (QVMenu* menu : {mPastMenu.get(), mFutureMenu.get()})
    {
        menu->setDelegate(this);
        menu->setAutoenablesItems(false);
    }
    if (mControl && mControl->segmentCount() >= 2)
    {
        mControl->setMenu(mPastMenu.get(), 0);
        mControl->setMenu(mFutureMenu.get(), 1);
        // A click goes to the macro; the menu comes when the segment is held down.
        mControl->setMenuOnHold(true);
    }
}

void MacroHistoryController::selectionChanged(const std::optional<QString>& uid)
{
    validateEntries();
    if (uid == mCurrent)
        return;
    if (mCurrent)
    {
        mPast.removeAll(*mCurrent);
        mPast.append(*mCurrent);
        while (uint32_t(mPast.size()) > gMaxMacroPast)
            mPast.removeFirst();
    }
    if (uid)
    {
        // A new macro ends the way forward; showing none keeps it.
        mFuture.clear();
        mPast.removeAll(*uid);
    }
    mCurrent = uid;
    updateEnables();
}

void MacroHistoryController::Step(QStringList& from, QStringList& to)
{
    validateEntries();
    if (!from.isEmpty())
    {
        if (mCurrent)
            to.append(*mCurrent);
        mCurrent = from.takeLast();
        if (mDelegate)
            mDelegate->macroHistoryControllerSelectMacroUID(*mCurrent);
    }
    updateEnables();
}

void MacroHistoryController::doBackward()
{
    Step(mPast, mFuture);
}

void MacroHistoryController::doForward()
{
    Step(mFuture, mPast);
}

void MacroHistoryController::doForwardBackward(QObject*)
{
    const int segment = mControl ? mControl->selectedSegment() : -1;
    if (segment == 0)
        doBackward();
    else if (segment == 1)
        doForward();
    else
        QVAssertMessage(false, "false");
}

void MacroHistoryController::doSelectEntry(QObject* sender)
{
    auto* item = qobject_cast<QVMenuItem*>(sender);
    const QVariant object = item ? item->representedObject() : QVariant();
    QVAssertMessage(object.canConvert<MacroHistoryRepresentation>(),
                    "[[sender representedObject] isKindOfClass:[MacroHistoryRepresentation class]]");
    if (!object.canConvert<MacroHistoryRepresentation>())
        return;
    const auto representation = object.value<MacroHistoryRepresentation>();
    const int64_t index = representation.index;
    const bool inRange = index >= 0 && index < representation.entries.size();
    QVAssertMessage(inRange, "index < entries.count");
    if (!inRange)
        return;
    const QString& uid = representation.entries[index];
    QVAssertMessage(NamesMacro(uid), "[MMacroSerializedObject findMacroByUID:entries[index]]");
    if (!NamesMacro(uid))
        return;
    mCurrent = uid;
    mPast = representation.entries.mid(0, index);
    mFuture = representation.entries.mid(index + 1);
    std::reverse(mFuture.begin(), mFuture.end());
    if (mDelegate)
        mDelegate->macroHistoryControllerSelectMacroUID(uid);
    updateEnables();
}

void MacroHistoryController::updateEnables()
{
    if (!mControl || mControl->segmentCount() < 2)
        return;
    if (QToolButton* back = mControl->buttonForSegment(0))
        back->setEnabled(backwardEnabled());
    if (QToolButton* forward = mControl->buttonForSegment(1))
        forward->setEnabled(forwardEnabled());
}

void MacroHistoryController::validateEntries()
{
    mPast.removeIf([](const QString& uid) { return !NamesMacro(uid); });
    mFuture.removeIf([](const QString& uid) { return !NamesMacro(uid); });
    if (mCurrent && !NamesMacro(*mCurrent))
        mCurrent.reset();
}

void MacroHistoryController::menuNeedsUpdate(QVMenu* menu)
{
    if (menu == mPastMenu.get() || menu == mFutureMenu.get())
        forwardBackwardMenuNeedsUpdate(menu);
}

void MacroHistoryController::forwardBackwardMenuNeedsUpdate(QVMenu* menu)
{
    const bool pastMenu = menu == mPastMenu.get();
    QVAssertMessage(pastMenu || menu == mFutureMenu.get(), "menu == i_pastMenu || menu == i_futureMenu");
    if (!pastMenu && menu != mFutureMenu.get())
        return;
    QStringList all = mPast;
    if (mCurrent)
        all.append(*mCurrent);
    for (auto it = mFuture.crbegin(); it != mFuture.crend(); ++it)
        all.append(*it);
    const qsizetype begin = pastMenu ? 0 : mPast.size() + (mCurrent ? 1 : 0);
    const qsizetype end = pastMenu ? mPast.size() : all.size();
    QList<QVMenuItem*> items;
    for (qsizetype i = begin; i < end; ++i)
    {
        const MMacro* macro = MMacroSerializedObject::FindMacroByUID(all[i]);
        if (!macro)
            continue;
        auto* item = new QVMenuItem(macro->GetName(), QByteArrayLiteral("doSelectEntry:"), QString(), menu);
        item->setRepresentedObject(QVariant::fromValue(MacroHistoryRepresentation{all, int64_t(i)}));
        item->setTarget(this);
        item->setEnabled(true);
        items.append(item);
    }
    // The back menu lists the most recent macro first.
    if (pastMenu)
        std::reverse(items.begin(), items.end());
    menu->clear();
    for (QVMenuItem* item : items)
        menu->addItem(item);
}

void MacroHistoryController::setMacroScrollPosition(float position, const QString& uid)
{
    QVAssertMessage(!uid.isEmpty(), "uid.length");
    if (!uid.isEmpty())
        mScrollPositions.insert(uid, double(position));
}

float MacroHistoryController::macroScrollPositionForMacro(const QString& uid) const
{
    return float(mScrollPositions.value(uid, 0.0).toDouble());
}

QVariantMap MacroHistoryController::settings() const
{
    QVariantMap positions;
    for (auto it = mScrollPositions.cbegin(); it != mScrollPositions.cend(); ++it)
        if (NamesMacro(it.key()))
            positions.insert(it.key(), it.value());
    return {{QStringLiteral("Past"), AsList(mPast)},
            {QStringLiteral("Future"), AsList(mFuture)},
            {QStringLiteral("Current"), mCurrent.value_or(QString())},
            {QStringLiteral("ScrollPositions"), positions}};
}

void MacroHistoryController::restoreFromSettings(const QVariant& value)
{
    const QVariantMap settings = value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
    AppendStrings(mPast, settings.value(QStringLiteral("Past")));
    AppendStrings(mFuture, settings.value(QStringLiteral("Future")));
    if (const QVariant positions = settings.value(QStringLiteral("ScrollPositions"));
        positions.typeId() == QMetaType::QVariantMap)
    {
        const QVariantMap map = positions.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            if (it.value().canConvert<double>())
                mScrollPositions.insert(it.key(), it.value().toDouble());
    }
    const QVariant current = settings.value(QStringLiteral("Current"));
    if (current.typeId() == QMetaType::QString && !current.toString().isEmpty())
        mCurrent = current.toString();
    else
        mCurrent.reset();
    validateEntries();
    updateEnables();
}

void MacroHistoryController::load()
{
    AppendStrings(mPast, QVariant(QVPreferences::Get(QVPreferences::kMacroHistorySavedPastID)));
    AppendStrings(mFuture, QVariant(QVPreferences::Get(QVPreferences::kMacroHistorySavedFutureID)));
    const QVariantMap positions = QVPreferences::Get(QVPreferences::kMacroScrollPositionID);
    for (auto it = positions.cbegin(); it != positions.cend(); ++it)
        if (it.value().canConvert<double>())
            mScrollPositions.insert(it.key(), it.value().toDouble());
    const QString current = QVPreferences::Get(QVPreferences::kMacroHistorySavedCurrentID);
    if (!current.isEmpty())
        mCurrent = current;
    else
        mCurrent.reset();
    validateEntries();
    updateEnables();
}

void MacroHistoryController::dumpState(const std::optional<QString>& text) const
{
    if (text)
        QVLog("always", "%@", *text);
    QVLog("always", "i_past: %@", UIDsDisplay(mPast).join(QStringLiteral(", ")));
    QVLog("always", "i_current: %@", mCurrent.value_or(QStringLiteral("(null)")));
    QVLog("always", "i_future: %@", UIDsDisplay(mFuture).join(QStringLiteral(", ")));
}
