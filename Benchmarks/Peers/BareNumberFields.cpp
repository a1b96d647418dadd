// The bare peer of the number-field benchmark: a minimal Qt Widgets program that lays out 40
// QLineEdits in a widget, sets each a calculation and evaluates it with muParser, ITERATIONS
// times, then evaluates one field again after a keystroke; prints the median milliseconds of the
// load and of the keystroke. Never linked into anything of ours.
//   BareNumberFields ITERATIONS
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QWidget>

#include <muParser.h>

namespace
{
QString Expression(int index)
{
    return QStringLiteral("%1*3+7").arg(index);
}

double Evaluate(const QString& text)
{
    mu::Parser parser;
    parser.SetExpr(text.toStdString());
    try
    {
        return parser.Eval();
    }
    catch (const mu::Parser::exception_type&)
    {
        return 0;
    }
}

double Median(std::vector<double> values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int iterations = arguments.size() > 1 ? std::max(1, arguments[1].toInt()) : 20;
    std::vector<double> loads;
    std::vector<double> keystrokes;
    double sink = 0;
    for (int i = 0; i <= iterations; ++i)
    {
        QElapsedTimer timer;
        timer.start();
        auto pane = std::make_unique<QWidget>();
        pane->resize(400, 40 * 30 + 40);
        std::vector<QLineEdit*> fields;
        for (int f = 0; f < 40; ++f)
        {
            auto* field = new QLineEdit(pane.get());
            field->setGeometry(26, 10 + 30 * f, 354, 24);
            field->setText(Expression(f));
            sink += Evaluate(field->text());
            fields.push_back(field);
        }
        const double load = double(timer.nsecsElapsed()) / 1e6;
        timer.restart();
        fields[17]->setCursorPosition(fields[17]->text().size());
        fields[17]->insert(QStringLiteral("1"));
        sink += Evaluate(fields[17]->text());
        const double keystroke = double(timer.nsecsElapsed()) / 1e6;
        if (i > 0) // the first round loads fonts
        {
            loads.push_back(load);
            keystrokes.push_back(keystroke);
        }
    }
    std::printf("%.3f %.4f %g\n", Median(loads), Median(keystrokes), sink > 0 ? 0.0 : 1.0);
    return 0;
}
