// The sub-editor of a screen area (a whole screen, a window or a rectangle, chosen by kind) that
// action and condition panes embed in a placeholder of their own. It edits its own copy of the
// area and hands the delegate the whole area after every edit; the kind menu offers what the
// screens there are make sensible, built once. In screens-only mode it offers the screen kinds
// alone. Main thread only.
#pragma once

#include <array>
#include <memory>

#include <QObject>
#include <QPointer>

#include "Actions/Sources/HScreenArea.h"
#include "EditorFields/Numbers/NumberExpressionStepperProtocol.h"
#include "EditorFields/QVPromptForRectGetButtonController.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVStepper.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVView.h"

class NumberExpressionStepperController;
class NumberExpressionStepperExpansionController1;
class NumberExpressionStepperExpansionController4;
class ScreenAreaController;

class ScreenAreaControllerProtocol
{
public:
    virtual ~ScreenAreaControllerProtocol() = default;
    virtual void screenAreaControllerSetScreenArea(ScreenAreaController* controller, const HScreenArea& area) = 0;
};

class ScreenAreaController : public QObject, public NumberExpressionStepperProtocol, public QVPromptForRectReceiver
{
    Q_OBJECT
    Q_PROPERTY(QVView* view MEMBER mView)
    Q_PROPERTY(QVPopUpButton* areaType MEMBER i_areaType)
    Q_PROPERTY(QVTextField* windowName MEMBER i_windowName)
    Q_PROPERTY(QVTextField* indexField MEMBER i_indexField)
    Q_PROPERTY(QVStepper* indexStepper MEMBER i_indexStepper)
    Q_PROPERTY(QVButton* getButton MEMBER i_getButton)
    Q_PROPERTY(QVView* areaFieldsContainer MEMBER i_areaFieldsContainer)
public:
    static void InstallClasses();
    // Fills `placeholder` with a new sub-editor of `area`; null when its layout cannot be built.
    static std::unique_ptr<ScreenAreaController> Setup(ScreenAreaControllerProtocol* delegate, QVView* placeholder,
                                                       const HScreenArea& area, bool onlyScreens = false);
    ScreenAreaController();
    ~ScreenAreaController() override;

    const HScreenArea& screenArea() const { return i_screenArea; }
    void setScreenArea(const HScreenArea& area);
    QObject* desiredFirstResponder() const;
    QVView* view() const { return mView; }
    QVPopUpButton* areaTypePopUp() const { return i_areaType; }
    QVView* areaFieldsContainer() const { return i_areaFieldsContainer; }
    QVTextField* windowNameField() const { return i_windowName; }
    NumberExpressionStepperController* indexNumber() const { return i_index.get(); }
    NumberExpressionStepperController* rectangleNumber(int which) const { return i_rect[which].get(); }

    Q_INVOKABLE void doSourceChanged(QObject* sender);
    Q_INVOKABLE void doWindowNameChanged(QObject* sender);
    Q_INVOKABLE void doGet(QObject* sender);
    void numberExpressionStepperValueChangedTo(NumberExpressionStepperController* controller,
                                               const QString& text) override;
    void promptForRectGetButtonControllerGotRect(QVPromptForRectGetButtonController* controller,
                                                 const QRectF& rect) override;

    // A picked rectangle as the four strings stored: a negative size counts from the other
    // corner, each rounded half away from zero.
    static std::array<QString, 4> PickedRectangleStrings(const QRectF& rect);

private:
    bool SetupWithDelegate(ScreenAreaControllerProtocol* delegate, const HScreenArea& area, bool onlyScreens);
    void fillMenu(const HScreenArea& area);
    void updateWindowVisibles(bool animate);
    void madeChange();

    QPointer<QVView> mView;
    QPointer<QVPopUpButton> i_areaType;
    QPointer<QVTextField> i_windowName;
    QPointer<QVTextField> i_indexField;
    QPointer<QVStepper> i_indexStepper;
    QPointer<QVButton> i_getButton;
    QPointer<QVView> i_areaFieldsContainer;
    ScreenAreaControllerProtocol* i_delegate = nullptr;
    bool i_onlyScreens = false;
    std::unique_ptr<NumberExpressionStepperController> i_index;
    std::unique_ptr<NumberExpressionStepperExpansionController1> i_indexExpansionController1;
    // Left, top, width, height.
    std::unique_ptr<NumberExpressionStepperController> i_rect[4];
    std::unique_ptr<NumberExpressionStepperExpansionController4> i_areaExpansion;
    HScreenArea i_screenArea;
    std::shared_ptr<QVPromptForRectGetButtonController> i_promptForRectGetButton;
};
