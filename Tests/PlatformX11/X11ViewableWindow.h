// Another program's window as a user finds it with xwininfo: by its title, with its client
// frame while it is viewable.
#pragma once

#include <QRect>
#include <QRegularExpression>
#include <QString>

#include "OutsidePrograms.h"
#include "RealRunSupport.h"

struct X11ViewableWindow
{
    QString id; // "0x…"; empty when no viewable window has the title
    QRect frame; // in root coordinates
};

inline X11ViewableWindow X11ViewableWindowTitled(const QString& display, const QString& title)
{
    const QString tree = TestSupport::RunOnDisplay(display, TestSupport::OutsideProgram("xwininfo"),
                                                   {QStringLiteral("-root"), QStringLiteral("-tree")})
                             .output;
    const QRegularExpressionMatch id =
        QRegularExpression(QStringLiteral("(0x[0-9a-f]+) \"") + QRegularExpression::escape(title) + u'"').match(tree);
    if (!id.hasMatch())
        return {};
    const QString info =
        TestSupport::RunOnDisplay(display, TestSupport::OutsideProgram("xwininfo"), {QStringLiteral("-id"), id.captured(1)})
            .output;
    if (!info.contains(QLatin1String("IsViewable")))
        return {};
    const auto value = [&](const char* label) {
        return QRegularExpression(QString::fromLatin1(label) + QStringLiteral(":\\s+(-?\\d+)")).match(info).captured(1).toInt();
    };
    return {id.captured(1), QRect(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height"))};
}
