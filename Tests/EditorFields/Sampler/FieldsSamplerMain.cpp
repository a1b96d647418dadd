// qv-fields-sampler: one window holding one control of each kind of the editor's field
// controls, started as the editor is, for tests that drive it from outside as a user would. It
// prints every change a control reports, one line each on standard output:
//
//   change <control> <text>        (line breaks in the text written as \n; for the recording
//                                  fields, the text they show)
//   completions <control> <a>|<b>  (the completion list opened with those entries)
//   menu <a>|<b>                   (the Insert Token menu's items shown after a modifier change)
//   buttons <pid> <a>|<b>          (the names of the controls "Find Buttons" found in the window
//                                  of each program given by --find-buttons-of=<pid>,<pid>…)
//
// Its condition display shows whether the variable Foo is 1 now, as the engine answers, each
// time "Update Conditions" is pressed.
//
// and "sampler ready" once its window is shown.
#include <cstdio>

#include <QApplication>
#include <QHash>
#include <QPlainTextEdit>
#include <QWidget>

#include "App/QVEditorHooks.h"
#include "Conditions/CBaseCondition.h"
#include "Conditions/CConditionList.h"
#include "EditorFields/Displays/ConditionDisplay.h"
#include "EditorFields/ActionOnChangeTextField.h"
#include "EditorFields/ActionOnChangeTextView.h"
#include "EditorFields/CompletionPopup.h"
#include "EditorFields/InsertTokenPopupMenuController.h"
#include "EditorFields/Recording/GestureView.h"
#include "EditorFields/Recording/HotKeyView.h"
#include "HIFramework/QVApplication.h"
#include "HIFramework/QVControl.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowController.h"
#include "MFramework/FindButton.h"
#include "Platform/Accessibility.h"
#include "Platform/Desktop.h"
#include "Platform/EngineEnvironment.h"
#include "Platform/Platform.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/QVRRunningApplication.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
void Report(const QString& control, const QString& text)
{
    QString shown = text;
    shown.replace(u'\\', QStringLiteral("\\\\")).replace(u'\n', QStringLiteral("\\n"));
    std::printf("change %s %s\n", control.toUtf8().constData(), shown.toUtf8().constData());
    std::fflush(stdout);
}

class Reporter final : public QObject,
                       public ConditionDisplayProtocol,
                       public ActionOnChangeTextViewDelegate,
                       public GestureViewDelegate,
                       public InsertTokenPopupMenuProtocol
{
    Q_OBJECT
public:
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
    Platform::Accessibility::Install(Platform::Accessibility::Choose(Platform::XDesktop::Current().Name()));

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
    std::fprintf(stderr, "sampler: built\n");
    auto* window = qobject_cast<QVWindow*>(built->objectsById.value(QStringLiteral("window")));
    if (!window)
        return 2;
    window->makeKeyAndOrderFront(nullptr);
    std::fprintf(stderr, "sampler: shown\n");
    std::printf("sampler ready\n");
    std::fflush(stdout);
    return QApplication::exec();
}

#include "FieldsSamplerMain.moc"
