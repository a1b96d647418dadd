#include "TriggerEditors/TMIDITriggerEditor.h"

#include <algorithm>

#include <QCollator>
#include <QLineEdit>

#include "HIFramework/QVControlExtensions.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVViewExtensions.h"
#include "HIFramework/RyViewAnimation.h"
#include "TriggerEditors/PaneWidgets.h"
#include "XCAF/XErrorHandler.h"

namespace
{
int gPacketExtraHeight = 0;

// The monitor's receiver: it splits nothing, it gathers the parts of each message (the note or
// control change comes before the packet of the same message) and hands the whole to the pane.
class Receiver : public MIDIMonitorProtocol
{
public:
    explicit Receiver(TMIDITriggerEditor* pane) : mPane(pane) {}
    void performNoteWithDevice(const QString&, uint32_t channel, uint32_t note, uint32_t velocity) override
    {
        mHeard = {};
        mHeard.isNote = true, mHeard.channel = channel, mHeard.note = note, mHeard.velocity = velocity;
    }
    void performControlChangeWithDevice(const QString&, uint32_t channel, uint32_t controller, uint32_t value) override
    {
        mHeard = {};
        mHeard.isCC = true, mHeard.channel = channel, mHeard.note = controller, mHeard.velocity = value;
    }
    void performPacketWithDevice(const QString& device, const QByteArray& packet) override
    {
        MIDINote heard = mHeard;
        mHeard = {};
        heard.device = device;
        heard.packet = packet;
        if (mPane)
            mPane->Hear(heard);
    }

private:
    QPointer<TMIDITriggerEditor> mPane;
    MIDINote mHeard;
};

void SelectTag(QVPopUpButton* popUp, qint64 tag)
{
    if (popUp)
        popUp->selectItemWithTag(tag);
}
} // namespace

std::unique_ptr<TMIDITriggerEditor> TMIDITriggerEditor::New()
{
    auto pane = std::make_unique<TMIDITriggerEditor>();
    if (!LoadLayout(QStringLiteral("TMIDITrigger"), pane.get()))
        return nullptr;
    TMIDITriggerEditor* p = pane.get();
    QVTextField* const texts[kNumberCount] = {p->mNoteText,      p->mValueText,   p->mMinLengthText, p->mMaxLengthText,
                                               p->mByte1LoText,   p->mByte1HiText, p->mByte2LoText,   p->mByte2HiText};
    QVStepper* const steppers[kNumberCount] = {p->mNoteStepper,    p->mValueStepper,   p->mMinLengthStepper,
                                                p->mMaxLengthStepper, p->mByte1LoStepper, p->mByte1HiStepper,
                                                p->mByte2LoStepper,   p->mByte2HiStepper};
    for (int i = 0; i < kNumberCount; ++i)
        p->mNumbers[i] = std::make_unique<NumberStepperController>(texts[i], steppers[i]);
    p->mCoalesce = Platform::Clock::Get().CreateMainTimer([p] { p->WindowEnded(); });
    return pane;
}

TMIDITriggerEditor::~TMIDITriggerEditor()
{
    if (i_MIDIMonitor)
        i_MIDIMonitor->Kill();
}

void TMIDITriggerEditor::InstallClasses()
{
    QVLayoutLoader::RegisterOwnerClass(TMIDITriggerEditor::staticMetaObject, [] { return new TMIDITriggerEditor; });
}

void TMIDITriggerEditor::WindowEnded()
{
    mWindowOpen = false;
    if (std::optional<MIDINote> pending = std::exchange(mPending, std::nullopt))
    {
        mWindowOpen = true;
        mCoalesce->Arm(kCoalesceMilliseconds / 1000.0, -1);
        Apply(*pending);
    }
}

int TMIDITriggerEditor::PacketExtraHeight()
{
    return gPacketExtraHeight;
}

