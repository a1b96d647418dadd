// Other applications' interface elements (windows, menus, buttons, fields), read and driven the
// way the element wrappers expect: attributes and actions under their `AX…` names, values of a
// few fixed kinds, and the element wrappers' error numbers.
//
// `atspi` reads AT-SPI2 through libatspi. libatspi is not thread-safe, so one accessibility
// thread owns it; reads from any other thread are handed to it and waited for, bounded by about
// a second, and a read that does not come back in time reads as missing. Long walks (the button
// search) run on that thread itself through Async, where every read is a direct call.
// `simulated` serves trees that tests seed. `none` answers every read as missing (logged once).
//
// Attribute values: QString, bool, qint64 or double (numbers), AccessibleElement, QVariantList
// (of elements or strings), QPointF (a position), QSizeF (a size); an invalid QVariant is a
// missing attribute. Positions are global screen coordinates, origin at the top left.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <QMetaType>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace Platform
{

// An element of another application: its application's bus name and its object path. Two
// handles are the same element exactly when both are equal.
struct AccessibleElement
{
    QString bus;
    QString path;

    bool IsEmpty() const { return bus.isEmpty() && path.isEmpty(); }
    bool operator==(const AccessibleElement& other) const = default;
};

// A read that the application did not answer, asked twice: why. It stands in place of the value
// for the states callers must not guess (enabled, checked, marked): such a read is a failure, not
// "disabled" or "unchecked". Typed reads see it as no value.
struct AccessibleReadError
{
    QString message;
};

// The error numbers the element wrappers report.
enum AccessibilityError : int
{
    kAXErrorSuccess = 0,
    kAXErrorFailure = -25200,
    kAXErrorIllegalArgument = -25201,
    kAXErrorInvalidUIElement = -25202,
    kAXErrorCannotComplete = -25204,
    kAXErrorAttributeUnsupported = -25205,
    kAXErrorActionUnsupported = -25206,
    kAXErrorNotificationUnsupported = -25207,
    kAXErrorAPIDisabled = -25211,
    kAXErrorNoValue = -25212,
};

class Accessibility
{
public:
    virtual ~Accessibility() = default;
    virtual QString Name() const { return QStringLiteral("none"); }

    // Whether programs are asked to expose their elements (the accessibility bus's IsEnabled),
    // and asking them to. Main thread.
    virtual bool IsEnabled() { return false; }
    virtual bool SetEnabled(bool enabled);

    // The application element of a process; empty when it exposes none. Any thread.
    virtual AccessibleElement ApplicationElement(qint64 processIdentifier);
    // The process whose window has the keyboard focus; 0 when none can be told. Any thread.
    virtual qint64 FrontProcessIdentifier();
    // Any thread; see the header's paragraph for the kinds of value.
    virtual QVariant CopyAttributeValue(const AccessibleElement& element, const QString& attribute);
    // Part of an array attribute: at most `maximum` values from `index` on (the button search
    // reads only the first children of big containers). Invalid when the attribute is missing.
    virtual QVariant CopyAttributeValues(const AccessibleElement& element, const QString& attribute, qsizetype index,
                                         qsizetype maximum);
    // How many values an array attribute holds, without reading them; -1 when it is missing.
    virtual qsizetype AttributeValueCount(const AccessibleElement& element, const QString& attribute);
    virtual QStringList AttributeNames(const AccessibleElement& element);
    virtual int SetAttributeValue(const AccessibleElement& element, const QString& attribute,
                                  const QVariant& value);
    virtual int ProcessIdentifier(const AccessibleElement& element, qint64* processIdentifier);
    // The element's actions under their `AX…` names; nullopt when they cannot be read.
    virtual std::optional<QStringList> ActionNames(const AccessibleElement& element);
    virtual int PerformAction(const AccessibleElement& element, const QString& action);

    // Notifications of other applications, under their `AX…` names. An observer follows one
    // process: notifications are added on its elements (on the application element: from any of
    // its elements) and reach `callback` on the main thread with the element that sent each.
    // Nothing reaches it after DestroyObserver. Main thread.
    using ObserverCallback = std::function<void(const AccessibleElement& element, const QString& notification)>;
    // 0 when the process cannot be observed.
    virtual quint64 CreateObserver(qint64 processIdentifier, ObserverCallback callback);
    // 0 when added; kAXErrorNotificationUnsupported for a name this layer has no event for
    // (logged once per name: "<name> is not available on this system").
    virtual int AddNotification(quint64 observer, const AccessibleElement& element, const QString& notification);
    virtual int RemoveNotification(quint64 observer, const AccessibleElement& element, const QString& notification);
    virtual void DestroyObserver(quint64 observer);

    // Where the global origin (the zero screen's corner) lies in the layer's own screen
    // coordinates; positions are read relative to it. The desktop says so whenever it maps
    // coordinates. Any thread.
    virtual void SetScreenOrigin(const QPointF&) {}

    // Runs `job` on the accessibility thread, in order with other jobs.
    virtual void Async(std::function<void()> job);
    // Runs `job` on the accessibility thread as a read: a long job there (a button search) lets
    // it in between its steps. Waits up to `seconds` and says whether it finished; a job not
    // finished by then still runs, so it must hold what it uses. On that thread it runs at once.
    virtual bool RunAsRead(std::function<void()> job, double seconds);
    // On the accessibility thread, inside a long job: answers the reads other threads are
    // waiting for, so that a walk over a big window does not hold them up. Elsewhere nothing.
    virtual void YieldToReads() {}
    // Whether the caller is that thread.
    virtual bool IsAccessibilityThread() const { return false; }

    static Accessibility& Current();
    static std::shared_ptr<Accessibility> CurrentShared();
    // nullptr restores `none`.
    static void Install(std::shared_ptr<Accessibility> accessibility);
    // What the engine uses for the desktop named `desktopName`: `simulated` for the simulated
    // desktop, `atspi` for x11 when the session bus offers the accessibility bus, else `none`.
    // Logs its choice. Main thread.
    static std::shared_ptr<Accessibility> Choose(const QString& desktopName);
    // Installs what Choose picks for the installed desktop, starting its accessibility thread:
    // how every program that reads other applications starts its reader. Main thread.
    static void InstallForCurrentDesktop();

protected:
    // What `none` does for every read: logs once that other applications cannot be read.
    static void LogUnavailable();
    // Logs once per name that the notification has no counterpart here.
    static void LogNotificationUnavailable(const QString& notification);

    // The observers' callbacks, kept on the main thread by token. Deliver may be called from any
    // thread: it hops to the main thread and drops the notification when the observer has gone.
    static quint64 KeepObserverCallback(ObserverCallback callback);
    static void ForgetObserverCallback(quint64 observer);
    static void DeliverNotification(quint64 observer, const AccessibleElement& element, const QString& notification);
};

// A menu item's key binding as other applications give it ("<Control><Shift>s", "Ctrl+Shift+S";
// AT-SPI's "mnemonic;sequence;shortcut" form takes the shortcut) as the item's command
// character and AX modifier flags (0 Command alone, 1 Shift, 2 Option, 4 Control, 8 without
// Command). The desktop's Control key is Command and Super is Control. nullopt when it names no
// key.
std::optional<std::pair<QString, qint64>> ParseAccessibleKeyBinding(const QString& binding);

// The menu glyph number of a key that is no single character, named as toolkits name it in key
// bindings ("F5", "Return", "Left", "PgUp", "Esc"); nullopt for a name without a glyph.
std::optional<int> MenuGlyphForKeyName(const QString& name);

} // namespace Platform

Q_DECLARE_METATYPE(Platform::AccessibleElement)
Q_DECLARE_METATYPE(Platform::AccessibleReadError)
