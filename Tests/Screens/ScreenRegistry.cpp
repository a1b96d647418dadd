#include "ScreenRegistry.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>

#include "SampleWindow.h"
#include "TestSupport.h"

namespace Screens
{
std::vector<Screen>& Registry()
{
    static std::vector<Screen> screens;
    return screens;
}

bool Register(const QString& name, std::function<std::unique_ptr<QWidget>()> build)
{
    Registry().push_back({name, std::move(build)});
    return true;
}

namespace
{
QRectF FrameOf(const QJsonValue& value)
{
    const QJsonArray numbers = value.toArray();
    return QRectF(numbers[0].toDouble(), numbers[1].toDouble(), numbers[2].toDouble(), numbers[3].toDouble());
}
} // namespace

SampleWindow BuildSampleWindow()
{
    QFile file(TestSupport::Fixture(QStringLiteral("Screens/SampleWindow.json")));
    file.open(QIODevice::ReadOnly);
    const QJsonObject data = QJsonDocument::fromJson(file.readAll()).object();

    SampleWindow sample;
    sample.window = std::make_unique<QVWindow>(QRectF(100, 100, 320, 200));
    sample.window->setWindowTitle(data.value(QStringLiteral("title")).toString());
    sample.window->contentView()->setAutoFillBackground(true);
    const QJsonObject panel = data.value(QStringLiteral("panel")).toObject();
    sample.panel = new FillView(FrameOf(panel.value(QStringLiteral("frame"))),
                                QColor(panel.value(QStringLiteral("color")).toString()), true);
    sample.window->contentView()->addSubview(sample.panel);
    const QJsonObject badge = data.value(QStringLiteral("badge")).toObject();
    sample.badge = new FillView(FrameOf(badge.value(QStringLiteral("frame"))),
                                QColor(badge.value(QStringLiteral("color")).toString()), false);
    sample.panel->addSubview(sample.badge);
    auto* label = new QLabel(data.value(QStringLiteral("label")).toString(), sample.window->contentView());
    label->setGeometry(20, 10, 280, 24);
    sample.label = label;
    return sample;
}

QV_REGISTER_SCREEN(SampleWindowScreen, "SampleWindow")
{
    return std::move(BuildSampleWindow().window);
}
} // namespace Screens