void TMIDITriggerEditor::SetupWithController(TriggerEditorRow* row)
{
    i_controller = row;
    for (const auto& number : mNumbers)
        if (number)
            PaneWidgets::HearChanges(this, number.get(), NumberStepperController::kChangedNotification,
                                     [this] { doMIDIChanged(true); });
    if (i_MIDIDevice)
        connect(i_MIDIDevice, &QVPopUpButton::willPopUp, this, &TMIDITriggerEditor::MIDIDeviceWillPopUp,
                Qt::UniqueConnection);
}

void TMIDITriggerEditor::entryWasRemoved()
{
    TriggerEditorBase::entryWasRemoved();
    if (i_MIDIDevice)
        disconnect(i_MIDIDevice, &QVPopUpButton::willPopUp, this, &TMIDITriggerEditor::MIDIDeviceWillPopUp);
    if (i_MIDIMonitor)
        i_MIDIMonitor->Kill();
    i_MIDIMonitor.reset();
    mReceiver.reset();
    if (mCoalesce)
        mCoalesce->Disarm();
    mWindowOpen = false;
    mPending.reset();
}

void TMIDITriggerEditor::setupMIDIMenuForDevice(const QString& device, bool populateList)
{
    if (!i_MIDIDevice)
        return;
    QStringList names = populateList ? MIDIMonitor::allSources() : QStringList();
    if (!names.contains(device))
        names << device;
    names.removeAll(TMIDITrigger::kAnyMIDIDevice);
    names.removeDuplicates();
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });

    QVMenu* menu = i_MIDIDevice->menu();
    for (QVMenuItem* item : menu->items())
        if (item->tag() == 0)
            menu->removeItem(item);
    if (QVMenuItem* any = menu->itemWithTag(1))
        any->setRepresentedObject(TMIDITrigger::kAnyMIDIDevice);
    if (!names.isEmpty())
    {
        menu->addItem(QVMenuItem::separatorItem(menu));
        for (const QString& name : names)
        {
            auto* item = new QVMenuItem(QVMenuItem::LiteralTitle(name), QByteArray(), QString(), menu);
            item->setRepresentedObject(name);
            menu->addItem(item);
        }
    }
    const QList<QAction*> actions = menu->actions();
    for (int i = 0; i < actions.size(); ++i)
        if (auto* item = qobject_cast<QVMenuItem*>(actions[i]); item && item->representedObject().toString() == device)
        {
            i_MIDIDevice->selectItemAtIndex(i);
            break;
        }
}

void TMIDITriggerEditor::MIDIDeviceWillPopUp()
{
    if (!i_trigger)
    {
        QVAssertFailed("thisTrigger");
        return;
    }
    setupMIDIMenuForDevice(i_trigger->GetDevice(), true);
}

QObject* TMIDITriggerEditor::setFieldsForMIDI()
{
    if (!i_trigger)
    {
        QVAssertFailed("thisTrigger");
        return nullptr;
    }
    const TMIDITrigger& trigger = *i_trigger;
    setupMIDIMenuForDevice(trigger.GetDevice(), false);
    if (i_MIDIAllowRecording)
        i_MIDIAllowRecording->setState(trigger.GetAllowRecording() ? 1 : 0);
    SelectTag(i_MIDIKind, qint64(trigger.GetKind()));
    SelectTag(i_MIDIFireType, qint64(trigger.GetFireType()));
    SelectTag(i_MIDIChannel, qint64(trigger.GetChannel()));
    const uint32_t values[kNumberCount] = {trigger.GetNote(),      trigger.GetCCValue(), trigger.GetMinLength(),
                                           trigger.GetMaxLength(), trigger.GetByte1Lo(), trigger.GetByte1Hi(),
                                           trigger.GetByte2Lo(),   trigger.GetByte2Hi()};
    for (int i = 0; i < kNumberCount; ++i)
        if (mNumbers[i])
            mNumbers[i]->setNumberValue(values[i]);
    SelectTag(i_MIDICCFireType, qint64(trigger.GetCCFireType()));
    if (i_MIDIPacketTextField)
        i_MIDIPacketTextField->setStringValue(trigger.GetPacketMatch());
    updateMIDIVisibles(true);
    if (!i_MIDIMonitor)
    {
        mReceiver = std::make_shared<Receiver>(this);
        i_MIDIMonitor = std::make_unique<MIDIMonitor>(mReceiver);
    }
    return mNumbers[kNote] ? mNumbers[kNote]->desiredFirstResponder() : nullptr;
}

