// Styled text in a Qt text document: a long text whose runs repeat a few looks keeps one format
// for each look (the document looks every new run's format up among those it has, so a format
// per run made long texts take minutes), and it comes back unchanged.
#include <gtest/gtest.h>

#include <QTextDocument>

#include "HIFramework/QVStyledTextDocument.h"
#include "Utility/Text/QVStyledText.h"

namespace
{
QVStyledText RepeatingLooks(int runs)
{
    QVTextAttributes looks[4];
    looks[0].foreground = QVTextColor::RGB(190, 0, 0);
    looks[1].foreground = QVTextColor::RGB(0, 110, 0);
    looks[1].bold = true;
    looks[2].background = QVTextColor::RGB(255, 240, 0);
    looks[3].fontSize = 18;
    looks[3].foreground = QVTextColor::RGB(20, 60, 200);
    QVStyledText text;
    for (int i = 0; i < runs; ++i)
        text.Append(QStringLiteral("run %1 ").arg(i), looks[i % 4]);
    return text;
}

int DocumentFormats(const QVStyledText& text)
{
    QTextDocument document;
    QVStyledTextDocument::SetDocument(document, text);
    EXPECT_EQ(QVStyledTextDocument::FromDocument(document), text);
    return int(document.allFormats().size());
}
} // namespace

TEST(StyledTextDocumentFormats, RunsThatRepeatALookShareOneFormat)
{
    const int few = DocumentFormats(RepeatingLooks(8));
    EXPECT_EQ(DocumentFormats(RepeatingLooks(2000)), few);
}
