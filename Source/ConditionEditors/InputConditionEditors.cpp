#include "ConditionEditors/InputConditionEditors.h"

#include "HIFramework/QVControlExtensions.h"
#include "HIFramework/QVLayoutLoader.h"
#include "TriggerEditors/LearnedDeviceName.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
template <class Pane> std::unique_ptr<Pane> LoadInputPane(const char* layout)
{
    auto pane = std::make_unique<Pane>();
    if (!ConditionEditorBase::LoadLayout(QString::fromLatin1(layout), pane.get()))
        return nullptr;
    return pane;
}

template <class Pane> void RegisterInputPane()
{
    QVLayoutLoader::RegisterOwnerClass(Pane::staticMetaObject, [] { return new Pane; });
}

// The selected item's index when it is one of the `count` kinds.
template <class Kind> std::optional<Kind> IndexIn(const QVPopUpButton* popup, int count)
{
    const int index = popup ? popup->indexOfSelectedItem() : -1;
    if (index < 0 || index >= count)
        return std::nullopt;
    return Kind(index);
}
} // namespace

// Path.

std::unique_ptr<CPathConditionEditor> CPathConditionEditor::New()
{
    return LoadInputPane<CPathConditionEditor>("CPathCondition");
}

void CPathConditionEditor::InstallClasses()
{
    RegisterInputPane<CPathConditionEditor>();
}

QObject* CPathConditionEditor::setFieldsForPath()
{
    if (!CheckCondition())
        return nullptr;
    if (i_pathConditionType)
        i_pathConditionType->selectItemAtIndex(int(i_condition->mKind));
    if (i_pathTitleTextField)
        i_pathTitleTextField->setStringValue(i_condition->mPath);
    return i_pathTitleTextField;
}

void CPathConditionEditor::doPathChanged(QObject*)
{
    EditCondition(
        [this](CPathCondition& condition)
        {
            if (const auto kind = IndexIn<CPathCondition::Kind>(i_pathConditionType, 6))
                condition.mKind = *kind;
            if (i_pathTitleTextField)
                condition.mPath = i_pathTitleTextField->stringValue();
        });
}

// Disk.

std::unique_ptr<CDiskConditionEditor> CDiskConditionEditor::New()
{
    return LoadInputPane<CDiskConditionEditor>("CDiskCondition");
}

void CDiskConditionEditor::InstallClasses()
{
    RegisterInputPane<CDiskConditionEditor>();
}

QObject* CDiskConditionEditor::setFieldsForDisk()
{
    if (!CheckCondition())
        return nullptr;
    if (i_diskConditionType)
        i_diskConditionType->selectItemAtIndex(int(i_condition->mExistence));
    if (i_diskConditionSelectionType)
        i_diskConditionSelectionType->selectItemAtIndex(int(i_condition->mSelection));
    if (i_diskTitleTextField)
        i_diskTitleTextField->setStringValue(i_condition->mTitle);
    return i_diskTitleTextField;
}

void CDiskConditionEditor::doDiskChanged(QObject*)
{
    EditCondition(
        [this](CDiskCondition& condition)
        {
            if (const auto existence = IndexIn<CDiskCondition::Existence>(i_diskConditionType, 2))
                condition.mExistence = *existence;
            if (const auto selection = IndexIn<CDiskCondition::Selection>(i_diskConditionSelectionType, 3))
                condition.mSelection = *selection;
            if (i_diskTitleTextField)
                condition.mTitle = i_diskTitleTextField->stringValue();
        });
}

// Typed string.

std::unique_ptr<CTypedStringConditionEditor> CTypedStringConditionEditor::New()
{
    return LoadInputPane<CTypedStringConditionEditor>("CTypedStringCondition");
}

void CTypedStringConditionEditor::InstallClasses()
{
    RegisterInputPane<CTypedStringConditionEditor>();
}

QObject* CTypedStringConditionEditor::setFieldsForTypedString()
{
    if (!CheckCondition())
        return nullptr;
    if (i_typedStringConditionType)
        i_typedStringConditionType->selectItemAtIndex(int(i_condition->mCase));
    return nullptr;
}

void CTypedStringConditionEditor::doTypedStringChanged(QObject*)
{
    EditCondition(
        [this](CTypedStringCondition& condition)
        {
            if (const auto behaviour = IndexIn<TrippedCaseBehaviour>(i_typedStringConditionType, 3))
                condition.mCase = *behaviour;
        });
}

// Mouse button.

std::unique_ptr<CMouseButtonConditionEditor> CMouseButtonConditionEditor::New()
{
    return LoadInputPane<CMouseButtonConditionEditor>("CMouseButtonCondition");
}

void CMouseButtonConditionEditor::InstallClasses()
{
    RegisterInputPane<CMouseButtonConditionEditor>();
}

QObject* CMouseButtonConditionEditor::setFieldsForMouseButton()
{
    if (!CheckCondition())
        return nullptr;
    if (i_mouseButtonType)
    {
        i_mouseButtonType->selectItemWithTag(qint64(i_condition->mButton) + 1);
        qvr::qvr_resizePopUpButtonHorizontallyToFit(i_mouseButtonType);
    }
    if (i_mouseButtonPressedType)
        i_mouseButtonPressedType->selectItemWithTag(i_condition->mPressed ? 1 : 0);
    return nullptr;
}