void TMIDITriggerEditor::doMIDIChanged(QObject*)
{
    doMIDIChanged(true);
}

void TMIDITriggerEditor::doMIDIChanged(bool makeFirst)
{
    EditTrigger(
        [&](TMIDITrigger& trigger)
        {
            if (i_MIDIKind && i_MIDIKind->selectedTag() >= 0 && i_MIDIKind->selectedTag() <= 2)
                trigger.SetKind(MIDITriggerKindType(i_MIDIKind->selectedTag()));
            if (i_MIDIFireType && i_MIDIFireType->selectedTag() >= 0 && i_MIDIFireType->selectedTag() <= 2)
                trigger.SetFireType(MIDITriggerFireType(i_MIDIFireType->selectedTag()));
            if (i_MIDICCFireType && i_MIDICCFireType->selectedTag() >= 0 && i_MIDICCFireType->selectedTag() <= 13)
                trigger.SetCCFireType(MIDITriggerCCFireType(i_MIDICCFireType->selectedTag()));
            if (i_MIDIDevice && i_MIDIDevice->selectedItem())
            {
                const QVariant device = i_MIDIDevice->selectedItem()->representedObject();
                if (device.typeId() == QMetaType::QString)
                    trigger.SetDevice(device.toString());
            }
            if (i_MIDIChannel && i_MIDIChannel->selectedTag() >= 0 && i_MIDIChannel->selectedTag() <= 16)
                trigger.SetChannel(uint32_t(i_MIDIChannel->selectedTag()));
            const auto number = [&](Number n, uint32_t kept)
            { return mNumbers[n] ? uint32_t(std::max<int64_t>(0, mNumbers[n]->numberValue())) : kept; };
            trigger.SetNote(number(kNote, trigger.GetNote()));
            trigger.SetCCValue(number(kValue, trigger.GetCCValue()));
            trigger.SetLengthRange(number(kMinLength, trigger.GetMinLength()), number(kMaxLength, trigger.GetMaxLength()));
            trigger.SetByte1Range(number(kByte1Lo, trigger.GetByte1Lo()), number(kByte1Hi, trigger.GetByte1Hi()));
            trigger.SetByte2Range(number(kByte2Lo, trigger.GetByte2Lo()), number(kByte2Hi, trigger.GetByte2Hi()));
            if (i_MIDIPacketTextField)
                trigger.SetPacketMatch(i_MIDIPacketTextField->stringValue());
            updateMIDIVisibles(makeFirst);
        });
}

void TMIDITriggerEditor::SlideHeight(int delta)
{
    if (!i_view || delta == 0)
        return;
    RyViewAnimation::Animations animations;
    for (QVView* subview : i_view->subviews())
        RyViewAnimation::addAnimationsForSlidingFrameTo(subview->frame().translated(0, delta), subview, animations);
    RyViewAnimation::addAnimationsForSlidingHeightBy(delta, i_view, animations);
    RyViewAnimation::processQVAnimations(animations, false);
}

