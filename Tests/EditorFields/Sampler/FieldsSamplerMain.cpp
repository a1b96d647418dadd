// qv-fields-sampler: one window holding one control of each kind of the editor's field
// controls, started as the editor is, for tests that drive it from outside as a user would. It
// prints every change a control reports, one line each on standard output:
//
//   change <control> <text>        (line breaks in the text written as \n; for the recording
//                                  fields, the text they show)
//   completions <control> <a>|<b>  (the completion list opened with those entries)
//   menu <a>|<b>                   (the Insert Token menu's items shown after a modifier change)
//   got <x>,<y>,<width>,<height>   (what a Get button captured)
//   picker ready                   (the rectangle picker holds the pointer)
//   menu <pop-up> <a>|<b>          (an application, sound or clipboard pop-up's items as it
//                                  opens; "-" a separator, "title>" a submenu)
//   application <path> <match>     (the application pop-up's owner calls: a choice, or
//   front application               the front application)
//   sound <value>                  (the sound pop-up's owner receives a sound, "" for none)
//   clipboard <uid>                (the clipboard pop-up's owner receives a clipboard)
//   sendto <path> <match>          (the Send To submenu of the gear menu chose an application,
//   sendto front                    or the front application; with --send-to-action=<file> the
//                                  owner, standing for the typing pane, saves its Insert Text
//                                  action there, as the editor saves it, after each choice)
//   front <name> / quit <name>     (the running applications the pop-up lists changed)
//   path fileField <text>          (the path the file button stored in its field)
//   icon iconWell <saved form>     (the icon the icon well handed on)
//   buttons <pid> <a>|<b>          (the names of the controls "Find Buttons" found in the window
//                                  of each program given by --find-buttons-of=<pid>,<pid>…)
//
// Its condition display shows whether the variable Foo is 1 now, as the engine answers, each
// time "Update Conditions" is pressed.
//
// Ctrl+C sends copy: to the focused control, as the editor's Edit menu does.
//
// and "sampler ready" once its window is shown. With --numbers it shows instead a window of number
// fields: one with its result strip, a rectangle of four with steppers, and the point and
// rectangle Get buttons that fill the rectangle's fields. With --macro-widgets=<macro file> it
// shows instead the macro selection pop-up over the macros of that file and a repeat interval,
// and prints "macro <uid>" for each choice the pop-up reports and "interval <seconds>" for each
// change of the interval.
#include <cstdio>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QShortcut>
#include <QPlainTextEdit>
#include <QWidget>

#include "Actions/Text/AInsertText.h"
#include "App/QVEditorHooks.h"
#include "Conditions/CBaseCondition.h"
#include "Conditions/CConditionList.h"
#include "EditorFields/Displays/ConditionDisplay.h"
#include "EditorFields/ActionOnChangeTextField.h"
#include "EditorFields/ActionOnChangeTextView.h"
#include "EditorFields/CompletionPopup.h"
#include "EditorFields/Numbers/NumberExpressionStepperController.h"
#include "EditorFields/Numbers/NumberExpressionStepperExpansionController1.h"
#include "EditorFields/Numbers/NumberExpressionStepperExpansionController4.h"
#include "EditorFields/QVPromptForRectGetButtonController.h"
#include "EditorFields/Files/FileReferenceButton.h"
#include "EditorFields/Files/FileReferenceButtonController.h"
#include "EditorFields/Icons/IconChooserImageView.h"
#include "EditorFields/InsertTokenPopupMenuController.h"
#include "EditorFields/Popups/ActionApplicationMenuController.h"
#include "EditorFields/Popups/ApplicationPopupMenuController.h"
#include "EditorFields/Popups/NamedClipboardPopupMenuController.h"
#include "EditorFields/Popups/SoundPopupMenuController.h"
#include "EditorFields/Recording/GestureView.h"
#include "EditorFields/Recording/HotKeyView.h"
#include "HIFramework/FlippedView.h"
#include "HIFramework/QVApplication.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVControl.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVSlider.h"
#include "HIFramework/QVStepper.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowController.h"
#include "MFramework/CSClipboardDomain.h"
#include "Macros/MMacroDomain.h"
#include "MacrosWindow/MacroSelectionController.h"
#include "EditorFields/Rows/RepeatingTimeController.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "XCAF/XPropertyList.h"
#include "MFramework/FindButton.h"
#include "Platform/Accessibility.h"
#include "Platform/Clock.h"
#include "Platform/Desktop.h"
#include "Platform/EngineEnvironment.h"
#include "Platform/Platform.h"
#include "Prompts/QVPromptForRectController.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/HandleAppChangedProtocol.h"
#include "XCAF/QVRRunningApplication.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XRunningApplicatioNotification.h"
#include "XCAF/XRunningApplicationsList.h"

