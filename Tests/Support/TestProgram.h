// The body of every test program's main.
#pragma once

#include <functional>
#include <memory>

#include <QCoreApplication>

namespace TestSupport
{
// Prepares the process's folders and environment, makes the application object with
// `makeApplication`, runs the tests (or the child asked for) and removes the folders when every
// test passed.
using ApplicationFactory = std::function<std::unique_ptr<QCoreApplication>(int& argc, char** argv)>;
int RunTestProgram(int argc, char** argv, const ApplicationFactory& makeApplication);
} // namespace TestSupport
