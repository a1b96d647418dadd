// A sheet of the icons, so they can be looked at: every built-in entry with an image at 16, 32
// and 64 points in the light and the dark appearance, character icons in every shape and
// selection, and dimmed and composite icons. The probes check character icons where text needs
// the GUI application this program has.
#include <gtest/gtest.h>

#include <QPainter>
#include <QWidget>

#include "Defines/QVAppearance.h"
#include "MFramework/QVIconRegistry.h"
#include "MFramework/XIcon.h"
#include "ScreenRegistry.h"
#include "Utility/Images/QVImageExtensions.h"

namespace
{

QImage Rendered(const QVImage& image, int pixels)
{
    const std::optional<QVImage> rendered = qvr::imageWithPixelSize(image, QSizeF(pixels, pixels));
    return rendered && !rendered->Representations().empty() ? rendered->Representations()[0].pixels : QImage();
}

std::vector<XIcon> CharacterIcons()
{
    std::vector<XIcon> icons;
    for (const auto selection : {XIconCustomIconSelection::kNoSelection, XIconCustomIconSelection::kUnselected,
                                 XIconCustomIconSelection::kSelected})
        for (const auto shape : {XIconCustomIconShape::kSquare, XIconCustomIconShape::kRounded, XIconCustomIconShape::kCircle})
            icons.emplace_back(shape, QVColor(QColor(60, 60, 60)), XIconFontStyle::kSystemFont, QStringLiteral("Q"),
                               QVColor(QColor(Qt::white)), 70, 0, 0, selection);
    icons.emplace_back(XIconCustomIconShape::kRounded, QVColor(QColor(250, 220, 120)), XIconFontStyle::kChanceryFont,
                       QStringLiteral("Z"), std::nullopt, 90, 0, 0, XIconCustomIconSelection::kSelected);
    icons.emplace_back(XIconCustomIconShape::kCircle, QVColor(QColor(200, 230, 255)), XIconFontStyle::kEmojiFont,
                       QStringLiteral("😀"), std::nullopt, 80, 0, 0, XIconCustomIconSelection::kNoSelection);
    icons.emplace_back(XIconCustomIconShape::kSquare, QVColor(QColor(120, 200, 120)), XIconFontStyle::kSymbol,
                       QStringLiteral("edit-find"), QVColor(QColor(Qt::black)), 80, 0, 0,
                       XIconCustomIconSelection::kNoSelection);
    icons.push_back(XIcon::PlainTextIcon());
    icons.push_back(XIcon::StyledTextIcon());
    const XIcon folder(QVIconRegistry::kGenericFolder);
    icons.push_back(folder.DimmedIcon());
    icons.emplace_back(folder, XIcon(QVIconRegistry::kKeyCaps));
    icons.emplace_back(folder, XIcon(QVIconRegistry::kPaletteBadge), XIcon(QVIconRegistry::kPlus));
    icons.push_back(XIcon(folder, XIcon(QVIconRegistry::kQuitBadge)).DimmedIcon());
    return icons;
}

class IconSheet : public QWidget
{
public:
    IconSheet()
    {
        // Drawn icons read the appearance as they are drawn: render both now.
        for (const bool dark : {false, true})
        {
            QVAppearance::DesktopAppearanceChanged(dark);
            for (int32_t n = 1; n < int32_t(QVIconRegistry::kCOUNT); ++n)
                if (const XIcon icon(static_cast<QVIconRegistry>(n)); icon.Defined())
                    for (const int size : {16, 32, 64})
                        mEntries[dark].push_back(Rendered(*icon.GetImageForDisplay(), size));
            for (const XIcon& icon : CharacterIcons())
                mCharacters[dark].push_back(Rendered(*icon.GetImageForDisplay(), 64));
        }
        QVAppearance::DesktopAppearanceChanged(false);
        resize(2 * kColumnWidth, 3300);
    }

protected:
    static constexpr int kColumnWidth = 620;
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        for (const bool dark : {false, true})
        {
            const int left = dark ? kColumnWidth : 0;
            painter.fillRect(QRect(left, 0, kColumnWidth, height()), dark ? QColor(40, 40, 40) : QColor(236, 236, 236));
            int x = left + 8, y = 8;
            for (size_t i = 0; i < mEntries[dark].size(); i += 3)
            {
                if (x + 120 > left + kColumnWidth)
                {
                    x = left + 8;
                    y += 72;
                }
                painter.drawImage(QPoint(x, y + 48), mEntries[dark][i]);
                painter.drawImage(QPoint(x + 18, y + 32), mEntries[dark][i + 1]);
                painter.drawImage(QPoint(x + 52, y), mEntries[dark][i + 2]);
                x += 124;
            }
            x = left + 8;
            y += 88;
            for (const QImage& image : mCharacters[dark])
            {
                if (x + 72 > left + kColumnWidth)
                {
                    x = left + 8;
                    y += 72;
                }
                painter.drawImage(QPoint(x, y), image);
                x += 72;
            }
        }
    }

private:
    std::vector<QImage> mEntries[2];
    std::vector<QImage> mCharacters[2];
};

} // namespace