namespace
{
void Report(const QString& control, const QString& text)
{
    QString shown = text;
    shown.replace(u'\\', QStringLiteral("\\\\")).replace(u'\n', QStringLiteral("\\n"));
    std::printf("change %s %s\n", control.toUtf8().constData(), shown.toUtf8().constData());
    std::fflush(stdout);
}

void ReportLine(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// A pop-up's items as it opens: "-" a separator, "title>" a submenu.
void ReportOpening(const QString& name, QVMenu* menu)
{
    QObject::connect(menu, &QMenu::aboutToShow,
                     [name, menu]
                     {
                         QStringList shown;
                         for (QAction* action : menu->actions())
                             if (action->isVisible())
                                 shown << (action->isSeparator()
                                               ? QStringLiteral("-")
                                               : action->text() + (action->menu() ? QStringLiteral(">") : QString()));
                         ReportLine(QStringLiteral("menu %1 %2").arg(name, shown.join(u'|')));
                     });
}

// What the application pop-up will list, as it changes, so that a test knows when it may look.
class RunningReporter final : public HandleAppChangedProtocol
{
public:
    void handleFrontAppChangedTo(const QVRRunningApplication& now, const QVRRunningApplication&) override
    {
        ReportLine(QStringLiteral("front ") + now.name());
    }
    void handleAppQuit(const QVRRunningApplication& application) override
    {
        ReportLine(QStringLiteral("quit ") + application.name());
    }
};

class Reporter final : public QObject,
                       public ConditionDisplayProtocol,
                       public ActionOnChangeTextViewDelegate,
                       public GestureViewDelegate,
                       public InsertTokenPopupMenuProtocol,
                       public ApplicationPopupMenuProtocol,
                       public SoundPopupMenuProtocol,
                       public NamedClipboardPopupMenuProtocol,
                       public FileReferenceButtonDelegate,
                       public IconChooserImageViewProtocol
{
    Q_OBJECT
public:
    // The pop-ups' owner: it stores each choice and shows it, as the panes do.
    void applicationPopupMenuSelectApplication(ApplicationPopupMenuController* popup,
                                               const XApplicationIdentifier& application) override
    {
        ReportLine(QStringLiteral("application %1 %2")
                       .arg(application.GetPath().value_or(QString()))
                       .arg(int(application.GetMatchType())));
        popup->setApplication(application);
    }
    std::optional<QString>
    applicationPopupMenuSelectFrontApplicationName(ApplicationPopupMenuController*) override
    {
        return QStringLiteral("Front Application");
    }
    void applicationPopupMenuSelectFrontApplicationEntry(ApplicationPopupMenuController* popup) override
    {
        ReportLine(QStringLiteral("front application"));
        popup->selectFrontApplicationEntry();
    }
    QString systemBeepNameForSoundPopupMenuController(SoundPopupMenuController*) override
    {
        return QStringLiteral("SystemBeep");
    }
    QString systemBeepDisplayNameForSoundPopupMenuController(SoundPopupMenuController*) override
    {
        return QStringLiteral("Alert Sound");
    }
    QString currentSoundForSoundPopupMenuController(SoundPopupMenuController*) override { return sound; }
    void soundPopupMenuControllerSetSound(SoundPopupMenuController*, const QString& chosen) override
    {
        sound = chosen;
        ReportLine(QStringLiteral("sound ") + chosen);
    }
    bool namedClipboardPopupMenuDisplay(NamedClipboardPopupMenuController*, int32_t display) override
    {
        return display == kDisplaySystemClipboard;
    }
    void namedClipboardPopupMenuSelectNamedClipboard(NamedClipboardPopupMenuController*,
                                                     const QString& uid) override
    {
        ReportLine(QStringLiteral("clipboard ") + uid);
    }
    QString sound;

    // The file button's owner: any file or folder, each stored path said.
    void fileReferenceButtonSetPath(FileReferenceButtonController*, const QString& path) override
    {
        std::printf("path fileField %s\n", path.toUtf8().constData());
        std::fflush(stdout);
    }
    bool fileReferenceButtonCanChooseDirectory(FileReferenceButtonController*) override { return true; }
    bool fileReferenceButtonShouldShowFilename(FileReferenceButtonController*, const QString&) override { return true; }
    // The icon well's owner: takes every icon it is handed, and says it.
    void iconChooserImageViewChooseXIcon(IconChooserImageView* well, const XIcon& icon) override
    {
        well->setIcon(icon, true);
        std::printf("icon iconWell %s\n", icon.GetSavedData().toString().toUtf8().constData());
        std::fflush(stdout);
    }
    void insertTokenPopupMenuDidInsertTokenInto(InsertTokenPopupMenuController*, QWidget* text) override
    {
        if (auto* control = qobject_cast<QVControl*>(text))
            Report(text->objectName(), control->stringValue());
    }
    ConditionDisplay conditionDisplay;
    CConditionList conditions;
    QList<qint64> findButtonsOf;
    // Each search's program, by its request's UUID.
    QHash<QString, qint64> searches;
    const CConditionList* conditionDisplayConditionList(ConditionDisplay*) override { return &conditions; }

    Q_INVOKABLE void changed(QObject* sender)
    {
        if (sender->objectName() == QLatin1String("updateConditions"))
        {
            conditionDisplay.actionListUpdaterUpdate();
            return;
        }
        if (sender->objectName() == QLatin1String("findButtons"))
        {
            for (const qint64 pid : findButtonsOf)
            {
                Platform::DesktopApplication application;
                application.processIdentifier = pid;
                const QString uuid = QVUUIDString();
                searches.insert(uuid, pid);
                FindButton::FindAll(QVRRunningApplication(application), uuid);
            }
            return;
        }
        if (auto* field = qobject_cast<KeySelectionView*>(sender))
            Report(sender->objectName(), field->accessibilityLabel());
        else if (auto* control = qobject_cast<QVControl*>(sender))
            Report(sender->objectName(), control->stringValue());
    }
    // The gesture field's owner: shows each gesture as it comes, and says it.
    void gestureViewGotGesture(GestureView* view, const std::optional<QString>& gesture, uint32_t, int32_t) override
    {
        view->setGesture(gesture.value_or(QString()), false);
        Report(view->objectName(), gesture.value_or(QString()));
    }
    void doTextChanged(ActionOnChangeTextView* view) override { Report(view->objectName(), view->actionStringValue()); }
};

// The owner of the gear menu's Send To submenu, as the typing pane of Insert Text is: it keeps the
// action's target, and saves the action after each choice for whoever runs it.
class SendToOwner final : public QObject, public ActionApplicationMenuProtocol
{
public:
    explicit SendToOwner(QString saveTo) : mSaveTo(std::move(saveTo))
    {
        mAction.SetAction(kInsertTextByTyping);
        mAction.SetPlainText(QStringLiteral("Sent by Quavrel"));
    }
    QPointer<QVWindow> window;

    XApplicationIdentifier actionApplicationMenuCurrentEntry(ActionApplicationMenuController*) override
    {
        const ApplicationTarget& target = mAction.GetTarget();
        return target.GetKind() == kApplicationTargetSpecific ? target.GetTargetApplication()
                                                              : XApplicationIdentifier();
    }
    void actionApplicationMenuSelectApplication(ActionApplicationMenuController*,
                                                const XApplicationIdentifier& application) override
    {
        ApplicationTarget target;
        target.SetKind(kApplicationTargetSpecific);
        target.SetTargetApplication(application);
        mAction.SetTarget(target);
        Save();
        ReportLine(QStringLiteral("sendto %1 %2")
                       .arg(application.GetPath().value_or(QString()))
                       .arg(int(application.GetMatchType())));
    }
    void actionApplicationMenuSelectFrontApplicationEntry(ActionApplicationMenuController*) override
    {
        mAction.SetTarget(ApplicationTarget());
        Save();
        ReportLine(QStringLiteral("sendto front"));
    }
    QVWindow* actionApplicationMenuParentWindow() override { return window; }
    bool listAllApplications() const override { return mListAll; }
    void setListAllApplications(bool all) override { mListAll = all; }

private:
    void Save()
    {
        if (mSaveTo.isEmpty())
            return;
        const QVResult<QByteArray> data = PlistToData(mAction.CopyToPropertyList(false));
        QFile file(mSaveTo);
        if (!data || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(*data) != data->size())
            std::fprintf(stderr, "sampler: could not save the action to %s\n", mSaveTo.toUtf8().constData());
    }

    QString mSaveTo;
    AInsertText mAction;
    bool mListAll = false;
};

// The number fields' window: the owner of each field and the receiver of the Get buttons, which
// puts what they capture into the rectangle's fields as a pane does.
class NumberSampler final : public QObject, public NumberExpressionStepperProtocol, public QVPromptForRectReceiver
{
    Q_OBJECT
public:
    NumberSampler()
    {
        window = std::make_unique<QVWindow>(QRectF(560, 100, 400, 260));
        window->setWindowTitle(QStringLiteral("Number Sampler"));
        auto* container = new FlippedView(QRectF(0, 0, 400, 260));
        window->contentView()->addSubview(container);

        // One field with its result strip below it.
        mSingle = AddNumber(container, QStringLiteral("numberField"), 10, 10);
        auto* strip = new QVView(QRectF(10, 36, 330, 20));
        auto* display = new QVTextField(QRectF(0, 0, 330, 20), strip);
        display->textEditor()->setAccessibleName(QStringLiteral("numberResult"));
        container->addSubview(strip);
        strip->setHidden(true);
        mSingle->setCalculationDisplay(strip, display);
        mSingleExpansion = std::make_unique<NumberExpressionStepperExpansionController1>(mSingle.get());
        mSingle->setExpansionController(mSingleExpansion.get());

        // A rectangle: two pairs on one row, the Get buttons on the row below.
        const char* names[4] = {"rectX", "rectY", "rectWidth", "rectHeight"};
        for (int i = 0; i < 4; ++i)
            mRect[i] = AddNumber(container, QString::fromLatin1(names[i]), 10 + (i / 2) * 190 + (i % 2) * 95, 70);
        mRectExpansion = std::make_unique<NumberExpressionStepperExpansionController4>(mRect[0].get(), mRect[1].get(),
                                                                                      mRect[2].get(), mRect[3].get());
        for (const auto& number : mRect)
            number->setExpansionController(mRectExpansion.get());
        mRectExpansion->setPrefixArrowStyles(ArrowString::kRightDownWidthHeight);
        mRectExpansion->finishSetup();
        mPointButton = AddButton(container, QStringLiteral("getPoint"), 10, "getPoint:");
        mRectButton = AddButton(container, QStringLiteral("getRect"), 90, "getRect:");
    }

    void numberExpressionStepperValueChangedTo(NumberExpressionStepperController* controller, const QString& text) override
    {
        Report(controller->text()->objectName(), text);
    }
    void promptForRectGetButtonControllerGotRect(QVPromptForRectGetButtonController*, const QRectF& rect) override
    {
        const double values[4] = {rect.x(), rect.y(), rect.width(), rect.height()};
        QStringList shown;
        for (int i = 0; i < 4; ++i)
        {
            mRect[i]->setNumberValue(QString::number(qint64(values[i])));
            shown << QString::number(qint64(values[i]));
        }
        std::printf("got %s\n", shown.join(u',').toUtf8().constData());
        std::fflush(stdout);
    }

    // The point after the countdown; the rectangle from the picker, said once it has the pointer
    // so that a drag from outside reaches it.
    Q_INVOKABLE void getPoint(QObject*)
    {
        mCapture = QVPromptForRectGetButtonController::newPromptForRectGetButtonController(mPointButton, false, true, this);
    }
    Q_INVOKABLE void getRect(QObject*)
    {
        mCapture = QVPromptForRectGetButtonController::newPromptForRectGetButtonController(mRectButton, true, false, this);
        mPickerWatch = Platform::Clock::Get().CreateMainTimer(
            [this]
            {
                QVPromptForRectController* picker = QVPromptForRectController::active();
                if (!picker || !picker->holdsPointer())
                    return;
                mPickerWatch->Disarm();
                std::printf("picker ready\n");
                std::fflush(stdout);
            });
        mPickerWatch->Arm(0.01, 0.01);
    }

    std::unique_ptr<QVWindow> window;

private:
    std::unique_ptr<NumberExpressionStepperController> AddNumber(QVView* container, const QString& name, double x, double y)
    {
        auto* prefix = new QVTextField(QRectF(x, y, 14, 24));
        auto* field = new ActionOnChangeTextField(QRectF(x + 16, y, 50, 24));
        auto* stepper = new QVSlider(QRectF(x + 68, y, 12, 24));
        stepper->setMinValue(0);
        stepper->setMaxValue(10000);
        for (QVView* view : {static_cast<QVView*>(prefix), static_cast<QVView*>(field), static_cast<QVView*>(stepper)})
            container->addSubview(view);
        field->setObjectName(name);
        field->textEditor()->setAccessibleName(name);
        return std::make_unique<NumberExpressionStepperController>(this, field, stepper, prefix);
    }
    QVButton* AddButton(QVView* container, const QString& name, double x, const char* action)
    {
        auto* button = new QVButton(QRectF(x, 110, 70, 24));
        button->setTitle(QStringLiteral("Get"));
        button->setAccessibleName(name);
        button->setTarget(this);
        button->setAction(action);
        container->addSubview(button);
        return button;
    }

    std::unique_ptr<NumberExpressionStepperController> mSingle;
    std::unique_ptr<NumberExpressionStepperExpansionController1> mSingleExpansion;
    std::unique_ptr<NumberExpressionStepperController> mRect[4];
    std::unique_ptr<NumberExpressionStepperExpansionController4> mRectExpansion;
    QVButton* mPointButton = nullptr;
    QVButton* mRectButton = nullptr;
    std::shared_ptr<QVPromptForRectGetButtonController> mCapture;
    std::unique_ptr<Platform::ClockTimer> mPickerWatch;
};

// The macro widgets' window: the macro selection pop-up over the macros of a file, and a repeat
// interval; it says what each reports.
class MacroWidgetsSampler final : public QObject, public MacroSelectionControllerProtocol
{
    Q_OBJECT
public:
    explicit MacroWidgetsSampler(const QString& macroFile)
    {
        TTriggerManagerDomain::CreateTriggerManagers();
        mDomain = std::make_unique<MMacroDomain>();
        const QVResult<QVariant> root = PlistReadFile(macroFile);
        if (root)
            mDomain->LoadFromPropertyList(*root, std::nullopt);
        else
            std::fprintf(stderr, "%s\n", root.error().toUtf8().constData());

        window = std::make_unique<QVWindow>(QRectF(560, 100, 400, 160));
        window->setWindowTitle(QStringLiteral("Macro Widgets Sampler"));
        auto* container = new FlippedView(QRectF(0, 0, 400, 160));
        window->contentView()->addSubview(container);
        auto* popUp = new MacroPopUpButton(QRectF(10, 10, 200, 24));
        // The inline pop-up draws itself, its bezel hidden: a screen reader finds it by this name.
        popUp->setAccessibleName(QStringLiteral("macroPopup"));
        container->addSubview(popUp);
        mSelection.setButton(popUp);
        mSelection.setDelegate(this);
        mSelection.setMacroSelectionContains(MacroSelectionContains::kMacrosAndMacroGroups);
        mSelection.setMacroUID(QString());
        ReportOpening(QStringLiteral("macroPopup"), popUp->menu());
        popUp->installEventFilter(this);
        mPopUp = popUp;

        auto* text = new QVTextField(QRectF(10, 60, 60, 24));
        text->textEditor()->setAccessibleName(QStringLiteral("intervalField"));
        auto* stepper = new QVStepper(QRectF(74, 56, 16, 32));
        stepper->setMinValue(1);
        stepper->setMaxValue(1000);
        auto* units = new QVPopUpButton(QRectF(96, 60, 110, 24));
        const char* titles[] = {"seconds", "minutes", "hours"};
        for (int tag = 1; tag <= 3; ++tag)
        {
            units->addItemWithTitle(QString::fromLatin1(titles[tag - 1]));
            units->menu()->items().last()->setTag(tag);
        }
        for (QVView* view : {static_cast<QVView*>(text), static_cast<QVView*>(stepper), static_cast<QVView*>(units)})
            container->addSubview(view);
        mInterval = std::make_unique<RepeatingTimeController>(units, text, stepper);
        mInterval->setRepeatTime(90);
        XNotificationCenter::AddApplicationInternalObserver(
            this,
            [this](const XNotification& notification)
            {
                if (notification.object.value<QObject*>() == mInterval.get())
                    ReportLine(QStringLiteral("interval ") + QString::number(mInterval->repeatTime()));
            },
            QString::fromLatin1(RepeatingTimeController::kChangedNotification));
    }
    ~MacroWidgetsSampler() override { XNotificationCenter::RemoveApplicationInternalObserver(this); }

    void macroSelectionControllerSetMacroUID(MacroSelectionController*, const QString& uid) override
    {
        ReportLine(QStringLiteral("macro ") + uid);
    }

    std::unique_ptr<QVWindow> window;

protected:
    // Says when the pop-up's drop highlight changes, once the drag event that changed it is done.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (watched == mPopUp && (type == QEvent::DragEnter || type == QEvent::DragMove ||
                                  type == QEvent::DragLeave || type == QEvent::Drop))
            QMetaObject::invokeMethod(
                this,
                [this]
                {
                    if (!mPopUp || mPopUp->dragHighlight() == mShownHighlight)
                        return;
                    mShownHighlight = mPopUp->dragHighlight();
                    ReportLine(QStringLiteral("highlight macroPopup %1").arg(int(mShownHighlight)));
                },
                Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<MacroPopUpButton> mPopUp;
    bool mShownHighlight = false;
    std::unique_ptr<MMacroDomain> mDomain;
    MacroSelectionController mSelection;
    std::unique_ptr<RepeatingTimeController> mInterval;
};
} // namespace

