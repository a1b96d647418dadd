// Custom HTML Prompt: opens a prompt window on an HTML text (written to a private temporary
// file) or on the user's HTML file, and unless it runs asynchronously waits until the page
// submits, cancels or the window is closed. The button goes to "HTML Result Button"; Cancel in
// the page does not cancel the macro, which reads the button and decides.
#pragma once

#include <memory>

#include <QString>

#include "Actions/Executor/HEngineWindows.h"
#include "Actions/Framework/ActionObjectContainer.h"
#include "Actions/Framework/HActionOf.h"
#include "XCAF/XPlistFields.h"

class ACustomPrompt : public HActionOf<ACustomPrompt, HActionType::CustomPrompt>
{
public:
    ACustomPrompt() { TakeFieldDefaults(); }

    float DoAction() override;
    bool IsActionCompleted() override;
    void ActionAborted() override;

    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    QStringList GetAddActionByNameExtraSearchString() const override;

    virtual bool UseHTMLText() const { return mUseText; }
    virtual void SetUseHTMLText(bool use) { mUseText = use; }
    virtual const QString& GetHTMLText() const { return mText; }
    // Turns use text on.
    virtual void SetHTMLText(const QString& text)
    {
        mText = text;
        mUseText = true;
    }
    virtual bool GetFloating() const { return mFloating; }
    virtual void SetFloating(bool floating) { mFloating = floating; }
    virtual void SetAsynchronously(bool asynchronously) { mAsynchronously = asynchronously; }
    virtual bool GetAsynchronously() const { return mAsynchronously; }
    virtual void SetResizable(bool resizable) { mResizable = resizable; }
    virtual bool GetResizable() const { return mResizable; }
    virtual void SetTransparent(bool transparent) { mTransparent = transparent; }
    virtual bool GetTransparent() const { return mTransparent; }
    virtual void SetHasTitle(bool hasTitle) { mHasTitle = hasTitle; }
    virtual bool GetHasTitle() const { return mHasTitle; }

    const QString& GetPath() const { return mPath; }
    void SetPath(const QString& path) { mPath = path; }

private:
    friend HActionOf;
    static const PlistFields<ACustomPrompt>& Fields();
    void LoadOtherKeys(const QVariantMap& dictionary);
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void CopyOtherMembers(const ACustomPrompt& from)
    {
        mText = from.mText;
        mPath = from.mPath;
    }
    void DropWindow();

    bool mUseText{};
    QString mText;
    QString mPath;
    bool mFloating{};
    bool mAsynchronously{};
    bool mResizable{};
    bool mHasTitle{};
    bool mTransparent{};
    ActionObjectContainer mWindow;
    HCustomPromptController* mPrompt = nullptr;
};
