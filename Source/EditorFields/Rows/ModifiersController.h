// Four or five modifier-key checkboxes of an editor pane. Each box's tag is the bit it stands
// for in the mask, so the mask's form is the host's, given by the tags in its layout. The
// user's clicks reach the delegate with the new mask; masks set by the host reach nobody. Main
// thread only.
#pragma once

#include <cstdint>

#include <QList>
#include <QObject>
#include <QPointer>

class ModifiersController;
class QVButton;
class QVView;

class ModifiersControllerProtocol
{
public:
    virtual ~ModifiersControllerProtocol() = default;
    virtual void modifiersControllerModifiersChanged(ModifiersController* controller, uint32_t modifiers) = 0;
};

class ModifiersController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVView* view READ view WRITE setView)
public:
    Q_INVOKABLE ModifiersController() = default;

    QVView* view() const { return mView; }
    void setView(QVView* view) { mView = view; }
    // Takes every button of the view as a modifier box, in the order of the view's subviews.
    Q_INVOKABLE void awakeFromNib();

    void setModifierBits(uint32_t bits);
    uint32_t modifierBits() const;
    Q_INVOKABLE void doModifiersChanged(QObject* sender);

    ModifiersControllerProtocol* delegate() const { return mDelegate; }
    void setDelegate(ModifiersControllerProtocol* delegate) { mDelegate = delegate; }
    QList<QVButton*> buttonViews() const;
    void setButtonViews(const QList<QVButton*>& buttons);

private:
    QPointer<QVView> mView;
    QList<QPointer<QVButton>> mButtons;
    ModifiersControllerProtocol* mDelegate = nullptr;
};
