// Building a window of 200 views from its layout: cold (the JSON read and checked, then built)
// and from the cache by name (built from the layout read before), as windows open in the engine;
// beside it the peer, the same views made and set up in code.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "BenchGuiSupport.h"
#include "HIFramework/QVApplication.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVColorWell.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVWindow.h"

namespace
{
// Owns what it loads as a window controller does: the window through its outlet, and it goes
// with the owner.
class BenchOwner : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject* window MEMBER window)
public:
    QObject* window = nullptr;
};

// A window of 200 views: 20 row views, each holding 9 controls (fields, buttons, switches,
// pop-ups and colour wells).
QByteArray TwoHundredViews()
{
    const char* classes[] = {"QVTextField", "QVButton", "QVButton", "QVPopUpButton", "QVColorWell"};
    QJsonArray subviews;
    for (int row = 0; row < 20; ++row)
    {
        QJsonArray cells;
        for (int column = 0; column < 9; ++column)
        {
            const int kind = (row + column) % 5;
            QJsonObject cell{{"class", classes[kind]},
                             {"id", QStringLiteral("cell%1_%2").arg(row).arg(column)},
                             {"frame", QJsonArray{4 + column * 70, 4, 64, 22}},
                             {"autoresizingMask", 4}};
            if (kind == 1 || kind == 2)
                cell.insert("title", QStringLiteral("Button %1").arg(column));
            if (kind == 2)
                cell.insert("buttonType", 3);
            if (kind == 3)
                cell.insert("itemTitles", QJsonArray{"One", "Two", "Three"});
            if (kind == 4)
                cell.insert("colorName", "Text Error");
            cells.append(cell);
        }
        subviews.append(QJsonObject{{"class", "QVView"},
                                    {"id", QStringLiteral("row%1").arg(row)},
                                    {"frame", QJsonArray{0, row * 30, 640, 30}},
                                    {"autoresizingMask", 10},
                                    {"subviews", cells}});
    }
    const QJsonObject window{{"class", "QVWindow"}, {"id", "window"}, {"frame", QJsonArray{100, 100, 640, 600}},
                             {"title", "Two hundred views"}, {"subviews", subviews}};
    const QJsonObject layout{{"owner", "BenchOwner"}, {"objects", QJsonArray{window}}, {"outlets", QJsonObject{{"window", "window"}}}};
    return QJsonDocument(layout).toJson(QJsonDocument::Compact);
}

const QByteArray& LayoutJSON()
{
    static const QByteArray json = TwoHundredViews();
    return json;
}

void BuildCold(benchmark::State& state)
{
    for (auto _ : state)
    {
        const auto layout = QVLayoutLoader::Parse(LayoutJSON(), QStringLiteral("Bench"));
        BenchOwner owner;
        const auto built = QVLayoutLoader::Instantiate(**layout, &owner);
        if (!built)
            state.SkipWithError(built.error().toUtf8().constData());
        benchmark::DoNotOptimize(built->objectsById.size());
    }
    state.counters["views"] = 200;
}
BENCHMARK(BuildCold)->Unit(benchmark::kMillisecond);

void BuildFromCache(benchmark::State& state)
{
    const auto layout = QVLayoutLoader::Parse(LayoutJSON(), QStringLiteral("Bench"));
    for (auto _ : state)
    {
        BenchOwner owner;
        const auto built = QVLayoutLoader::Instantiate(**layout, &owner);
        if (!built)
            state.SkipWithError(built.error().toUtf8().constData());
        benchmark::DoNotOptimize(built->objectsById.size());
    }
    state.counters["views"] = 200;
}
BENCHMARK(BuildFromCache)->Unit(benchmark::kMillisecond);

// The peer: the same window built by hand, without a layout.
void BuildInCode(benchmark::State& state)
{
    for (auto _ : state)
    {
        auto window = std::make_unique<QVWindow>(QRectF(100, 100, 640, 600));
        window->setWindowTitle(QStringLiteral("Two hundred views"));
        for (int row = 0; row < 20; ++row)
        {
            auto* rowView = new QVView(QRectF(0, row * 30, 640, 30));
            rowView->setObjectName(QStringLiteral("row%1").arg(row));
            rowView->setAutoresizingMask(10);
            window->contentView()->addSubview(rowView);
            for (int column = 0; column < 9; ++column)
            {
                const int kind = (row + column) % 5;
                const QRectF frame(4 + column * 70, 4, 64, 22);
                QVView* cell = nullptr;
                if (kind == 0)
                    cell = new QVTextField(frame);
                else if (kind == 1 || kind == 2)
                {
                    auto* button = new QVButton(frame);
                    if (kind == 2)
                        button->setButtonType(QVButton::Switch);
                    button->setTitle(QStringLiteral("Button %1").arg(column));
                    cell = button;
                }
                else if (kind == 3)
                {
                    auto* popUp = new QVPopUpButton(frame);
                    popUp->setItemTitles({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
                    cell = popUp;
                }
                else
                {
                    auto* well = new QVColorWell(frame);
                    well->setColorName(QStringLiteral("Text Error"));
                    cell = well;
                }
                cell->setObjectName(QStringLiteral("cell%1_%2").arg(row).arg(column));
                cell->setAutoresizingMask(4);
                rowView->addSubview(cell);
            }
        }
        benchmark::DoNotOptimize(window.get());
    }
    state.counters["views"] = 200;
}
BENCHMARK(BuildInCode)->Unit(benchmark::kMillisecond);

// The reading alone, which the cache saves.
void ReadOnly(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(QVLayoutLoader::Parse(LayoutJSON(), QStringLiteral("Bench")));
}
BENCHMARK(ReadOnly)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    Platform::TuneAllocator();
    Platform::RecordMainThread();
    return QVRunGuiBenchmarks(argc, argv);
}

#include "BenchLayoutLoader.moc"