void TMIDITriggerEditor::updateMIDIVisibles(bool makeFirst)
{
    if (!i_trigger)
        return;
    const TMIDITrigger& trigger = *i_trigger;
    QObject* candidate = nullptr;

    // The kind's title decides its width; the note fields to its right follow it.
    if (i_MIDIKind)
    {
        const QRectF before = i_MIDIKind->frame();
        qvr::qvr_justResizePopUpButtonHorizontallyToFit(i_MIDIKind);
        const double delta = i_MIDIKind->frame().width() - before.width();
        if (delta != 0 && i_MIDINoteContainer)
        {
            const double right = before.x() + before.width() - i_MIDINoteContainer->frame().x();
            for (QVView* control : i_MIDINoteContainer->subviews())
                if (control->frame().x() >= right)
                    control->setFrame(control->frame().translated(delta, 0));
        }
    }
    if (i_MIDICCFireType)
        qvr::qvr_justResizePopUpButtonHorizontallyToFit(i_MIDICCFireType);

    if (i_MIDIFireType)
        i_MIDIFireType->setHidden(trigger.GetKind() != MIDITriggerKindType::kNote);
    if (i_MIDICCFireType)
        i_MIDICCFireType->setHidden(trigger.GetKind() != MIDITriggerKindType::kControlChange);
    if (NumberStepperController* value = mNumbers[kValue].get())
    {
        const bool wasHidden = value->isHidden();
        value->setHidden(!trigger.NeedsValue());
        if (wasHidden && !value->isHidden())
            candidate = value->desiredFirstResponder();
    }

    if (i_MIDINoteContainer && i_MIDIPacketContainer && i_MIDIPacketLocation)
    {
        // The layout shows both containers; the packet's goes where the placeholder is, hidden.
        if (!i_MIDINoteContainer->isHidden() && !i_MIDIPacketContainer->isHidden())
        {
            const QRectF packet = i_MIDIPacketContainer->frame();
            const QRectF location = i_MIDIPacketLocation->frame();
            i_MIDIPacketContainer->setHidden(true);
            i_MIDIPacketContainer->setFrame(
                QRectF(packet.x(), location.y() + location.height() - packet.height(), packet.width(), packet.height()));
            SlideHeight(-int(packet.height()));
            gPacketExtraHeight =
                int(packet.height() + location.height() - i_MIDINoteContainer->frame().height());
        }
        const int extra = int(i_MIDIPacketContainer->frame().height() + i_MIDIPacketLocation->frame().height() -
                              i_MIDINoteContainer->frame().height());
        if (trigger.GetKind() == MIDITriggerKindType::kPacket && i_MIDIPacketContainer->isHidden())
        {
            i_MIDINoteContainer->setHidden(true);
            i_MIDIPacketContainer->setHidden(false);
            SlideHeight(extra);
            candidate = mNumbers[kMinLength] ? mNumbers[kMinLength]->desiredFirstResponder() : nullptr;
        }
        else if (trigger.GetKind() != MIDITriggerKindType::kPacket && !i_MIDIPacketContainer->isHidden())
        {
            i_MIDIPacketContainer->setHidden(true);
            i_MIDINoteContainer->setHidden(false);
            SlideHeight(-extra);
            candidate = mNumbers[kNote] ? mNumbers[kNote]->desiredFirstResponder() : nullptr;
        }
    }
    if (makeFirst && candidate)
        if (auto* widget = qobject_cast<QWidget*>(candidate))
            qvr::qvr_makeFirstResponder(widget);
}

bool TMIDITriggerEditor::Owns(Number number) const
{
    return mNumbers[number] && qvr::isOrOwnsFirstResponder(mNumbers[number]->textField());
}

void TMIDITriggerEditor::Hear(const MIDINote& message)
{
    // Recording only; a sweep of a controller keeps the main loop free: the first message of a
    // burst goes in at once, then the last one of each window.
    if (!i_MIDIAllowRecording || i_MIDIAllowRecording->state() == 0 || message.packet.size() > kLongestPacket)
        return;
    if (mWindowOpen)
    {
        mPending = message;
        return;
    }
    mWindowOpen = true;
    if (mCoalesce)
        mCoalesce->Arm(kCoalesceMilliseconds / 1000.0, -1);
    Apply(message);
}

