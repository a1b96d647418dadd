#include <gtest/gtest.h>

#include <QVariantMap>

#include "TestSupport.h"
#include "Utility/Text/FontTextMeasurer.h"
#include "Utility/Text/QVRTFDContainer.h"
#include "Utility/Text/QVRTFReader.h"
#include "Utility/Text/QVStyledText.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Text/StyledTextSource.h"
#include "Utility/Text/TextMeasurer.h"
#include "LogTestSupport.h"

namespace
{

QVTextAttributes Style(const QString& family, double size, bool bold = false, bool italic = false,
                       std::optional<QVTextColor> foreground = std::nullopt,
                       std::optional<QVTextColor> background = std::nullopt, bool underline = false)
{
    QVTextAttributes a;
    a.fontFamily = family;
    a.fontSize = size;
    a.bold = bold;
    a.italic = italic;
    a.underline = underline;
    a.foreground = foreground;
    a.background = background;
    return a;
}

QVTextAttributes Coloured(std::optional<QVTextColor> foreground, std::optional<QVTextColor> background = {})
{
    return Style(QString(), 0, false, false, foreground, background);
}

const QVTextColor kRed = QVTextColor::RGB(255, 0, 0);
const QVTextColor kBlue = QVTextColor::RGB(0, 0, 255);
const QVTextColor kYellow = QVTextColor::RGB(255, 255, 0);

QVImage SmallImage()
{
    QByteArray pixels(4 * 3 * 2, '\0');
    for (int i = 0; i < pixels.size(); i += 4)
        pixels[i + 3] = char(0xff), pixels[i + 2] = char(i * 10);
    return *QVImage::FromBGRA(3, 2, pixels);
}

// Every kind of attribute and the characters the writer escapes.
QVStyledText RichText()
{
    QVStyledText text;
    text.Append("Plain start, ", {});
    text.Append("Helvetica bold {braces} \\ ", Style("Helvetica", 12, true));
    text.Append("Times 10.5 italic café €\t𝄞 中文", Style("Times New Roman", 10.5, false, true));
    text.Append("\nred on yellow", Style("Menlo", 14, true, true, kRed, kYellow));
    text.Append("\u2028underlined blue", Style(QString(), 0, false, false, kBlue, std::nullopt, true));
    return text;
}

QString FixtureText(const QString& name)
{
    return TestSupport::Fixture("StyledText/" + name);
}

} // namespace

TEST(StyledText, MarksTravelWithTheTextButNotWithCopies)
{
    QVStyledText plain = QVStyledText::FromPlain("words");
    plain.setOnlyWantPlainText(true);
    plain.setSelectionPoint(3);
    const QVStyledText same = plain;
    EXPECT_TRUE(same.wasPlainText());
    EXPECT_TRUE(same.onlyWantPlainText());
    EXPECT_EQ(same.selectionPoint(), 3);

    const QVStyledText copy = plain.Copy();
    EXPECT_FALSE(copy.wasPlainText());
    EXPECT_FALSE(copy.onlyWantPlainText());
    EXPECT_EQ(copy.selectionPoint(), kQVNotFound);
    EXPECT_EQ(copy, plain); // content only
    EXPECT_FALSE(plain.Substring(QVRange(1, 2)).wasPlainText());

    QVStyledText styled("x", Style("Menlo", 9, true));
    styled.qvr_appendString("yz");
    EXPECT_EQ(styled.Runs().size(), 1u);
    styled.qvr_setToString("reset");
    EXPECT_TRUE(styled.wasPlainText());
    EXPECT_TRUE(styled.AttributesAt(0).IsPlain());

    QVStyledText mixed = RichText();
    mixed.removeAllAttributes();
    ASSERT_EQ(mixed.Runs().size(), 1u);
    EXPECT_TRUE(mixed.Runs()[0].attributes.IsPlain());
}

