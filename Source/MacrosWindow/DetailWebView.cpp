#include "MacrosWindow/DetailWebView.h"

#include <QRegularExpression>

#include "XCAF/XErrorHandler.h"

DetailWebView::DetailWebView(QWidget* parent) : QTextBrowser(parent)
{
    setReadOnly(true);
    setOpenLinks(false);
    setFrameShape(QFrame::NoFrame);
}

bool DetailWebView::loadHTMLString(const QString& html)
{
    if (mLoads > 0 && html == mPage)
        return false;
    mPage = html;
    ++mLoads;
    setHtml(mPage);
    return true;
}

void DetailWebView::setAppearanceClass(const QString& appearance)
{
    static const QRegularExpression bodyClass(QStringLiteral("(<body[^>]*\\bclass=\")(LightMode|DarkMode)(\")"));
    const QRegularExpressionMatch match = bodyClass.match(mPage);
    if (!match.hasMatch() || match.captured(2) == appearance)
        return;
    QString page = mPage;
    page.replace(match.capturedStart(2), match.capturedLength(2), appearance);
    mPage = page;
    ++mLoads;
    setHtml(mPage);
}

bool DetailWebView::evaluateJavaScript(const QString& script)
{
    static const QRegularExpression assignment(
        QStringLiteral("^\\s*document\\.body\\.className\\s*=\\s*\"(LightMode|DarkMode)\"\\s*;?\\s*$"));
    const QRegularExpressionMatch match = assignment.match(script);
    if (!match.hasMatch())
    {
        QVLog("always", "Scripts in the detail page are not available on this system");
        return false;
    }
    setAppearanceClass(match.captured(1));
    return true;
}
