// What a test program does between two of its tests, so that a test finds the program's files
// and stores as a test process of its own finds them: CTest runs each test in a fresh process,
// a developer runs the whole program in one, and a test must pass both ways.
#pragma once

#include <memory>

#include <gtest/gtest.h>

namespace TestSupport
{
// After each test: lets the background writers finish, closes the stores that hold files open,
// takes away the files that the engine, the editor and the tools keep (preferences, the
// application-support folder, logs, caches) and forgets what was read from them. A failed
// test's files are moved under "<test root>/failed/<Suite.Test>" for a look afterwards.
std::unique_ptr<::testing::TestEventListener> NewBetweenTestsListener();
} // namespace TestSupport
