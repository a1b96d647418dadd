// What the pop-up tests share: their screenshots, kept for CI beside the other screens.
#pragma once

#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>
#include "QVBuiltPaths.h"

namespace PopupsTest
{
// Saves what `widget` shows now as <name>.png in the screens folder.
inline void SaveScreen(QWidget* widget, const QString& name)
{
    const QString folder = qEnvironmentVariable("QV_SCREENS_DIR", QString::fromUtf8(QV_SCREENS_DIR));
    QDir().mkpath(folder);
    EXPECT_TRUE(widget->grab().toImage().save(folder + u'/' + name + QStringLiteral(".png")))
        << name.toStdString();
}
} // namespace PopupsTest
