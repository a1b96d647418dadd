// The responder chain, ours: a view, its superviews, its window (QVWindow), the window's
// controller (QVWindowController), the application (QVApplication) and its delegate. Events a
// responder does not use climb the chain; nil-targeted actions go to the first responder on it
// that implements them (QVApplication::sendAction). Plain Qt widgets and the delegate take part
// as QObjects: they answer actions, and events pass by them.
#pragma once

#include <QObject>

class QVKeyEvent;
class QVMouseEvent;

class QVResponder
{
public:
    explicit QVResponder(QObject* self) : mSelf(self) {}
    virtual ~QVResponder() = default;
    QVResponder(const QVResponder&) = delete;
    QVResponder& operator=(const QVResponder&) = delete;

    QObject* responderObject() const { return mSelf; }
    QObject* nextResponder() const;

    virtual bool acceptsFirstResponder() const { return false; }
    virtual bool becomeFirstResponder() { return true; }
    virtual bool resignFirstResponder() { return true; }

    // Each passes the event on to the next responder unless overridden.
    virtual void keyDown(const QVKeyEvent& event);
    virtual void keyUp(const QVKeyEvent& event);
    virtual void flagsChanged(const QVKeyEvent& event);
    virtual void mouseDown(const QVMouseEvent& event);
    virtual void mouseDragged(const QVMouseEvent& event);
    virtual void mouseUp(const QVMouseEvent& event);
    virtual void rightMouseDown(const QVMouseEvent& event);
    virtual void rightMouseDragged(const QVMouseEvent& event);
    virtual void rightMouseUp(const QVMouseEvent& event);

private:
    QObject* mSelf;
};

namespace QVResponderChain
{
// The responder after `responder` in the chain; null at its end.
QObject* Next(QObject* responder);
// `object` as a responder of ours, or null for a plain QObject.
QVResponder* AsResponder(QObject* object);
// The first responder of ours from `start` on (itself included).
QVResponder* FirstResponderFrom(QObject* start);
// Hands an event to the first responder of ours from `start` on, by its type.
void Dispatch(QObject* start, const QVKeyEvent& event);
void Dispatch(QObject* start, const QVMouseEvent& event);
} // namespace QVResponderChain
