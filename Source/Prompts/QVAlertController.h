// The engine's two-button alert panel, built from the layout "EngineAlert": a title, an
// explanation of any length (the window grows or shrinks to show all of it), button 1 at the
// right (Return) and button 2 left of it (Escape). It floats above other windows, takes the
// keyboard when shown, and stays when the engine is no longer the active program; it never
// counts as an engine window for giving the front back. Its position is kept in Alert_Location.
//
// The controller keeps itself alive in the set of live window controllers while its window
// shows and goes once it has closed; an action holds it through NewHandle(), which outlives it.
// Main thread only.
#pragma once

#include <functional>
#include <memory>

#include <QPointer>
#include <QString>
#include <QVariant>

#include "Actions/Executor/HEngineWindows.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVWrappingTextField.h"
#include "Prompts/PromptWindowController.h"

class QVAlertController : public PromptWindowController
{
    Q_OBJECT
    Q_PROPERTY(QVWrappingTextField* titleView READ titleView WRITE setTitleView)
    Q_PROPERTY(QVWrappingTextField* explanationView READ explanationView WRITE setExplanationView)
    Q_PROPERTY(QVButton* button1 READ button1 WRITE setButton1)
    Q_PROPERTY(QVButton* button2 READ button2 WRITE setButton2)
public:
    QVAlertController();
    ~QVAlertController() override;

    // A new alert from the layout, placed at its stored top-left corner and fully on a screen;
    // null (logged) where the layout cannot be built or there is no GUI application.
    static QVAlertController* newAlertController();
    // Keeps one alert built ahead, its window made but not shown, so that an alert a hot key
    // asks for need not wait for its layout and its window: the first `delay` seconds from now,
    // the next each time an alert has closed. The engine turns it on; off, the one kept goes.
    static void KeepOneBuiltAhead(bool keep, double delay = 0);

    // Null leaves the title; otherwise it is trimmed.
    void setTitle(const std::optional<QString>& title);
    QString title() const;
    // Trimmed; the window grows or shrinks so that the whole text shows.
    void setExplanation(const std::optional<QString>& explanation);
    QString explanation() const;
    void setButton1Text(const std::optional<QString>& text);
    QString button1Text() const;
    // Empty hides button 2; null changes nothing.
    void setButton2Text(const std::optional<QString>& text);
    QString button2Text() const;
    // 0 while open; 1 or 2 for the button that closed it.
    int resultButton() const { return mResultButton; }
    // Run after the window has closed for that button.
    void setButton1action(std::function<void()> action) { mButton1Action = std::move(action); }
    void setButton2action(std::function<void()> action) { mButton2Action = std::move(action); }
    // A Set Next Engine Window placement, applied when shown; invalid for none.
    void setNextEngineWindow(const QVariant& placement) { mNextEngineWindow = placement; }

    void Show();

    // What an action holds: it answers for the alert after the controller has gone.
    std::unique_ptr<HAlertWindowController> NewHandle();

    Q_INVOKABLE void awakeFromNib();
    Q_INVOKABLE void button1Pressed(QObject* sender);
    Q_INVOKABLE void button2Pressed(QObject* sender);

    QVWrappingTextField* titleView() const { return mTitleView; }
    void setTitleView(QVWrappingTextField* view) { mTitleView = view; }
    QVWrappingTextField* explanationView() const { return mExplanationView; }
    void setExplanationView(QVWrappingTextField* view) { mExplanationView = view; }
    QVButton* button1() const { return mButton1; }
    void setButton1(QVButton* button) { mButton1 = button; }
    QVButton* button2() const { return mButton2; }
    void setButton2(QVButton* button) { mButton2 = button; }

    // The three measures the buttons are laid out by, taken from the layout once per process.
    struct ButtonMetrics
    {
        double minimumWidth = 0;
        double rightDistance = 0;
        double gap = 0;
    };
    static ButtonMetrics MeasuredButtonMetrics();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Outcome;
    static QVAlertController* BuildFromLayout();
    static void BuildOneAhead(double delay);
    void resizeButtons();
    void PressButton(int button);
    void WindowWillClose() override;

    QPointer<QVWrappingTextField> mTitleView;
    QPointer<QVWrappingTextField> mExplanationView;
    QPointer<QVButton> mButton1;
    QPointer<QVButton> mButton2;
    QString mLayoutTitle;
    // No place was stored: the window is placed as a dialog once its texts give it its size.
    bool mPlaceAsDialog = false;
    int mResultButton = 0;
    std::function<void()> mButton1Action;
    std::function<void()> mButton2Action;
    QVariant mNextEngineWindow;
    std::shared_ptr<Outcome> mOutcome;
};