void CMouseButtonConditionEditor::doMouseButtonChanged(QObject*)
{
    EditCondition(
        [this](CMouseButtonCondition& condition)
        {
            // Tag = button + 1, so that no item stands for a button by tag 0.
            if (i_mouseButtonType && i_mouseButtonType->selectedTag() >= 1 &&
                i_mouseButtonType->selectedTag() <= 32)
                condition.mButton = uint32_t(i_mouseButtonType->selectedTag() - 1);
            if (i_mouseButtonPressedType && i_mouseButtonPressedType->selectedItem())
                condition.mPressed = i_mouseButtonPressedType->selectedTag() != 0;
            qvr::qvr_resizePopUpButtonHorizontallyToFit(i_mouseButtonType);
        });
}

// Key.

std::unique_ptr<CKeyConditionEditor> CKeyConditionEditor::New()
{
    return LoadInputPane<CKeyConditionEditor>("CKeyCondition");
}

void CKeyConditionEditor::InstallClasses()
{
    RegisterInputPane<CKeyConditionEditor>();
}

QObject* CKeyConditionEditor::setFieldsForKey()
{
    if (!CheckCondition())
        return i_keyView;
    if (i_keyConditionType)
        i_keyConditionType->selectItemAtIndex(int(i_condition->mKind));
    if (i_keyView)
    {
        // The key alone: whatever modifiers are held when it is recorded do not count.
        i_keyView->setIncludeModifiers(HotKeyViewModifiers::kExclude);
        i_keyView->setKeyCode(uint16_t(i_condition->mKeyCode));
    }
    return i_keyView;
}

void CKeyConditionEditor::doKeyChanged(QObject*)
{
    EditCondition(
        [this](CKeyCondition& condition)
        {
            if (const auto kind = IndexIn<CKeyCondition::Kind>(i_keyConditionType, 2))
                condition.mKind = *kind;
            if (i_keyView)
                condition.mKeyCode = uint32_t(i_keyView->keyCode()) & 0xFFFF;
        });
}

// USB device.

std::unique_ptr<CUSBDeviceConditionEditor> CUSBDeviceConditionEditor::New()
{
    return LoadInputPane<CUSBDeviceConditionEditor>("CUSBDeviceCondition");
}

void CUSBDeviceConditionEditor::InstallClasses()
{
    RegisterInputPane<CUSBDeviceConditionEditor>();
}

void CUSBDeviceConditionEditor::SetupWithController(QObject* row)
{
    ConditionEditorBase::SetupWithController(row);
    XNotificationCenter::RemoveEveryCocoaObserver(this);
    XNotificationCenter::AddCocoaObserver(
        this, [this](const XNotification& note) { notificationsUSBDeviceChange(note.userInfo); },
        QStringLiteral("QV_USBDeviceChange"));
}

QObject* CUSBDeviceConditionEditor::setFieldsForUSBDevice()
{
    if (!CheckCondition())
        return nullptr;
    if (i_USBDeviceConditionType)
        i_USBDeviceConditionType->selectItemAtIndex(int(i_condition->mKind));
    if (i_USBDeviceConditionSelectionType)
        i_USBDeviceConditionSelectionType->selectItemAtIndex(int(i_condition->mSelection));
    if (i_USBDeviceNameTextField)
        i_USBDeviceNameTextField->setStringValue(i_condition->mDeviceName);
    return i_USBDeviceNameTextField;
}

void CUSBDeviceConditionEditor::doUSBDeviceChanged(QObject*)
{
    EditCondition(
        [this](CUSBDeviceCondition& condition)
        {
            if (const auto kind = IndexIn<CUSBDeviceCondition::Kind>(i_USBDeviceConditionType, 2))
                condition.mKind = *kind;
            if (const auto selection =
                    IndexIn<CUSBDeviceCondition::Selection>(i_USBDeviceConditionSelectionType, 3))
                condition.mSelection = *selection;
            if (i_USBDeviceNameTextField)
                condition.mDeviceName = i_USBDeviceNameTextField->stringValue();
        });
}

void CUSBDeviceConditionEditor::notificationsUSBDeviceChange(const std::optional<QVariantMap>& userInfo)
{
    // Every check fails silently: a device event the user is not waiting for is no error.
    if (!userInfo ||
        !LearnedDeviceName::IsWaitingForName(i_view, i_condition != nullptr, i_USBDeviceNameTextField))
        return;
    const QVariant name = userInfo->value(QStringLiteral("Name"));
    if (name.typeId() != QMetaType::QString)
        return;
    // A device's name is outside input: bounded and without control characters.
    const QString learned = LearnedDeviceName::Clean(name.toString());
    if (learned.isEmpty())
        return;
    EditCondition(
        [&](CUSBDeviceCondition& condition)
        {
            condition.mDeviceName = learned;
            condition.mSelection = CUSBDeviceCondition::kIs;
            LearnedDeviceName::ShowSelected(i_USBDeviceNameTextField, learned);
            if (i_USBDeviceConditionSelectionType)
                i_USBDeviceConditionSelectionType->selectItemAtIndex(0);
        });
}