TEST(StyledText, RTFWrittenByUsReadsBackWithTheSameRuns)
{
    QVStyledText text = RichText();
    const QVStyledText empty;
    for (const QVStyledText& original : {text, empty})
    {
        const QByteArray rtf = original.qvr_UncachedRTFData();
        SCOPED_TRACE(rtf.toStdString());
        const QVResult<QVStyledText> back = QVRTFReader::Read(rtf);
        ASSERT_TRUE(back) << back.error().toStdString();
        EXPECT_EQ(back->String(), original.String());
        EXPECT_EQ(back->Runs(), original.Runs());
    }

    // Images and files need the container; plain RTF keeps images as pictures.
    text.qvr_appendImage(SmallImage());
    QVTextAttributes file;
    auto attachment = std::make_shared<QVTextAttachment>();
    attachment->fileName = "notes; v2.txt";
    attachment->fileContents = "file contents";
    file.attachment = attachment;
    text.Append(QString(QChar(kQVAttachmentCharacter)), file);
    text.Append(" after", {});

    const QByteArray rtfd = text.qvr_RTFDData();
    QVStyledText::ResetConversionCacheForTesting(); // read it, not the cached text
    const std::optional<QVStyledText> fromRTFD = QVStyledText::qvr_attributedStringForRTFDData(rtfd);
    ASSERT_TRUE(fromRTFD);
    EXPECT_EQ(fromRTFD->String(), text.String());
    ASSERT_EQ(fromRTFD->Runs().size(), text.Runs().size());
    const QVTextAttributes& image = fromRTFD->AttributesAt(RichText().Length());
    ASSERT_TRUE(image.attachment && image.attachment->image);
    EXPECT_EQ(image.attachment->image->PixelAt(1, 1), SmallImage().PixelAt(1, 1));
    const QVTextAttributes& readFile = fromRTFD->AttributesAt(RichText().Length() + 1);
    ASSERT_TRUE(readFile.attachment);
    EXPECT_EQ(readFile.attachment->fileName, "notes v2.txt"); // ";" cannot be kept in RTF
    EXPECT_EQ(readFile.attachment->fileContents, "file contents");

    const QVResult<QVStyledText> inline_ = QVRTFReader::Read(text.qvr_UncachedRTFData());
    ASSERT_TRUE(inline_);
    EXPECT_EQ(inline_->String(), RichText().String() + QChar(kQVAttachmentCharacter) + " after");
    ASSERT_TRUE(inline_->AttributesAt(RichText().Length()).attachment);
}

TEST(StyledText, RTFFromOtherWritersReadsWithFontsTraitsAndColours)
{
    struct Probe
    {
        QString word;
        QString family;
        double size;
        bool bold, italic, underline;
        std::optional<QVTextColor> foreground, background;
    };
    const struct
    {
        const char* file;
        QString text;
        std::vector<Probe> probes;
    } documents[] = {
        {"TextEditDocument.rtf",
         "Plain Helvetica, bold and italic.\nRed text on yellow.\nTimes 18 café € end",
         {
             {"Plain", "Helvetica", 12, false, false, false, {}, {}},
             {"bold", "Helvetica", 12, true, false, false, {}, {}},
             {"italic", "Helvetica", 12, false, true, false, {}, {}},
             {"Red", "Helvetica", 12, false, false, false, QVTextColor::RGB(251, 0, 7), {}},
             {"yellow", "Helvetica", 12, false, false, false, {}, QVTextColor::RGB(255, 251, 0)},
             {"café", "Times-Roman", 18, false, false, false, {}, QVTextColor::RGB(255, 255, 255)},
         }},
        {"WordDocument.rtf",
         "Meeting notes for Monday:\nUrgent – see Appendix “quoted”\nexample.org\nArial 14 При",
         {
             {"Meeting", "Calibri", 11, false, false, false, {}, {}},
             {"Monday", "Calibri", 11, true, false, false, {}, {}},
             {"Urgent", "Calibri", 11, false, false, false, kRed, {}},
             {"Appendix", "Calibri", 11, false, true, true, {}, {}},
             {"“quoted", "Calibri", 11, false, false, false, {}, kYellow},
             {"example", "Calibri", 11, false, false, true, kBlue, {}},
             {"При", "Arial", 14, false, false, false, {}, {}},
         }},
        {"WriterDocument.rtf",
         "Heading in blue\nBody with ‘smart’ quotes, an em—dash and grey italic.\n",
         {
             {"Heading", "Liberation Sans", 16, true, false, false, QVTextColor::RGB(0, 102, 204), {}},
             {"Body", "Liberation Serif", 12, false, false, false, {}, {}},
             {"grey", "Liberation Serif", 12, false, true, false, QVTextColor::RGB(128, 128, 128), {}},
         }},
    };
    for (const auto& document : documents)
    {
        SCOPED_TRACE(document.file);
        const QByteArray data = TestSupport::ReadFile(FixtureText(document.file));
        ASSERT_FALSE(data.isEmpty());
        const std::optional<QVStyledText> text = QVStyledText::qvr_attributedStringForRTFData(data);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->String(), document.text);
        for (const Probe& probe : document.probes)
        {
            SCOPED_TRACE(probe.word.toStdString());
            const qsizetype at = text->String().indexOf(probe.word);
            ASSERT_GE(at, 0);
            const QVTextAttributes& a = text->AttributesAt(at);
            EXPECT_EQ(a.fontFamily, probe.family);
            EXPECT_EQ(a.fontSize, probe.size);
            EXPECT_EQ(a.bold, probe.bold);
            EXPECT_EQ(a.italic, probe.italic);
            EXPECT_EQ(a.underline, probe.underline);
            EXPECT_EQ(a.foreground, probe.foreground);
            EXPECT_EQ(a.background, probe.background);
        }
    }
}

