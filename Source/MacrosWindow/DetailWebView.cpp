#include "MacrosWindow/DetailWebView.h"

#include <QHash>
#include <QImage>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QUrl>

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
    showPage();
    return true;
}

namespace
{

// The text of an attribute's value as written in the page: character references by number and
// "&amp;" are read; null for any other reference.
QString AttributeText(QStringView value)
{
    QString text;
    text.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i)
    {
        if (value[i] != u'&')
        {
            text += value[i];
            continue;
        }
        const qsizetype end = value.indexOf(u';', i);
        if (end < 0)
            return {};
        const QStringView reference = value.sliced(i + 1, end - i - 1);
        if (reference == u"amp")
            text += u'&';
        else if (reference.startsWith(u'#'))
        {
            const bool hex = reference.size() > 1 && (reference[1] == u'x' || reference[1] == u'X');
            bool ok = false;
            const uint code = reference.sliced(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
            if (!ok || code == 0 || code > 0xFFFF || QChar::isSurrogate(code))
                return {};
            text += QChar(char16_t(code));
        }
        else
            return {};
        i = end;
    }
    return text;
}

// The picture of an inline "data:image/…;base64,…" address; null for anything else.
QImage InlineImage(QStringView value)
{
    static const QString kBase64 = QStringLiteral(";base64,");
    const QString url = AttributeText(value);
    if (!url.startsWith(u"data:image"))
        return {};
    const qsizetype data = url.indexOf(kBase64);
    if (data < 0)
        return {};
    return QImage::fromData(QByteArray::fromBase64(QStringView(url).sliced(data + kBase64.size()).toLatin1()));
}

} // namespace

void DetailWebView::showPage()
{
    static const QString kStart = QStringLiteral("src=\"data");
    QTextDocument* page = document();
    // Clearing drops the pictures of the page shown before.
    page->clear();
    QString shown;
    QHash<QStringView, QString> names;
    qsizetype copied = 0;
    for (qsizetype at = mPage.indexOf(kStart); at >= 0; at = mPage.indexOf(kStart, at))
    {
        const qsizetype address = at + 5;
        const qsizetype end = mPage.indexOf(u'"', address);
        if (end < 0)
            break;
        at = end;
        const QStringView url = QStringView(mPage).sliced(address, end - address);
        QString& name = names[url];
        if (name.isNull())
        {
            const QImage image = InlineImage(url);
            if (image.isNull())
                name = url.toString(); // left as it is: the browser shows what it can of it
            else
            {
                name = QStringLiteral("qvpageimage:%1").arg(names.size());
                page->addResource(QTextDocument::ImageResource, QUrl(name), image);
            }
        }
        shown += QStringView(mPage).sliced(copied, address - copied);
        shown += name;
        copied = end;
    }
    if (copied == 0)
        setHtml(mPage);
    else
    {
        shown += QStringView(mPage).sliced(copied);
        setHtml(shown);
    }
    keepShapedLines();
}

// By default a block forgets its shaped text once laid out and shapes it again at every drawing.
// The page is read-only and drawn again and again (scrolled, copied as an image), so its blocks
// keep what they shaped the first time they were drawn; a relayout (another width, another page)
// shapes afresh.
void DetailWebView::keepShapedLines()
{
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        if (QTextLayout* layout = block.layout())
            layout->setCacheEnabled(true);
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
    showPage();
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
