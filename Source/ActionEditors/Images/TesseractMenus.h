// The OCR language pop-ups of the OCR action and condition panes: closed, a pop-up shows only
// the current language; about to open, it lists the current (or default) file, then the
// Languages, Scripts and Custom groups. Choosing a file that is not there asks first (a sheet
// on the owner's window) and then has the engine download it. The system text recogniser is
// not offered here: this platform has none. Main thread.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QVPopUpButton;
class QVMenuItem;
class QVWindow;

// What owns a language pop-up (the OCR panes).
class TesseractLanguageSelection
{
public:
    virtual ~TesseractLanguageSelection() = default;
    virtual void selectAppleVisionLanguage(QObject* sender) = 0;
    // Writes `language` into the action or condition and redraws the closed pop-up.
    virtual void justSelectLanguage(const QString& language) = 0;
    virtual void revertLanguagePopup() = 0;
    virtual QVWindow* parentWindowForLanguageSheet() = 0;
};

// The target of one file item; the item owns it.
class TesseractLanguageSelectionMenuEntry : public QObject
{
    Q_OBJECT
public:
    // `owner` must be a QObject as well: the entry forgets it when it goes.
    static TesseractLanguageSelectionMenuEntry* tesseractLanguageSelectionMenuEntryWithTarget(
        TesseractLanguageSelection* owner, const QString& language, QObject* parent);

    QString language() const { return i_language; }
    Q_INVOKABLE void doTesseractLanguageSelection(QObject* sender);
    void justSelectLanguage();

private:
    TesseractLanguageSelectionMenuEntry(TesseractLanguageSelection* owner, const QString& language, QObject* parent);
    TesseractLanguageSelection* Owner() const;

    QPointer<QObject> i_targetObject;
    TesseractLanguageSelection* i_target = nullptr;
    QString i_language;
};

namespace TesseractData
{
void SetLanguagePopupMenuButton(QVPopUpButton* popup, TesseractLanguageSelection* owner, const QString& language);
void FillLanguageMenu(QVPopUpButton* popup, TesseractLanguageSelection* owner, const QString& language);
} // namespace TesseractData