TEST(StyledText, EachReaderAcceptsTheOtherFormat)
{
    QVStyledText::ResetConversionCacheForTesting();
    const QVStyledText text = RichText();
    const QByteArray rtf = text.qvr_UncachedRTFData();
    const QByteArray rtfd = text.qvr_RTFDData();
    ASSERT_TRUE(QVRTFDContainer::HasMagic(rtfd));
    QVStyledText::ResetConversionCacheForTesting(); // make both readers really read
    for (const QByteArray& data : {rtf, rtfd})
    {
        const auto first = QVStyledText::qvr_attributedStringForRTFDData(data);
        QVStyledText::ResetConversionCacheForTesting();
        const auto second = QVStyledText::qvr_attributedStringForRTFData(data);
        QVStyledText::ResetConversionCacheForTesting();
        ASSERT_TRUE(first && second);
        EXPECT_EQ(*first, text);
        EXPECT_EQ(*second, text);
    }
    EXPECT_FALSE(QVStyledText::qvr_attributedStringForSavedData("neither format"));

    ScopedLogPreferences logging({});
    EXPECT_FALSE(QVStyledText::qvr_attributedStringForRTFData(QByteArray()));
    EXPECT_TRUE(ScopedLogPreferences::Lines().join('\n').contains("Assertion Failed: data"));
}

TEST(StyledText, ConversionCacheEmptiesPastTwentyMillionBytes)
{
    QVStyledText::ResetConversionCacheForTesting();
    ScopedLogPreferences logging({});
    qint64 total = 0;
    for (char c : {'a', 'b', 'c', 'd'})
    {
        const QVStyledText big(QString(5000000, QChar(c)));
        const QByteArray data = big.qvr_RTFDData();
        total += data.size();
        EXPECT_EQ(QVStyledText::ConversionCacheSizeForTesting(), total > 20000000 ? 0 : total);
        if (total <= 20000000)
        {
            EXPECT_EQ(big.qvr_RTFDData().constData(), data.constData()); // the cached bytes
        }
    }
    ASSERT_GT(total, 20000000);
    EXPECT_TRUE(ScopedLogPreferences::Lines().contains("Reset NSAttributedString cache"));
}

TEST(StyledText, ReaderRefusesWhatItCannotReadSafely)
{
    const struct
    {
        QByteArray data;
        bool reads;
        QString text;
    } cases[] = {
        {"plain words", false, {}},
        {QByteArray(600, '{').prepend("{\\rtf1 "), false, {}},
        {"{\\rtf1 unbalanced {\\b bold", true, "unbalanced bold"},
        {"{\\rtf1 a\\bin99999999 bcd}", true, "a"},
        {"{\\rtf1 x\\u-3913?\\'zz\\'4}", true, "x\uF0B7zz4"},
        {"{\\rtf1 \\fs999999999999999999 big}", true, "big"},
        {"{\\rtf1 {\\*\\unknown hidden}{\\fonttbl{\\f0 Open Sans}}\\f0 shown}", true, "shown"},
        {"  \r\n{\\rtf1 \\uc3\\u8364\\'80\\'80\\'80 euro}", true, "€ euro"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.data.left(80).toStdString());
        const QVResult<QVStyledText> text = QVRTFReader::Read(c.data);
        ASSERT_EQ(bool(text), c.reads);
        if (c.reads)
        {
            EXPECT_EQ(text->String(), c.text);
        }
    }
    // A font entry closed without ";" still names its font.
    const QVResult<QVStyledText> font = QVRTFReader::Read("{\\rtf1 {\\fonttbl{\\f0 Open Sans}}\\f0 shown}");
    ASSERT_TRUE(font);
    EXPECT_EQ(font->AttributesAt(0).fontFamily, "Open Sans");

    const QByteArray container = RichText().qvr_RTFDData();
    for (qsizetype cut : {qsizetype(9), qsizetype(14), container.size() - 1})
        EXPECT_FALSE(QVRTFDContainer::Unpack(container.left(cut)));
}

