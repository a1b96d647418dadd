// The bare peer of the script-colouring benchmark: a minimal Qt Widgets program with a
// QPlainTextEdit and a one-rule QSyntaxHighlighter (JavaScript keywords by one regular
// expression), the same 2,000-line source, and the same keystroke in its middle, ITERATIONS
// times; prints the median milliseconds of the keystroke and of colouring the whole source.
// Never linked into anything of ours.
//   BareScriptHighlighter ITERATIONS
#include <algorithm>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCursor>

#include "BareScriptSource.h"

namespace
{
class OneRule : public QSyntaxHighlighter
{
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

protected:
    void highlightBlock(const QString& text) override
    {
        static const QRegularExpression keywords(
            QStringLiteral("\\b(?:var|let|const|function|return|if|else|for|while|new|this)\\b"));
        QTextCharFormat format;
        format.setForeground(QColor(155, 35, 147));
        for (auto it = keywords.globalMatch(text); it.hasNext();)
        {
            const QRegularExpressionMatch match = it.next();
            setFormat(int(match.capturedStart()), int(match.capturedLength()), format);
        }
    }
};

double Median(std::vector<double> values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int iterations = argc > 1 ? std::max(1, atoi(argv[1])) : 30;
    QPlainTextEdit edit;
    edit.resize(600, 400);
    edit.show();
    edit.setPlainText(BareScriptSource::JavaScript(2000));
    OneRule highlighter(edit.document());
    std::vector<double> keystrokes;
    std::vector<double> whole;
    for (int i = 0; i < iterations; ++i)
    {
        QElapsedTimer timer;
        timer.start();
        highlighter.rehighlight();
        whole.push_back(double(timer.nsecsElapsed()) / 1e6);
        QTextCursor cursor(edit.document()->findBlockByNumber(1000));
        cursor.movePosition(QTextCursor::EndOfBlock);
        edit.setTextCursor(cursor);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        timer.restart();
        QApplication::sendEvent(&edit, &press);
        keystrokes.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("%f %f\n", Median(keystrokes), Median(whole));
    return 0;
}
