// The snippets of the macro editor that run the edited macro from outside the editor: the user
// picks a form in a pop-up and reads (and copies) the snippet below it, filled with the macro's
// UID, its name and a sample parameter. Item 0 shows nothing. Main thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class HeightResizingTextField;
class QVPopUpButton;
class QVView;

class ScriptTriggerViewController : public QObject
{
    Q_OBJECT
public:
    static constexpr int kScriptCount = 10;

    // Takes the pop-up of forms, the snippet field and the area that holds it; selects item 0.
    ScriptTriggerViewController(QVPopUpButton* menu, HeightResizingTextField* script, QVView* textContainer);

    // Re-renders only when something shown changed.
    void setMacroName(const QString& name, const QString& uid, bool includeParameter);
    const QString& macroUID() const { return i_macroUID; }
    const QString& macroName() const { return i_macroName; }
    bool includeParameter() const { return i_includeParameter; }
    QVPopUpButton* menu() const { return i_menu; }
    // Renders the selected form into the field.
    void adjustText();
    Q_INVOKABLE void doScriptSelection(QObject* sender);
    // Slides the snippet area hidden at once.
    void hideScript();
    void awakeFromNib();

    // The template of form `index`, and the form rendered for these values.
    static QString ScriptTemplate(int index);
    static QString Render(int index, const QString& name, const QString& uid, bool includeParameter);
    // The titles of the pop-up's items, in the forms' order.
    static QStringList ItemTitles();
    // How many times a form was rendered into the field (each render is the user's to see).
    int renderCount() const { return mRenders; }

private:
    int SelectedItem() const;

    QPointer<QVPopUpButton> i_menu;
    QPointer<HeightResizingTextField> i_script;
    QPointer<QVView> i_textContainer;
    QString i_macroName;
    QString i_macroUID;
    bool i_includeParameter = false;
    int mRenders = 0;
};