int main(int argc, char** argv)
{
    Platform::RecordMainThread();
    Platform::SetProcessRole(Platform::ProcessRole::Editor);
    Platform::PrepareProcessEnvironment();
    QStringList commandLine;
    for (int i = 0; i < argc; ++i)
        commandLine << QString::fromLocal8Bit(argv[i]);
    const auto app = QVApplication::CreateGuiApplication(argc, argv, QVApplication::PlatformForDesktop(commandLine));
    QCoreApplication::setApplicationName(QStringLiteral("Fields Sampler"));
    InstallEditorHooks();
    Platform::XDesktop::Install(Platform::XDesktop::Choose(QCoreApplication::arguments()));
    Platform::Accessibility::InstallForCurrentDesktop();

    // The tests that record gestures and device keys start the engine before the sampler.
    KeySelectionView::SetEngineIsRunningHook([] { return true; });
    std::fprintf(stderr, "sampler: started\n");
    const auto layout = QVLayoutLoader::Read(QStringLiteral("FieldsSampler"));
    if (!layout)
    {
        std::fprintf(stderr, "%s\n", layout.error().toUtf8().constData());
        return 2;
    }
    QVWindowController owner;
    const auto built = QVLayoutLoader::Instantiate(**layout, &owner);
    if (!built)
    {
        std::fprintf(stderr, "%s\n", built.error().toUtf8().constData());
        return 2;
    }
    Reporter reporter;
    for (const QString& argument : QCoreApplication::arguments())
        if (argument.startsWith(QLatin1String("--find-buttons-of=")))
            for (const QString& pid : argument.section(u'=', 1).split(u','))
                reporter.findButtonsOf << pid.toLongLong();
    reporter.conditions.AppendCondition(CBaseCondition::CreateFromPropertyList(
        QVariantMap{{QStringLiteral("ConditionType"), QStringLiteral("Variable")},
                    {QStringLiteral("Variable"), QStringLiteral("Foo")},
                    {QStringLiteral("VariableConditionType"), QStringLiteral("Is")},
                    {QStringLiteral("VariableValue"), QStringLiteral("1")}}));
    reporter.conditionDisplay.setDisplay(qobject_cast<QVTextField*>(built->objectsById.value(QStringLiteral("conditionDisplay"))));
    reporter.conditionDisplay.setDelegate(&reporter);
    XNotificationCenter::AddApplicationInternalObserver(
        &reporter,
        [&reporter](const XNotification& notification) {
            const QVariantMap info = notification.userInfo.value_or(QVariantMap());
            QStringList names;
            for (const FindButtonEntry& entry :
                 info.value(QVNotifications::kFindButtonResultsButtonsKey).value<std::vector<FindButtonEntry>>())
                names << entry.name.value_or(QString());
            const qint64 pid = reporter.searches.take(info.value(QVNotifications::kFindButtonResultsUUIDKey).toString());
            std::printf("buttons %lld %s\n", (long long)pid, names.join(u'|').toUtf8().constData());
            std::fflush(stdout);
        },
        QVNotifications::kFindButtonResultsNotification);
    for (auto it = built->objectsById.begin(); it != built->objectsById.end(); ++it)
    {
        QObject* object = it.value();
        object->setObjectName(it.key());
        if (auto* control = qobject_cast<QVControl*>(object))
        {
            control->setTarget(&reporter);
            control->setAction("changed:");
        }
        // A screen reader finds each control's editor by the control's name.
        if (auto* field = qobject_cast<QVTextField*>(object))
            field->textEditor()->setAccessibleName(it.key());
        CompletionPopup* popup = nullptr;
        if (auto* field = qobject_cast<ActionOnChangeTextField*>(object))
            popup = field->completionPopup();
        if (auto* view = qobject_cast<ActionOnChangeTextView*>(object))
            popup = view->completionPopup();
        if (popup)
            QObject::connect(popup, &CompletionPopup::opened, [name = it.key()](const QStringList& entries) {
                std::printf("completions %s %s\n", name.toUtf8().constData(), entries.join(u'|').toUtf8().constData());
                std::fflush(stdout);
            });
        if (auto* gesture = qobject_cast<GestureView*>(object))
            gesture->setDelegate(&reporter);
        if (auto* view = qobject_cast<ActionOnChangeTextView*>(object))
        {
            view->setDelegate(&reporter);
            view->textEdit()->setAccessibleName(it.key());
        }
    }
    if (auto* hotKey = qobject_cast<HotKeyView*>(built->objectsById.value(QStringLiteral("hotKeyField"))))
        hotKey->setOtherKeysPopUp(qobject_cast<QVPopUpButton*>(built->objectsById.value(QStringLiteral("hotKeyMenu"))));
    // The Insert Token pop-up beside the token field, as action panes place it.
    auto* tokenField = qobject_cast<QVTextField*>(built->objectsById.value(QStringLiteral("tokenField")));
    std::unique_ptr<InsertTokenPopupMenuController> insertToken;
    if (tokenField)
    {
        const QRectF frame = tokenField->frame();
        tokenField->setFrame(QRectF(frame.x(), frame.y(), frame.width() - 110, frame.height()));
        auto* button = new QVPopUpButton(QRectF(frame.right() - 100, frame.y(), 100, frame.height()));
        button->setItemTitles({QStringLiteral("Insert Token")});
        tokenField->superview()->addSubview(button);
        insertToken = std::make_unique<InsertTokenPopupMenuController>(button, tokenField, &reporter);
        QObject::connect(button->menu(), &QVMenu::alternatesUpdated, [menu = button->menu()] {
            QStringList shown;
            for (QAction* action : menu->actions())
                if (action->isVisible() && !action->isSeparator())
                    shown << action->text();
            std::printf("menu %s\n", shown.join(u'|').toUtf8().constData());
            std::fflush(stdout);
        });
    }
    // The application, sound and clipboard pop-ups, each saying what it shows as it opens.
    const auto reportOpening = ReportOpening;
    XRunningApplicationsList::Start();
    XRunningApplicatioNotification::AddFrontAppChangedWatcher(std::make_shared<RunningReporter>());
    CSClipboardDomain::Start();
    std::unique_ptr<ApplicationPopupMenuController> applications;
    if (auto* button =
            qobject_cast<QVPopUpButton*>(built->objectsById.value(QStringLiteral("applicationPopup"))))
    {
        applications = std::make_unique<ApplicationPopupMenuController>(button, &reporter);
        applications->selectFrontApplicationEntry();
        reportOpening(QStringLiteral("applicationPopup"), button->menu());
    }
    // The gear menu of a typing pane: its one Send To item, whose submenu is built as it opens.
    QString sendToSave;
    for (const QString& argument : commandLine)
        if (argument.startsWith(QLatin1String("--send-to-action=")))
            sendToSave = argument.section(u'=', 1);
    SendToOwner sendTo(sendToSave);
    sendTo.window = qobject_cast<QVWindow*>(built->objectsById.value(QStringLiteral("window")));
    if (auto* button = qobject_cast<QVPopUpButton*>(built->objectsById.value(QStringLiteral("gearMenu"))))
    {
        button->setPullsDown(true);
        QVMenu* menu = button->menu();
        for (QVMenuItem* item : ActionApplicationMenuController::sendToMenuItemsForController(&sendTo))
        {
            menu->addItem(item);
            if (item->submenu())
                reportOpening(QStringLiteral("sendTo"), item->submenu());
        }
        reportOpening(QStringLiteral("gearMenu"), menu);
    }
    std::unique_ptr<SoundPopupMenuController> sounds;
    if (auto* button = qobject_cast<QVPopUpButton*>(built->objectsById.value(QStringLiteral("soundPopup"))))
    {
        sounds = std::make_unique<SoundPopupMenuController>(button, &reporter);
        // The layout's fixed items, below the sounds.
        QVMenu* menu = button->menu();
        menu->clear();
        QVMenuItem* separator = QVMenuItem::separatorItem(menu);
        separator->setTag(98);
        menu->addItem(separator);
        QVMenuItem* none = menu->addItemWithTitle(QStringLiteral("No Sound"), "doNoneSound:");
        none->setTarget(sounds.get());
        none->setTag(1);
        QVMenuItem* other = menu->addItemWithTitle(QStringLiteral("Other…"), "doOtherSound:");
        other->setTarget(sounds.get());
        other->setTag(2);
        sounds->setInitialButtonDisplayByName(false);
        reportOpening(QStringLiteral("soundPopup"), menu);
    }
    std::unique_ptr<NamedClipboardPopupMenuController> clipboards;
    if (auto* button =
            qobject_cast<QVPopUpButton*>(built->objectsById.value(QStringLiteral("clipboardPopup"))))
    {
        clipboards = std::make_unique<NamedClipboardPopupMenuController>(button, &reporter);
        clipboards->setNamedClipboardUID(QStringLiteral("SystemClipboard"));
        reportOpening(QStringLiteral("clipboardPopup"), button->menu());
    }
    // The path field and its button, as a file action's pane ties them.
    std::unique_ptr<FileReferenceButtonController> fileButton;
    if (auto* field = qobject_cast<QVTextField*>(built->objectsById.value(QStringLiteral("fileField"))))
        if (auto* button = qobject_cast<FileReferenceButton*>(built->objectsById.value(QStringLiteral("fileButton"))))
        {
            fileButton = std::make_unique<FileReferenceButtonController>(&reporter, field, button);
            button->button()->setAccessibleName(QStringLiteral("fileButton"));
        }
    if (auto* well = qobject_cast<IconChooserImageView*>(built->objectsById.value(QStringLiteral("iconWell"))))
    {
        well->setIcon(XIcon::PlainTextIcon(), true);
        well->setAccessibleName(QStringLiteral("iconWell"));
    }
    std::fprintf(stderr, "sampler: built\n");
    auto* window = qobject_cast<QVWindow*>(built->objectsById.value(QStringLiteral("window")));
    if (!window)
        return 2;
    // The Edit menu's Copy: to whoever has the focus.
    QShortcut copy(QKeySequence::Copy, window);
    QObject::connect(&copy, &QShortcut::activated,
                     [window] { QVApplication::shared()->sendAction("copy:", nullptr, window); });
    // One window at a time, so that the window manager's focus is never in doubt.
    std::unique_ptr<NumberSampler> numbers;
    std::unique_ptr<MacroWidgetsSampler> macroWidgets;
    const QStringList macroFile = commandLine.filter(QStringLiteral("--macro-widgets="));
    if (commandLine.contains(QStringLiteral("--numbers")))
    {
        numbers = std::make_unique<NumberSampler>();
        numbers->window->makeKeyAndOrderFront(nullptr);
    }
    else if (!macroFile.isEmpty())
    {
        macroWidgets = std::make_unique<MacroWidgetsSampler>(macroFile.first().section(u'=', 1));
        macroWidgets->window->makeKeyAndOrderFront(nullptr);
    }
    else
        window->makeKeyAndOrderFront(nullptr);
    std::fprintf(stderr, "sampler: shown\n");
    std::printf("sampler ready\n");
    std::fflush(stdout);
    return QApplication::exec();
}

#include "FieldsSamplerMain.moc"
