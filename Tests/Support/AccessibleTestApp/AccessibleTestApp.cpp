// A small Qt Widgets program whose controls tests read and press through the accessibility
// bus, as the engine reads another application's. It says on standard output what happens to
// it, one line each: "ready" once its window is shown, "menu <path>" for a chosen menu item,
// "click <name>" for a pressed button, "check <name> <0|1>" and "radio <name> <0|1>" for
// changed boxes, "text <value>" for an edited field.
//
// The GTK program beside it (gtk-accessible-test-app.py) has the menus "File" and "View" and the
// buttons below "Remember me" to "Pin" too, so one table of cases runs against both: "toggle Pin
// <0|1>" for the toggle button, "late item enabled" once "View > Late Item" is enabled (0.2 s after
// "View > Arm Late Item"; choosing it disables it again).
//
// Also "later enabled" when the button "Later" becomes enabled (2 s after "Format > Arm Later"),
// "dialog open" / "dialog closed" around the modal dialog of "Format > Settings…", "spin <value>"
// for the spin box "Count", "menu shown Actions" and "menu hidden Actions" when the menu of the button
// "Actions" opens and closes.
//
// Arguments: --buttons N adds N more buttons ("Button 1" ... "Button N") in rows of 20, for
// walks over a big window; --window-title T names the window (default "Accessible Test");
// --focus-field gives the text field the keyboard focus; --second-window T shows a second, empty
// window titled T first, so that the main window is the active one; --menu-items N adds a menu
// "Many" of N items ("Item 1" ... "Item N") in submenus of 20 ("Group 1" ...), for walks over a
// big menu bar. --paste-image PATH shows nothing: it pastes the clipboard's picture as Qt
// programs do, saves it to PATH as PNG, says "pasted <width>x<height>" (or "pasted nothing") and
// ends. --copy-image PATH shows nothing either: it puts the picture in PATH on the clipboard as
// Qt programs do, says "copied <width>x<height>" (or "copied nothing") and stays, serving it, until
// it is stopped. --log-keys says "key press|release <keysym in hex> <modifiers>" for each key a window of
// it gets, the modifiers held as "shift+control+alt+super" (those held, in that order) or "-".
#include <cstdio>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QWindow>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace
{
void Say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Keys as the window gets them from the server: once, at the window, before any widget.
class KeyLog final : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
            qobject_cast<QWindow*>(watched))
        {
            const auto* key = static_cast<QKeyEvent*>(event);
            // On X11 the toolkit's Meta is the Super key.
            static constexpr std::pair<Qt::KeyboardModifier, const char*> kHeld[] = {
                {Qt::ShiftModifier, "shift"}, {Qt::ControlModifier, "control"}, {Qt::AltModifier, "alt"},
                {Qt::MetaModifier, "super"}};
            QStringList names;
            for (const auto& [modifier, name] : kHeld)
                if (key->modifiers() & modifier)
                    names << QLatin1String(name);
            Say(QStringLiteral("key %1 0x%2 %3")
                    .arg(event->type() == QEvent::KeyPress ? QLatin1String("press") : QLatin1String("release"))
                    .arg(key->nativeVirtualKey(), 0, 16)
                    .arg(names.isEmpty() ? QStringLiteral("-") : names.join(u'+')));
        }
        return false;
    }
};

QAction* Item(QMenu* menu, const QString& title, const QString& path, const QKeySequence& shortcut = {})
{
    QAction* action = menu->addAction(title);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    QObject::connect(action, &QAction::triggered, [path] { Say(QStringLiteral("menu ") + path); });
    return action;
}

