// The views whose screenshots CI keeps: each is built from fixture data by a function
// registered here, so every window can be looked at without running the programs.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QString>
#include <QWidget>

namespace Screens
{
struct Screen
{
    QString name; // the PNG's file name without extension
    std::function<std::unique_ptr<QWidget>()> build;
};

std::vector<Screen>& Registry();
bool Register(const QString& name, std::function<std::unique_ptr<QWidget>()> build);
} // namespace Screens

#define QV_REGISTER_SCREEN(identifier, name)                                                                     \
    static std::unique_ptr<QWidget> identifier##Build();                                                         \
    static const bool identifier##Registered = ::Screens::Register(QStringLiteral(name), identifier##Build);     \
    static std::unique_ptr<QWidget> identifier##Build()
