// The pick-by-name window built as the engine builds it, from a table of entries: collapsed to
// its search row, expanded with twelve entries with icons and trigger texts, after a search
// that matched nothing ("No Results" beside the typed text), and with several entries
// selected.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "ScreenRegistry.h"
#include "TestSupport.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Text/StringSearcher.h"
#include "Views/AddSimpleByName.h"

namespace AddSimpleByNameScreens
{
class Entry : public AddSimpleByNameEntryProtocol
{
public:
    Entry(QString name, QString trigger, QColor colour) : mName(std::move(name)), mTrigger(std::move(trigger))
    {
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(colour);
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(2, 2, 28, 28), 6, 6);
        painter.end();
        mImage = QVImage::FromQImage(image, QSizeF(16, 16));
    }
    bool matches(const StringSearcher& searcher) const override
    {
        StringSearchee searchee;
        searchee.Add(mName);
        return searcher.Matches(searchee);
    }
    QString byNameText() const override { return mName; }
    QString byNameInfo() const override { return QStringLiteral("Runs ") + mName; }
    QString wikiURL() const override { return QString(); }
    std::optional<QString> triggerText() const override { return mTrigger; }
    std::optional<QVImage> image() const override { return mImage; }

private:
    QString mName;
    QString mTrigger;
    std::optional<QVImage> mImage;
};

class Window : public AddSimpleByName
{
public:
    explicit Window(bool multiple) : mMultiple(multiple) {}
    AddSimpleByNameEntries getAllEntries() override
    {
        const char* names[] = {"Open Mail",       "Open Calendar",        "Open Notes",   "Open Terminal",
                               "Open Browser",    "Open Music",           "Open Photos",  "Open Files",
                               "Open Settings",   "Open Calculator",      "Open Weather", "Open Maps",
                               "Paste Signature", "Toggle Do Not Disturb"};
        AddSimpleByNameEntries entries;
        int n = 0;
        for (const char* name : names)
        {
            const QString trigger = n % 3 == 2 ? QString() : QStringLiteral("⌃⌥%1").arg(QChar('A' + n));
            entries.push_back(std::make_shared<Entry>(QString::fromUtf8(name), trigger,
                                                      QColor::fromHsv((n * 37) % 360, 160, 220)));
            ++n;
        }
        return entries;
    }
    QStringList getOrderedMapping(const QString&) override { return {}; }
    void addOrderedMapping(const QString&, const QString&) override {}
    std::optional<QString> emptyLabelStringValue() override
    {
        return QStringLiteral("Trigger Macro by Name");
    }
    bool allowMultiple() override { return mMultiple; }
    void commitWithEntries(const AddSimpleByNameEntries&, bool) override {}

private:
    bool mMultiple;
};

// The window shown with `search`, kept past its controller for the screenshot.
std::unique_ptr<QWidget> Shown(const QString& search, bool multiple = false,
                               const std::function<void(Window*)>& then = nullptr)
{
    auto* controller = new Window(multiple);
    if (!controller->SetupWithName(QStringLiteral("Trigger Macro By Name"), search))
    {
        delete controller;
        return std::make_unique<QWidget>();
    }
    if (then)
        then(controller);
    QVWindow* window = controller->window();
    controller->setWindow(nullptr);
    qvr::removeWindowController(controller);
    return std::unique_ptr<QWidget>(window);
}
} // namespace AddSimpleByNameScreens

QV_REGISTER_SCREEN(AddSimpleByNameCollapsed, "AddSimpleByNameCollapsed")
{
    return AddSimpleByNameScreens::Shown(QString());
}

QV_REGISTER_SCREEN(AddSimpleByNameExpanded, "AddSimpleByNameExpanded")
{
    return AddSimpleByNameScreens::Shown(QStringLiteral("open"));
}

QV_REGISTER_SCREEN(AddSimpleByNameNoResults, "AddSimpleByNameNoResults")
{
    return AddSimpleByNameScreens::Shown(QStringLiteral("xylophone"));
}

QV_REGISTER_SCREEN(AddSimpleByNameMultipleSelection, "AddSimpleByNameMultipleSelection")
{
    return AddSimpleByNameScreens::Shown(QStringLiteral("open"), true,
                                         [](AddSimpleByNameScreens::Window* window)
                                         {
                                             window->selectRowToRow(1, 3, true, 3);
                                             window->spotlightLikeSearchController()->setDisplay();
                                         });
}
