// The main of every test program that needs no user interface: a QCoreApplication, as the
// engine's core runs.
#include <QCoreApplication>

#include "TestProgram.h"

int main(int argc, char** argv)
{
    return TestSupport::RunTestProgram(argc, argv, [](int& count, char** arguments) {
        return std::make_unique<QCoreApplication>(count, arguments);
    });
}
