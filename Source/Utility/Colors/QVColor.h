// The colour every interface API takes: a fixed QColor or a DynamicColor that resolves at each
// use. Resolve() happens at the moment of drawing, never earlier, so a view handed a dynamic
// colour follows the appearance without being told; colours derived from one (WithAlpha,
// Blended, Highlight, Shadow) are worked out at the call and stay fixed after it.
#pragma once

#include <functional>
#include <memory>

// Through the Qt folder: the layers above see Qt Gui headers without its include folder.
#include <QtGui/QColor>

class DynamicColor;

class QVColor
{
public:
    QVColor() = default;
    QVColor(const QColor& color) : mColor(color) {}
    QVColor(Qt::GlobalColor color) : mColor(color) {}
    QVColor(std::shared_ptr<const DynamicColor> dynamic) : mDynamic(std::move(dynamic)) {}

    // The concrete colour to use now; an invalid QColor stands for "no colour", whose
    // components read as 0.
    QColor Resolve() const;
    bool IsDynamic() const { return mDynamic != nullptr; }
    const std::shared_ptr<const DynamicColor>& Dynamic() const { return mDynamic; }

    // Derived colours, fixed at the moment of the call; nil in gives nil out.
    QColor WithAlpha(double alpha) const;
    QColor Blended(double fraction, const QVColor& other) const;
    QColor Highlight(double level) const;
    QColor Shadow(double level) const;

private:
    QColor mColor;
    std::shared_ptr<const DynamicColor> mDynamic;
};

// A colour that stands for a light (aqua) and a dark colour, or for what a block answers. Nothing
// is cached: every resolution asks the block, or the appearance, again.
class DynamicColor
{
public:
    using Block = std::function<QColor()>;

    DynamicColor(const QColor& aquaColor, const QColor& darkAquaColor)
        : aquaColor(aquaColor), darkAquaColor(darkAquaColor)
    {
    }
    explicit DynamicColor(Block block) : generatorBlock(std::move(block)) {}

    static std::shared_ptr<DynamicColor> dynamicColorWithAquaColor(const QColor& aqua, const QColor& dark)
    {
        return std::make_shared<DynamicColor>(aqua, dark);
    }
    static std::shared_ptr<DynamicColor> dynamicColorWithBlock(Block block)
    {
        return std::make_shared<DynamicColor>(std::move(block));
    }

    // The block wins whenever it is set; a pair answers its dark colour only in the dark
    // appearance and only when it has one. Invalid when there is nothing for the case in force.
    QColor effectiveColor() const;

    // Archiving is refused: a dynamic colour has no stored form. Both report "false"; encoding
    // writes nothing and answers false, decoding answers nullptr.
    bool encodeWithCoder(QVariantMap& archive) const;
    static std::shared_ptr<DynamicColor> initWithCoder(const QVariantMap& archive);

    // Invalid QColor = nil.
    QColor aquaColor;
    QColor darkAquaColor;
    Block generatorBlock;
};