QPushButton* Button(QLayout* layout, const QString& text, const QString& name)
{
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    QObject::connect(button, &QPushButton::clicked, [name] { Say(QStringLiteral("click ") + name); });
    layout->addWidget(button);
    return button;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--paste-image")); at > 0 && at + 1 < arguments.size())
    {
        const QImage pasted = QApplication::clipboard()->image();
        const bool saved = !pasted.isNull() && pasted.save(arguments[at + 1], "PNG");
        Say(saved ? QStringLiteral("pasted %1x%2").arg(pasted.width()).arg(pasted.height())
                  : QStringLiteral("pasted nothing"));
        return saved ? 0 : 1;
    }
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--copy-image"));
        at > 0 && at + 1 < arguments.size())
    {
        const QImage picture(arguments[at + 1]);
        if (picture.isNull())
        {
            Say(QStringLiteral("copied nothing"));
            return 1;
        }
        QApplication::clipboard()->setImage(picture);
        Say(QStringLiteral("copied %1x%2").arg(picture.width()).arg(picture.height()));
        return application.exec();
    }
    int extraButtons = 0;
    int extraMenuItems = 0;
    QString title = QStringLiteral("Accessible Test");
    QString secondTitle;
    const bool focusField = arguments.contains(QStringLiteral("--focus-field"));
    KeyLog keyLog;
    if (arguments.contains(QStringLiteral("--log-keys")))
        application.installEventFilter(&keyLog);
    for (int i = 1; i + 1 < arguments.size(); ++i)
    {
        if (arguments[i] == QLatin1String("--second-window"))
            secondTitle = arguments[i + 1];
        else if (arguments[i] == QLatin1String("--buttons"))
            extraButtons = arguments[i + 1].toInt();
        else if (arguments[i] == QLatin1String("--window-title"))
            title = arguments[i + 1];
        else if (arguments[i] == QLatin1String("--menu-items"))
            extraMenuItems = arguments[i + 1].toInt();
    }

    QMainWindow window;
    window.setWindowTitle(title);

    QMenu* file = window.menuBar()->addMenu(QStringLiteral("File"));
    Item(file, QStringLiteral("New"), QStringLiteral("File > New"), QKeySequence(QStringLiteral("Ctrl+N")));
    Item(file, QStringLiteral("Open…"), QStringLiteral("File > Open…"), QKeySequence(QStringLiteral("Ctrl+O")));
    QMenu* recent = file->addMenu(QStringLiteral("Open Recent"));
    Item(recent, QStringLiteral("Alpha"), QStringLiteral("File > Open Recent > Alpha"));
    Item(recent, QStringLiteral("Beta"), QStringLiteral("File > Open Recent > Beta"));
    QMenu* deeper = recent->addMenu(QStringLiteral("Deeper"));
    Item(deeper, QStringLiteral("Gamma"), QStringLiteral("File > Open Recent > Deeper > Gamma"));
    Item(file, QStringLiteral("Revert"), QStringLiteral("File > Revert"))->setEnabled(false);
    file->addSeparator();
    Item(file, QStringLiteral("Close"), QStringLiteral("File > Close"), QKeySequence(QStringLiteral("Ctrl+Shift+W")));
    QMenu* format = window.menuBar()->addMenu(QStringLiteral("Format"));
    QAction* bold = Item(format, QStringLiteral("Bold"), QStringLiteral("Format > Bold"),
                         QKeySequence(QStringLiteral("Ctrl+B")));
    bold->setCheckable(true);
    QMenu* indent = format->addMenu(QStringLiteral("Indent"));
    Item(indent, QStringLiteral("More"), QStringLiteral("Format > Indent > More"));
    Item(indent, QStringLiteral("Less"), QStringLiteral("Format > Indent > Less"));
    Item(format, QStringLiteral("Transpose"), QStringLiteral("Format > Transpose"),
         QKeySequence(QStringLiteral("Ctrl+Alt+Shift+T")));
    Item(format, QStringLiteral("Refresh"), QStringLiteral("Format > Refresh"), QKeySequence(Qt::Key_F5));
    Item(format, QStringLiteral("Preview"), QStringLiteral("Format > Preview"));
    Item(format, QStringLiteral("Pre.*"), QStringLiteral("Format > Pre.*"));
    Item(format, QStringLiteral("Magnify"), QStringLiteral("Format > Magnify"));
    Item(format, QStringLiteral("Save As..."), QStringLiteral("Format > Save As..."));
    QAction* arm = Item(format, QStringLiteral("Arm Later"), QStringLiteral("Format > Arm Later"));
    QAction* settings = Item(format, QStringLiteral("Settings…"), QStringLiteral("Format > Settings…"));
    QMenu* view = window.menuBar()->addMenu(QStringLiteral("View"));
    Item(view, QStringLiteral("Zoom In"), QStringLiteral("View > Zoom In"));
    Item(view, QStringLiteral("Word Wrap"), QStringLiteral("View > Word Wrap"))->setCheckable(true);
    QAction* lateItem = Item(view, QStringLiteral("Late Item"), QStringLiteral("View > Late Item"));
    lateItem->setEnabled(false);
    QObject::connect(lateItem, &QAction::triggered, [lateItem] { lateItem->setEnabled(false); });
    QAction* armItem = Item(view, QStringLiteral("Arm Late Item"), QStringLiteral("View > Arm Late Item"));
    QObject::connect(armItem, &QAction::triggered,
                     [lateItem]
                     {
                         QTimer::singleShot(200, lateItem,
                                            [lateItem]
                                            {
                                                lateItem->setEnabled(true);
                                                Say(QStringLiteral("late item enabled"));
                                            });
                     });
    if (extraMenuItems > 0)
    {
        QMenu* many = window.menuBar()->addMenu(QStringLiteral("Many"));
        QMenu* group = nullptr;
        for (int i = 0; i < extraMenuItems; ++i)
        {
            if (i % 20 == 0)
                group = many->addMenu(QStringLiteral("Group %1").arg(i / 20 + 1));
            Item(group, QStringLiteral("Item %1").arg(i + 1), QStringLiteral("Many > Item %1").arg(i + 1));
        }
    }

    auto* central = new QWidget;
    auto* column = new QVBoxLayout(central);
    auto* boxes = new QHBoxLayout;
    auto* remember = new QCheckBox(QStringLiteral("Remember me"));
    QObject::connect(remember, &QCheckBox::toggled,
                     [](bool on) { Say(QStringLiteral("check Remember me %1").arg(on ? 1 : 0)); });
    boxes->addWidget(remember);
    for (const QString& size : {QStringLiteral("Small"), QStringLiteral("Large")})
    {
        auto* radio = new QRadioButton(size);
        radio->setChecked(size == QLatin1String("Small"));
        QObject::connect(radio, &QRadioButton::toggled,
                         [size](bool on) { Say(QStringLiteral("radio %1 %2").arg(size).arg(on ? 1 : 0)); });
        boxes->addWidget(radio);
    }
    auto* pin = new QPushButton(QStringLiteral("Pin"));
    pin->setCheckable(true);
    QObject::connect(pin, &QPushButton::toggled, [](bool on) { Say(QStringLiteral("toggle Pin %1").arg(on ? 1 : 0)); });
    boxes->addWidget(pin);
    column->addLayout(boxes);
    auto* field = new QLineEdit;
    field->setAccessibleName(QStringLiteral("Name"));
    QObject::connect(field, &QLineEdit::textChanged, [](const QString& text) { Say(QStringLiteral("text ") + text); });
    column->addWidget(field);

    auto* buttons = new QHBoxLayout;
    Button(buttons, QStringLiteral("OK"), QStringLiteral("OK 1"));
    Button(buttons, QStringLiteral("OK"), QStringLiteral("OK 2"));
    Button(buttons, QStringLiteral("Don't Save"), QStringLiteral("Don't Save"))->setEnabled(false);
    Button(buttons, QStringLiteral("Cancel"), QStringLiteral("Cancel"));
    // Named only by its description, as an icon button is.
    QPushButton* described = Button(buttons, QString(), QStringLiteral("Described"));
    described->setAccessibleDescription(QStringLiteral("Close panel"));
    column->addLayout(buttons);

    auto* more = new QHBoxLayout;
    QPushButton* later = Button(more, QStringLiteral("Later"), QStringLiteral("Later"));
    later->setEnabled(false);
    QObject::connect(arm, &QAction::triggered,
                     [later]
                     {
                         QTimer::singleShot(2000, later,
                                            [later]
                                            {
                                                later->setEnabled(true);
                                                Say(QStringLiteral("later enabled"));
                                            });
                     });
    // A modal dialog run from the menu command itself: the command returns only when it closes.
    QObject::connect(settings, &QAction::triggered,
                     [&window]
                     {
                         QDialog dialog(&window);
                         dialog.setWindowTitle(QStringLiteral("Settings"));
                         auto* box = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
                         QObject::connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
                         (new QVBoxLayout(&dialog))->addWidget(box);
                         QTimer::singleShot(0, [] { Say(QStringLiteral("dialog open")); });
                         dialog.exec();
                         Say(QStringLiteral("dialog closed"));
                     });
    QPushButton* actions = Button(more, QStringLiteral("Actions"), QStringLiteral("Actions"));
    auto* actionsMenu = new QMenu(actions);
    Item(actionsMenu, QStringLiteral("First Action"), QStringLiteral("Actions > First Action"));
    actions->setMenu(actionsMenu);
    QObject::connect(actionsMenu, &QMenu::aboutToShow, [] { Say(QStringLiteral("menu shown Actions")); });
    QObject::connect(actionsMenu, &QMenu::aboutToHide, [] { Say(QStringLiteral("menu hidden Actions")); });
    auto* count = new QSpinBox;
    count->setAccessibleName(QStringLiteral("Count"));
    count->setRange(0, 100);
    count->setValue(5);
    QObject::connect(count, &QSpinBox::valueChanged, [](int value) { Say(QStringLiteral("spin %1").arg(value)); });
    more->addWidget(count);
    column->addLayout(more);

    // Each row is a container of its own, so a walk bounded to 100 children per element still
    // reaches every button.
    QHBoxLayout* row = nullptr;
    for (int i = 0; i < extraButtons; ++i)
    {
        if (i % 20 == 0)
        {
            auto* container = new QWidget;
            row = new QHBoxLayout(container);
            column->addWidget(container);
        }
        row->addWidget(new QPushButton(QStringLiteral("Button %1").arg(i + 1)));
    }

    window.setCentralWidget(central);
    QWidget second;
    if (!secondTitle.isEmpty())
    {
        second.setWindowTitle(secondTitle);
        second.resize(200, 120);
        second.show();
    }
    window.show();
    if (focusField)
        field->setFocus();
    QTimer::singleShot(0, [] { Say(QStringLiteral("ready")); });
    return application.exec();
}
