// Stand-in: the yellow banner of the editor window is not drawn yet; banners are logged.
// The editor's banner: shown at most once per run for each code (the code "always" never counts
// as shown). Main thread only.
#pragma once

#include <functional>

#include <QString>

class YellowAlert
{
public:
    static void DisplayAlert(const QString& code, bool evenIfSeen, const QString& text, const QString& helpURL,
                             const QString& buttonTitle, std::function<void()> block);
    static bool Seen(const QString& code);
    // The banner's button, as a click on it runs it; false when no banner with a button shows
    // under `code` (tests, until the banner is drawn).
    static bool PressButton(const QString& code);
    static void ResetForTesting();
};