void TMIDITriggerEditor::Apply(const MIDINote& message)
{
    if (!i_trigger || !i_MIDIAllowRecording || i_MIDIAllowRecording->state() == 0)
        return;
    if (message.isNote)
        performNoteWithDevice(message.device, message.channel, message.note, message.velocity);
    if (message.isCC)
        performControlChangeWithDevice(message.device, message.channel, message.note, message.velocity);
    performPacketWithDevice(message.device, message.packet);
}

void TMIDITriggerEditor::performNoteWithDevice(const QString& device, uint32_t channel, uint32_t note, uint32_t velocity)
{
    if (!Owns(kNote) || velocity == 0)
        return;
    mNumbers[kNote]->setNumberValue(note);
    SelectTag(i_MIDIChannel, qint64(std::clamp<uint32_t>(channel, 1, 16)));
    setupMIDIMenuForDevice(device, false);
    SelectTag(i_MIDIKind, qint64(MIDITriggerKindType::kNote));
    doMIDIChanged(false);
}

void TMIDITriggerEditor::performControlChangeWithDevice(const QString& device, uint32_t channel, uint32_t controller,
                                                        uint32_t value)
{
    if (!Owns(kNote) && !Owns(kValue))
        return;
    mNumbers[kNote]->setNumberValue(controller);
    SelectTag(i_MIDIChannel, qint64(std::clamp<uint32_t>(channel, 1, 16)));
    setupMIDIMenuForDevice(device, false);
    SelectTag(i_MIDIKind, qint64(MIDITriggerKindType::kControlChange));
    if (mNumbers[kValue])
        mNumbers[kValue]->setNumberValue(value);
    if (i_MIDICCFireType)
    {
        using F = MIDITriggerCCFireType;
        const auto fireType = F(i_MIDICCFireType->selectedTag());
        bool equal = false;
        switch (fireType)
        {
        case F::kChanges:
        case F::kLessThan:
        case F::kGreaterThan:
        case F::kChanged:
        case F::kLessThanOnce:
        case F::kGreaterThanOnce:
        case F::kDecreases:
        case F::kIncreases:
            equal = true;
            break;
        case F::kGreaterThanOrEqual:
        case F::kGreaterThanOrEqualOnce:
            equal = value == 0;
            break;
        case F::kLessThanOrEqual:
        case F::kLessThanOrEqualOnce:
            equal = value == 127;
            break;
        case F::kEqual:
        case F::kEqualOnce:
            break;
        }
        if (equal)
            SelectTag(i_MIDICCFireType, qint64(F::kEqual));
    }
    doMIDIChanged(false);
}

void TMIDITriggerEditor::performPacketWithDevice(const QString& device, const QByteArray& packet)
{
    if (packet.isEmpty() || packet.size() > kLongestPacket)
        return;
    bool focused = i_MIDIPacketTextField && qvr::isOrOwnsFirstResponder(i_MIDIPacketTextField);
    for (const Number number : {kMinLength, kMaxLength, kByte1Lo, kByte1Hi, kByte2Lo, kByte2Hi})
        focused = focused || Owns(number);
    if (!focused)
        return;
    setupMIDIMenuForDevice(device, false);
    const auto set = [&](Number n, int64_t value)
    {
        if (mNumbers[n])
            mNumbers[n]->setNumberValue(value);
    };
    set(kMinLength, packet.size());
    set(kMaxLength, packet.size());
    const auto first = uint8_t(packet[0]);
    set(kByte1Lo, first);
    set(kByte1Hi, first);
    if (packet.size() > 1)
    {
        const auto second = uint8_t(packet[1]);
        set(kByte2Lo, second);
        set(kByte2Hi, second);
    }
    else
    {
        set(kByte2Lo, 0);
        set(kByte2Hi, 255);
    }
    if (i_MIDIPacketTextField)
    {
        i_MIDIPacketTextField->setStringValue(QStringLiteral("^%1$").arg(TMIDITrigger::PacketToString(packet)));
        if (QLineEdit* edit = i_MIDIPacketTextField->lineEdit())
            edit->selectAll();
    }
    doMIDIChanged(false);
}
