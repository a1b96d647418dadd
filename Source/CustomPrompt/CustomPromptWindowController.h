// One prompt of the helper program: a window that can always take the keyboard, holding a web
// view whose page talks to the engine through the injected library. The web engine's types stay
// inside the source file, the one unit of the program that includes its headers.
#pragma once

#include <cstdint>
#include <memory>

#include <QRect>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

class CustomPromptHost;

struct CustomPromptSettings
{
    QString path;
    bool floating = false;
    bool transparent = false;
    bool resizable = false;
    bool hasTitle = true;
    // What runs at document creation before anything else: the variables prelude and the library.
    QString documentStartScript;
    // The context menu leaves out the item of this title, so the page cannot be reloaded.
    QString reloadName = QStringLiteral("Reload");
    bool developerTools = false;
};

class CustomPromptWindowController
{
public:
    // Before the application is made: the scheme each prompt's page is served by, from its own
    // folder alone ("qvprompt://p<id>/<file>").
    static void RegisterPageScheme();

    CustomPromptWindowController(CustomPromptHost& host, int64_t id, const CustomPromptSettings& settings);
    ~CustomPromptWindowController();

    // The content rectangle in top-left-origin screen coordinates.
    void SetFrame(const QRect& frame);
    QRect Frame() const;
    void Show();
    // Closes as the engine asked; `byEngine` false when the page or the user began it.
    void Close(bool byEngine);
    void Evaluate(const nlohmann::json& token, const QString& script);
    void SetAllowedSchemes(const QStringList& schemes);
    // Ends at once, without the page's will-close hook (the pipe has gone).
    void Abandon();
    bool IsClosing() const;

private:
    class Private;
    std::unique_ptr<Private> d;
};
