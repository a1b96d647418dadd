// A test with an empty variable store of its own: the store is started on a new database before
// each test and finished after it, with every macro instance's variables let go.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "Defines/QVVariables.h"

class FreshVariableStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVVariables::Finish();
        const QFileInfo database(QVVariables::DatabasePath());
        QDir folder = database.dir();
        for (const QString& name : folder.entryList({QStringLiteral("Quavrel Variables*")}, QDir::Files))
            folder.remove(name);
        QVVariables::Start();
    }
    void TearDown() override
    {
        QVVariables::ExecutionAllFinished();
        QVVariables::Finish();
    }
};
