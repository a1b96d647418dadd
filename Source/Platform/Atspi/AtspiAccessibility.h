// Other applications' elements through AT-SPI2 (libatspi), on one accessibility thread that owns
// libatspi and runs its GLib main context. Reads from other threads are handed to that thread
// and waited for up to about a second; libatspi's own calls time out after a second too, so a
// hung application delays a read, never the engine.
//
// The thread connects to the accessibility bus in the background: a bus that is slow to answer,
// or never does, holds up nobody. Until it answers, reads answer as missing at once; once it
// has, they are served, and the log says so. A bus that never answers leaves every read
// missing, as without accessibility (libatspi connects once per process).
//
// AT-SPI has no window operations: a window element's position, size, main, minimised and full
// screen states cannot be written here (the element wrappers act on the window itself), and an
// element of an application that quit reads as missing. Objects are remembered by bus name and
// path for the handles given out; past a bound the memory is cleared, and older handles then
// read as missing, as for an application that quit.
#pragma once

#include <memory>

#include "Platform/Accessibility.h"

namespace Platform
{

class AtspiAccessibility final : public Accessibility
{
public:
    // Starts the thread, which connects to the accessibility bus; returns at once.
    static std::shared_ptr<AtspiAccessibility> Start();
    ~AtspiAccessibility() override;

    // Waits up to `seconds` for the bus to answer or be given up; whether it answered.
    bool WaitUntilConnected(double seconds);

    QString Name() const override { return QStringLiteral("atspi"); }
    // org.a11y.Status IsEnabled of /org/a11y/bus on the session bus; where started on the main
    // thread, as the bus last announced it, asked only until it has answered.
    bool IsEnabled() override;
    bool SetEnabled(bool enabled) override;

    AccessibleElement ApplicationElement(qint64 processIdentifier) override;
    qint64 FrontProcessIdentifier() override;
    QVariant CopyAttributeValue(const AccessibleElement& element, const QString& attribute) override;
    // AXChildren is read only as far as asked (each child is a call to the application).
    QVariant CopyAttributeValues(const AccessibleElement& element, const QString& attribute, qsizetype index,
                                 qsizetype maximum) override;
    // AXChildren is counted with one call to the application.
    qsizetype AttributeValueCount(const AccessibleElement& element, const QString& attribute) override;
    QStringList AttributeNames(const AccessibleElement& element) override;
    int SetAttributeValue(const AccessibleElement& element, const QString& attribute, const QVariant& value) override;
    int ProcessIdentifier(const AccessibleElement& element, qint64* processIdentifier) override;
    std::optional<QStringList> ActionNames(const AccessibleElement& element) override;
    int PerformAction(const AccessibleElement& element, const QString& action) override;
    // Over the registry's event listeners, one table from the notification names to AT-SPI
    // events; an observer hears the events of its application's bus connection.
    quint64 CreateObserver(qint64 processIdentifier, ObserverCallback callback) override;
    int AddNotification(quint64 observer, const AccessibleElement& element, const QString& notification) override;
    int RemoveNotification(quint64 observer, const AccessibleElement& element, const QString& notification) override;
    void DestroyObserver(quint64 observer) override;
    void SetScreenOrigin(const QPointF& origin) override;
    void YieldToReads() override;
    void Async(std::function<void()> job) override;
    bool RunAsRead(std::function<void()> job, double seconds) override;
    bool IsAccessibilityThread() const override;

    struct State;

private:
    class StatusWatch;

    AtspiAccessibility();
    std::shared_ptr<State> mState;
    std::unique_ptr<StatusWatch> mStatusWatch;
};

} // namespace Platform