TEST(StyledText, StyledTextSourceRoundTripsThroughTextAndStyledText)
{
    StyledTextSource plain;
    plain.SetPlainText(QString("just text"));
    QVariantMap saved;
    plain.SaveToDictionary(saved, "Text", "StyledText");
    EXPECT_EQ(saved, (QVariantMap{{"Text", "just text"}}));
    EXPECT_TRUE(plain.CopyMutableAttributedString().wasPlainText());

    QVariantMap styledForm{{"Text", "ignored"}, {"StyledText", RichText().qvr_savedData()}};
    StyledTextSource styled;
    styled.InitializeFromDictionary(styledForm, "Text", "StyledText");
    ASSERT_TRUE(styled.IsStyled());
    EXPECT_EQ(styled.GetAttributedString(), RichText());
    EXPECT_FALSE(styled.GetAttributedString().wasPlainText());
    QVariantMap resaved;
    styled.SaveToDictionary(resaved, "Text", "StyledText");
    EXPECT_EQ(resaved.value("Text"), RichText().String());
    StyledTextSource reloaded;
    reloaded.InitializeFromDictionary(resaved, "Text", "StyledText");
    EXPECT_EQ(reloaded.GetAttributedString(), RichText());

    StringSearchee searchee;
    styled.AddMatchStrings(searchee);
    EXPECT_EQ(searchee.PlainTexts(), QStringList{RichText().String()});

    // A styled value that is not data, or does not read, falls back to the characters.
    for (const QVariant& bad : {QVariant(QString("{\\rtf1 text}")), QVariant(QByteArray("garbage")),
                                QVariant(QByteArray())})
    {
        StyledTextSource fallback;
        fallback.InitializeFromDictionary({{"Text", "the characters"}, {"StyledText", bad}}, "Text", "StyledText");
        EXPECT_FALSE(fallback.IsStyled());
        EXPECT_EQ(fallback.GetString(), "the characters");
    }
    StyledTextSource missing;
    missing.InitializeFromDictionary({{"Text", 12}}, "Text", "StyledText");
    EXPECT_EQ(missing.GetString(), "");

    ScopedLogPreferences logging({});
    missing.SetPlainText(std::nullopt);
    EXPECT_TRUE(ScopedLogPreferences::Lines().join('\n').contains("Assertion Failed: inText"));
    EXPECT_EQ(missing.GetString(), "");
}

TEST(StyledText, SplittingKeepsStyles)
{
    QVStyledText text("one", Style("Menlo", 10, true));
    text.Append(",", {});
    text.Append("two", Coloured(kRed));
    text.Append(",three", Style("Times", 20));
    const std::vector<QVStyledText> pieces = text.qvr_componentsSeparatedByString(",");
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0], QVStyledText("one", Style("Menlo", 10, true)));
    EXPECT_EQ(pieces[1], QVStyledText("two", Coloured(kRed)));
    EXPECT_EQ(pieces[2], QVStyledText("three", Style("Times", 20)));

    for (const QString& missing : {QString(";"), QString()})
    {
        const auto whole = text.qvr_componentsSeparatedByString(missing);
        ASSERT_EQ(whole.size(), 1u);
        EXPECT_EQ(whole[0], text);
    }
}

