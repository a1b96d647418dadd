// The filter pop-up of the Filter action: until it first opens it holds only the current
// filter's title; the first opening builds the whole menu once, in the filter menu's order.
#pragma once

#include <cstdint>

#include <QObject>
#include <QPointer>

#include "HIFramework/QVMenu.h"
#include "HIFramework/QVPopUpButton.h"

class FilterTextPopupMenuController;

class FilterTextPopupMenuProtocol
{
public:
    virtual ~FilterTextPopupMenuProtocol() = default;
    virtual void filterTextPopupMenuSelectAction(FilterTextPopupMenuController* controller, int32_t filter) = 0;
};

class FilterTextPopupMenuController : public QObject, public QVMenuDelegate
{
    Q_OBJECT
public:
    FilterTextPopupMenuController(QVPopUpButton* button, FilterTextPopupMenuProtocol* owner, QObject* parent = nullptr);
    ~FilterTextPopupMenuController() override;

    void setInitialAction(int32_t filter);
    int32_t action() const { return mAction; }
    QVPopUpButton* menuButton() const { return mButton; }

    void menuNeedsUpdate(QVMenu* menu) override;
    Q_INVOKABLE void doFilter(QObject* sender);

private:
    FilterTextPopupMenuProtocol* mOwner;
    QPointer<QVPopUpButton> mButton;
    int32_t mAction = 0;
};
