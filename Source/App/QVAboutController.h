// The About window: the editor's version, the time the user's macros have saved (kept current
// while the window is open), the web and support addresses and the legal notice. One window per
// process; closing it ends its controller. Main thread only.
#pragma once

#include <QPointer>
#include <QString>

#include "HIFramework/QVImageView.h"
#include "HIFramework/QVWindowController.h"
#include "HIFramework/QVWrappingTextField.h"

struct XNotification;

class QVAboutController : public QVWindowController
{
    Q_OBJECT
    Q_PROPERTY(QVImageView* aboutImage READ aboutImage WRITE setAboutImage)
    Q_PROPERTY(QVWrappingTextField* versionTextField READ versionTextField WRITE setVersionTextField)
    Q_PROPERTY(QVWrappingTextField* timeSavedTextField READ timeSavedTextField WRITE setTimeSavedTextField)
    Q_PROPERTY(QVWrappingTextField* applicationURLTextField READ applicationURLTextField WRITE
                   setApplicationURLTextField)
    Q_PROPERTY(QVWrappingTextField* applicationMailToTextField READ applicationMailToTextField WRITE
                   setApplicationMailToTextField)
    Q_PROPERTY(QVWrappingTextField* copyrightTextField READ copyrightTextField WRITE setCopyrightTextField)
public:
    QVAboutController();
    ~QVAboutController() override;

    // Builds the window the first time, then brings it to the front as the key window.
    static void showAboutWindow();
    static bool isAboutWindowFront();
    // The controller kept alive now, if any.
    static QVAboutController* Shown();
    static void InstallClasses();

    Q_INVOKABLE void awakeFromNib();
    void setVersionText();
    void setTimeSavedText(float seconds);
    void macroStatsUpdated(const XNotification& notification);
    Q_INVOKABLE void openApplicationWebSite(QObject* sender);
    Q_INVOKABLE void openSupportEmail(QObject* sender);
    void windowWillClose();

    QVImageView* aboutImage() const { return mAboutImage; }
    void setAboutImage(QVImageView* view) { mAboutImage = view; }
    QVWrappingTextField* versionTextField() const { return mVersion; }
    void setVersionTextField(QVWrappingTextField* field) { mVersion = field; }
    QVWrappingTextField* timeSavedTextField() const { return mTimeSaved; }
    void setTimeSavedTextField(QVWrappingTextField* field) { mTimeSaved = field; }
    QVWrappingTextField* applicationURLTextField() const { return mURL; }
    void setApplicationURLTextField(QVWrappingTextField* field) { mURL = field; }
    QVWrappingTextField* applicationMailToTextField() const { return mMailTo; }
    void setApplicationMailToTextField(QVWrappingTextField* field) { mMailTo = field; }
    QVWrappingTextField* copyrightTextField() const { return mCopyright; }
    void setCopyrightTextField(QVWrappingTextField* field) { mCopyright = field; }

    static constexpr char kAutosaveName[] = "QVAboutWindow";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QVImageView> mAboutImage;
    QPointer<QVWrappingTextField> mVersion;
    QPointer<QVWrappingTextField> mTimeSaved;
    QPointer<QVWrappingTextField> mURL;
    QPointer<QVWrappingTextField> mMailTo;
    QPointer<QVWrappingTextField> mCopyright;
};

// A web or mail address as shown to people: without its query or fragment, a trailing slash or
// its scheme ("mailto:support@…" shows as the bare address).
QString SimplifyURLForDisplay(const QString& url);
// Sets the field's text; a text with ": " after its first character and something after it
// shows its label (up to and including the ": ") in aboutLabel and the rest in aboutValue.
void SetColonField(QVWrappingTextField* field, const QString& text);