TEST(StyledText, DisplayCopies)
{
    bool needs = true;
    QVStyledText blank = QVStyledText::FromPlain("\n\r\nmiddle\n\n");
    const QVStyledText trimmed = blank.qvr_displayStringTrimed(false, 0, false, false, false, &needs);
    EXPECT_EQ(trimmed.String(), "middle");
    EXPECT_TRUE(trimmed.wasPlainText());
    EXPECT_FALSE(needs);
    EXPECT_EQ(trimmed.AttributesAt(0).fontFamily, "system-ui");
    EXPECT_EQ(trimmed.AttributesAt(0).fontSize, 12);
    EXPECT_EQ(trimmed.AttributesAt(0).foreground, QVTextColor::Label());

    EXPECT_EQ(QVStyledText("0123456789").qvr_displayStringTrimed(true, 5, false, false, false, &needs).String(),
              "01234");
    EXPECT_EQ(QVStyledText("ab\u0065\u0301cd").qvr_displayStringTrimed(true, 3, false, false, false, &needs).String(),
              "ab"); // never inside a composed sequence
    EXPECT_EQ(QVStyledText("secret").qvr_displayStringTrimed(true, 0, true, false, false, &needs).String(),
              "se●●●●");

    const QVStyledText oneColour("all red", Coloured(kRed));
    QVStyledText twoColours("red", Coloured(kRed));
    twoColours.Append(" blue", Coloured(kBlue));
    QVStyledText withBackground("red", Coloured(kRed, kYellow));
    withBackground.Append(" blue", Coloured(kBlue, kYellow));
    const struct
    {
        const char* name;
        const QVStyledText& text;
        bool retain;
        bool keepsColours;
        bool needsBackground;
    } colourCases[] = {
        {"one colour", oneColour, false, false, false},
        {"one colour retained", oneColour, true, true, true},
        {"two colours", twoColours, false, true, true},
        {"two colours on a background", withBackground, false, true, false},
    };
    for (const auto& c : colourCases)
    {
        SCOPED_TRACE(c.name);
        needs = !c.needsBackground;
        const QVStyledText shown = c.text.qvr_displayStringTrimed(true, 0, false, false, c.retain, &needs);
        EXPECT_EQ(needs, c.needsBackground);
        if (c.keepsColours)
            EXPECT_EQ(shown, c.text);
        else
            EXPECT_EQ(shown, QVStyledText(c.text.String(), Coloured(QVTextColor::Label())));
    }

    const QVStyledText transparent = withBackground.qvr_displayStringTrimed(true, 0, false, true, false, &needs);
    const QVTextColor background = *transparent.AttributesAt(0).background;
    EXPECT_EQ(background.kind, QVTextColor::Kind::kAdaptive);
    EXPECT_EQ(background.alpha, 0.7f);
    EXPECT_EQ(background.red, 255);
}

TEST(StyledText, TruncationKeepsStartAndEndAroundOneEllipsis)
{
    const QString long_ = "The quick brown fox jumps over the lazy dog";
    const QVStyledText text(long_);
    const QVStyledText cut = text.qvr_attributedStringForWidth(60); // 10 characters of 6 points
    EXPECT_EQ(cut.Length(), 10);
    EXPECT_EQ(cut.String().count(u'…'), 1);
    const qsizetype at = cut.String().indexOf(u'…');
    EXPECT_TRUE(long_.startsWith(cut.String().left(at)));
    EXPECT_TRUE(long_.endsWith(cut.String().mid(at + 1)));
    EXPECT_GE(at, 3);
    EXPECT_GE(cut.Length() - at - 1, 3);
    EXPECT_LE(TextMeasurer::Current().Width(cut), 60);
    EXPECT_EQ(text.qvr_attributedStringForWidth(1000), text);
}

TEST(StyledText, HTMLFragmentAndImage)
{
    QVStyledText text("a < b & ", Style("Menlo", 12, true));
    text.Append("c\nnext", Coloured(kRed));
    const QString html = text.HTMLString();
    EXPECT_EQ(html, "<p><span style=\"font-family: 'Menlo'; font-size: 12pt; font-weight: bold\">a &lt; b &amp; "
                    "</span><span style=\"color: #ff0000\">c</span></p>\n"
                    "<p><span style=\"color: #ff0000\">next</span></p>\n");
    EXPECT_FALSE(html.contains("<html") || html.contains("<body") || html.contains("<head"));

    const QVResult<QVImage> image = text.qvr_imageWithWidth(100);
    ASSERT_FALSE(image);
    EXPECT_TRUE(image.error().endsWith("is not available on this system"));
    // Fonts cannot draw without a GUI application, whichever measurer is installed.
    TextMeasurer::Install(std::make_shared<FontTextMeasurer>());
    const QVResult<QVImage> drawn = text.qvr_imageWithWidth(100);
    TextMeasurer::Install(nullptr);
    ASSERT_FALSE(drawn);
    EXPECT_EQ(drawn.error(), "Drawing styled text into an image is not available on this system");
}
