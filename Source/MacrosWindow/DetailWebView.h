// The Macros window's page of descriptions (nothing or several things selected, items shown as
// summaries): a read-only rich-text browser. A page equal to the one shown is not loaded again;
// a change of appearance swaps the body's class in the kept page text, so the summaries are not
// made again. The page's inline pictures ("data:" addresses) are decoded once as it loads and
// handed to the browser's document under short names, so laying out and drawing the page never
// parses the long addresses again; `pageText()` stays the page as it was given. Its blocks keep
// their shaped text between drawings, so drawing the page again does not shape it again.
#pragma once

#include <QTextBrowser>

class DetailWebView : public QTextBrowser
{
    Q_OBJECT
public:
    explicit DetailWebView(QWidget* parent = nullptr);

    // Loads `html` unless it is the page shown; true when it loaded.
    bool loadHTMLString(const QString& html);
    // Gives the shown page's body the class `appearance` ("LightMode" or "DarkMode").
    void setAppearanceClass(const QString& appearance);
    // Rich text runs no scripts: the one statement the window sends, an assignment of a quoted
    // class name to the body's class, is carried out on the kept page; anything else is refused
    // (false, logged).
    bool evaluateJavaScript(const QString& script);
    const QString& pageText() const { return mPage; }
    // How many times a page went into the browser (tests).
    int loadCount() const { return mLoads; }

private:
    // Puts `mPage` into the browser, its inline pictures as the document's resources.
    void showPage();
    // Lets the shown page's blocks keep their shaped text between drawings.
    void keepShapedLines();

    QString mPage;
    int mLoads = 0;
};
