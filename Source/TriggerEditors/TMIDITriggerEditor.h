// The pane of a MIDI trigger: the source (any, the trigger's own, or, once the pop-up opens, every
// source), the channel, the kind of message and the kind's fields: a note with how it is played,
// a control change with its comparison and value, or a packet's length and byte ranges and the
// pattern over its text. The note and packet fields are two containers that swap in place, the
// pane growing by the packet layout's extra height.
//
// While "record" is on and the focus is in a number field, the next message heard from any
// source fills the fields: a note-on or control change in the note fields, any message in the
// packet fields. The pane listens through its own MIDI monitor, made on its first fill and
// killed when the row lets it go; messages reach it on the main thread, the last of each 10 ms
// applied while a controller sweeps, and packets over 65,000 bytes are ignored. Built from the
// layout "TMIDITrigger". Main thread only.
#pragma once

#include <memory>

#include <QPointer>

#include "EditorFields/Rows/NumberStepperController.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVStepper.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVView.h"
#include "Platform/Clock.h"
#include "Triggers/TMIDITrigger.h"
#include "TriggerEditors/TriggerEditorBase.h"
#include "Utility/Devices/MIDIMonitor.h"
#include "Utility/Devices/MIDINote.h"

class TMIDITriggerEditor : public TriggerEditorOf<TMIDITrigger>
{
    Q_OBJECT
    Q_PROPERTY(QVPopUpButton* MIDIKind MEMBER i_MIDIKind)
    Q_PROPERTY(QVPopUpButton* MIDIDevice MEMBER i_MIDIDevice)
    Q_PROPERTY(QVPopUpButton* MIDIChannel MEMBER i_MIDIChannel)
    Q_PROPERTY(QVPopUpButton* MIDIFireType MEMBER i_MIDIFireType)
    Q_PROPERTY(QVPopUpButton* MIDICCFireType MEMBER i_MIDICCFireType)
    Q_PROPERTY(QVTextField* MIDIPacketTextField MEMBER i_MIDIPacketTextField)
    Q_PROPERTY(QVButton* MIDIAllowRecording MEMBER i_MIDIAllowRecording)
    Q_PROPERTY(QVView* MIDINoteContainer MEMBER i_MIDINoteContainer)
    Q_PROPERTY(QVView* MIDIPacketContainer MEMBER i_MIDIPacketContainer)
    Q_PROPERTY(QVView* MIDIPacketLocation MEMBER i_MIDIPacketLocation)
    Q_PROPERTY(QVView* MIDIDeviceContainer MEMBER i_MIDIDeviceContainer)
    Q_PROPERTY(QVTextField* noteText MEMBER mNoteText)
    Q_PROPERTY(QVStepper* noteStepper MEMBER mNoteStepper)
    Q_PROPERTY(QVTextField* valueText MEMBER mValueText)
    Q_PROPERTY(QVStepper* valueStepper MEMBER mValueStepper)
    Q_PROPERTY(QVTextField* minLengthText MEMBER mMinLengthText)
    Q_PROPERTY(QVStepper* minLengthStepper MEMBER mMinLengthStepper)
    Q_PROPERTY(QVTextField* maxLengthText MEMBER mMaxLengthText)
    Q_PROPERTY(QVStepper* maxLengthStepper MEMBER mMaxLengthStepper)
    Q_PROPERTY(QVTextField* byte1LoText MEMBER mByte1LoText)
    Q_PROPERTY(QVStepper* byte1LoStepper MEMBER mByte1LoStepper)
    Q_PROPERTY(QVTextField* byte1HiText MEMBER mByte1HiText)
    Q_PROPERTY(QVStepper* byte1HiStepper MEMBER mByte1HiStepper)
    Q_PROPERTY(QVTextField* byte2LoText MEMBER mByte2LoText)
    Q_PROPERTY(QVStepper* byte2LoStepper MEMBER mByte2LoStepper)
    Q_PROPERTY(QVTextField* byte2HiText MEMBER mByte2HiText)
    Q_PROPERTY(QVStepper* byte2HiStepper MEMBER mByte2HiStepper)
public:
    // The number fields, in the order the pane writes them.
    enum Number
    {
        kNote,
        kValue,
        kMinLength,
        kMaxLength,
        kByte1Lo,
        kByte1Hi,
        kByte2Lo,
        kByte2Hi,
        kNumberCount,
    };
    // Messages closer together than this are coalesced while recording: the last one counts.
    static constexpr int kCoalesceMilliseconds = 10;
    // Longer packets are never learned.
    static constexpr qsizetype kLongestPacket = 65000;

