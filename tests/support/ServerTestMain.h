#pragma once

#include "data/FbCallThread.h"

#include <QCoreApplication>
#include <QTest>

#include <cstdio>
#include <cstdlib>

// The main of a test program that aborts client calls on purpose: it ends as the terminal does,
// without the client library's clean-up at exit, which may meet a link it aborted.
#define ZMK_SERVER_TEST_MAIN(TestObject)                                                                                   \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        QCoreApplication app(argc, argv);                                                                              \
        TestObject test;                                                                                               \
        const int status = QTest::qExec(&test, argc, argv);                                                            \
        if (TFbCallThread::exitCleanupUnsafe()) {                                                                      \
            std::fflush(stdout);                                                                                       \
            std::fflush(stderr);                                                                                       \
            std::_Exit(status);                                                                                        \
        }                                                                                                              \
        return status;                                                                                                 \
    }
