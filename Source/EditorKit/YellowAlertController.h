// One banner: its view from the layout "YellowAlertView", its code, help link and button block,
// and the editor window it is in (weakly). It keeps itself alive while shown; the process holds
// at most one (YellowAlert). Main thread only.
#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QPointer>
#include <QString>

#include "EditorKit/YellowAlertBackground.h"
#include "EditorKit/YellowAlertResizingTextField.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVWindow.h"

class YellowAlertController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(YellowAlertBackground* view READ view WRITE setView)
    Q_PROPERTY(YellowAlertResizingTextField* text READ text WRITE setText)
    Q_PROPERTY(QVButton* button READ button WRITE setButton)
    Q_PROPERTY(QVButton* helpButton READ helpButton WRITE setHelpButton)
public:
    YellowAlertController();
    ~YellowAlertController() override;

    // Builds the view; false (logged) when the layout cannot be built.
    bool Load();
    // Fills the banner: the message, the action button (or none, and a shorter banner), the help
    // button hidden without a help link.
    void SetUp(const QString& text, const QString& buttonTitle);
    // Into the content view of the frontmost editor window, inset 20 points left and right and
    // 10 at the top; with no editor window it stays out of sight until moved.
    void MoveToWindow();
    // Takes the view out of its window and forgets it; the banner is over.
    void Close();
    void Kill();

    const QString& code() const { return i_code; }
    void setCode(const QString& code) { i_code = code; }
    const QString& helpURL() const { return i_helpURL; }
    void setHelpURL(const QString& url) { i_helpURL = url; }
    const std::function<void()>& buttonTask() const { return i_buttonTask; }
    void setButtonTask(std::function<void()> task) { i_buttonTask = std::move(task); }
    QVWindow* currentWindow() const { return i_currentWindow; }

    YellowAlertBackground* view() const { return mView; }
    void setView(YellowAlertBackground* view) { mView = view; }
    YellowAlertResizingTextField* text() const { return i_text; }
    void setText(YellowAlertResizingTextField* text) { i_text = text; }
    QVButton* button() const { return i_button; }
    void setButton(QVButton* button) { i_button = button; }
    QVButton* helpButton() const { return i_helpButton; }
    void setHelpButton(QVButton* button) { i_helpButton = button; }

    Q_INVOKABLE void doButton(QObject* sender);
    Q_INVOKABLE void doClose(QObject* sender);
    Q_INVOKABLE void doHelp(QObject* sender);

    // Registers the layout's classes (once).
    static void InstallClasses();

    static constexpr double kInsetX = 20;
    static constexpr double kInsetY = 10;

private:
    // The banner takes its own room at the top of the content: the views beside it move down
    // (or, stretching with the window, give up height) by `by` points, and back by its negative.
    void PushContent(QVView* content, double by);

    QString i_code;
    QString i_helpURL;
    std::function<void()> i_buttonTask;
    QPointer<YellowAlertResizingTextField> i_text;
    QPointer<QVButton> i_button;
    QPointer<QVButton> i_helpButton;
    QPointer<QVWindow> i_currentWindow;
    QPointer<YellowAlertBackground> mView;
    QPointer<QVView> mPushedContent;
    double mPushed = 0;
};