    static std::unique_ptr<TMIDITriggerEditor> New();
    TMIDITriggerEditor() = default;
    ~TMIDITriggerEditor() override;

    void SetupWithController(TriggerEditorRow* row) override;
    void entryWasRemoved() override;

    QObject* setFieldsForMIDI();
    Q_INVOKABLE void doMIDIChanged(QObject* sender);
    void doMIDIChanged(bool makeFirst);
    void MIDIDeviceWillPopUp();
    void setupMIDIMenuForDevice(const QString& device, bool populateList);
    void updateMIDIVisibles(bool makeFirst);

    // What the monitor hands over, on the main thread.
    void performNoteWithDevice(const QString& device, uint32_t channel, uint32_t note, uint32_t velocity);
    void performControlChangeWithDevice(const QString& device, uint32_t channel, uint32_t controller, uint32_t value);
    void performPacketWithDevice(const QString& device, const QByteArray& packet);
    // One whole message as the monitor reported it (the note or control change, if any, and the
    // packet); coalesced while recording.
    void Hear(const MIDINote& message);

    NumberStepperController* numberController(Number number) const { return mNumbers[number].get(); }
    QVPopUpButton* MIDIKind() const { return i_MIDIKind; }
    QVPopUpButton* MIDIDevice() const { return i_MIDIDevice; }
    QVPopUpButton* MIDIChannel() const { return i_MIDIChannel; }
    QVPopUpButton* MIDIFireType() const { return i_MIDIFireType; }
    QVPopUpButton* MIDICCFireType() const { return i_MIDICCFireType; }
    QVTextField* MIDIPacketTextField() const { return i_MIDIPacketTextField; }
    QVButton* MIDIAllowRecording() const { return i_MIDIAllowRecording; }
    QVView* MIDINoteContainer() const { return i_MIDINoteContainer; }
    QVView* MIDIPacketContainer() const { return i_MIDIPacketContainer; }
    MIDIMonitor* monitor() const { return i_MIDIMonitor.get(); }
    // The process-wide extra height of the packet layout; 0 until a pane has laid itself out.
    static int PacketExtraHeight();

    static void InstallClasses();

protected:
    QObject* Fill() override { return setFieldsForMIDI(); }

private:
    void Apply(const MIDINote& message);
    bool Owns(Number number) const;
    // Moves every view of the pane to keep its distance from the top and grows the pane (and
    // the row around it) by `delta`, at once.
    void SlideHeight(int delta);
    // The end of a coalescing window: its last message, if any, goes in and opens the next.
    void WindowEnded();

    QPointer<QVPopUpButton> i_MIDIKind;
    QPointer<QVPopUpButton> i_MIDIDevice;
    QPointer<QVPopUpButton> i_MIDIChannel;
    QPointer<QVPopUpButton> i_MIDIFireType;
    QPointer<QVPopUpButton> i_MIDICCFireType;
    QPointer<QVTextField> i_MIDIPacketTextField;
    QPointer<QVButton> i_MIDIAllowRecording;
    QPointer<QVView> i_MIDINoteContainer;
    QPointer<QVView> i_MIDIPacketContainer;
    QPointer<QVView> i_MIDIPacketLocation;
    QPointer<QVView> i_MIDIDeviceContainer;
    QVTextField* mNoteText = nullptr;
    QVStepper* mNoteStepper = nullptr;
    QVTextField* mValueText = nullptr;
    QVStepper* mValueStepper = nullptr;
    QVTextField* mMinLengthText = nullptr;
    QVStepper* mMinLengthStepper = nullptr;
    QVTextField* mMaxLengthText = nullptr;
    QVStepper* mMaxLengthStepper = nullptr;
    QVTextField* mByte1LoText = nullptr;
    QVStepper* mByte1LoStepper = nullptr;
    QVTextField* mByte1HiText = nullptr;
    QVStepper* mByte1HiStepper = nullptr;
    QVTextField* mByte2LoText = nullptr;
    QVStepper* mByte2LoStepper = nullptr;
    QVTextField* mByte2HiText = nullptr;
    QVStepper* mByte2HiStepper = nullptr;
    std::unique_ptr<NumberStepperController> mNumbers[kNumberCount];
    std::unique_ptr<MIDIMonitor> i_MIDIMonitor;
    // The receiver the monitor holds; it reaches the pane only while the pane lives.
    std::shared_ptr<MIDIMonitorProtocol> mReceiver;
    // Coalescing: a message that arrived inside the window waits for its end.
    std::unique_ptr<Platform::ClockTimer> mCoalesce;
    bool mWindowOpen = false;
    std::optional<MIDINote> mPending;
};