QV_REGISTER_SCREEN(Icons, "Icons")
{
    return std::make_unique<IconSheet>();
}

TEST(CharacterIcons, TextIsDrawnInTheTextColour)
{
    // The shared plain-text icon: an invisible shape, the letter in the label colour.
    const QImage plain = Rendered(*XIcon::PlainTextIcon().GetImageForDisplay(), 64);
    int opaque = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            opaque += plain.pixelColor(x, y).alpha() > 128;
    EXPECT_GT(opaque, 100);
    EXPECT_EQ(plain.pixelColor(1, 1).alpha(), 0);

    // White text on black: white only where the letter is, fitted to half the icon.
    const XIcon letter(XIconCustomIconShape::kSquare, QVColor(QColor(Qt::black)), XIconFontStyle::kSystemFont,
                       QStringLiteral("I"), QVColor(QColor(Qt::white)), 50, 0, 0, XIconCustomIconSelection::kNoSelection);
    const QImage drawn = Rendered(*letter.GetImageForDisplay(), 64);
    int top = 64, bottom = -1;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (drawn.pixelColor(x, y).red() > 128)
            {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(bottom, top);
    // The measured line box is half the icon; the glyph inside it is shorter.
    EXPECT_LE(bottom - top + 1, 32);
    EXPECT_GE(bottom - top + 1, 12);
    EXPECT_EQ(drawn.pixelColor(2, 2), QColor(Qt::black));

    // Moved right by 25% of the width: the letter's middle moves 16 pixels.
    const XIcon moved(XIconCustomIconShape::kSquare, QVColor(QColor(Qt::black)), XIconFontStyle::kSystemFont,
                      QStringLiteral("I"), QVColor(QColor(Qt::white)), 50, 25, 0, XIconCustomIconSelection::kNoSelection);
    const auto middle = [](const QImage& image) {
        double sum = 0, count = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (image.pixelColor(x, y).red() > 128)
                {
                    sum += x;
                    ++count;
                }
        return sum / count;
    };
    EXPECT_NEAR(middle(Rendered(*moved.GetImageForDisplay(), 64)) - middle(drawn), 16, 1.5);
}

TEST(CharacterIcons, EmojiStyleIsFittedLarger)
{
    // The emoji style's text is fitted 1.3 times larger than the other styles' (whichever face
    // draws it: without the emoji face the desktop's font stands in).
    const auto height = [](XIconFontStyle style) {
        const XIcon icon(XIconCustomIconShape::kSquare, QVColor(QColor(Qt::black)), style, QStringLiteral("I"),
                         QVColor(QColor(Qt::white)), 40, 0, 0, XIconCustomIconSelection::kNoSelection);
        const QImage drawn = Rendered(*icon.GetImageForDisplay(), 256);
        int top = 256, bottom = -1;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                if (drawn.pixelColor(x, y).red() > 128)
                {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        return double(bottom - top + 1);
    };
    if (XIcon::IconFontWithSize(XIconFontStyle::kEmojiFont, 11).family() !=
        XIcon::IconFontWithSize(XIconFontStyle::kSystemFont, 11).family())
        GTEST_SKIP() << "the emoji face is installed: its letters differ from the desktop font's";
    EXPECT_NEAR(height(XIconFontStyle::kEmojiFont) / height(XIconFontStyle::kSystemFont), 1.3, 0.05);
}

TEST(CharacterIcons, FontsOfTheStyles)
{
    EXPECT_EQ(XIcon::IconFontWithSize(XIconFontStyle::kChanceryFont, 20).family(), QStringLiteral("Z003"));
    EXPECT_EQ(XIcon::IconFontWithSize(XIconFontStyle::kChanceryFont, 20).pointSizeF(), 20);
    // Without the named face, the desktop's font.
    EXPECT_EQ(XIcon::IconFontWithSize(XIconFontStyle::kSystemFont, 11).pointSizeF(), 11);
}
