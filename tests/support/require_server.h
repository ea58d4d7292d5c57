#pragma once
#include <QtGlobal>
#include <gtest/gtest.h>

// In tests: skips when the test server is not configured, unless the variable `requireVar`
// is set (the test command sets it), where a missing server fails the test.
#define REQUIRE_TEST_SERVER(available, requireVar, what)                                       \
    do {                                                                                       \
        if (!(available)) {                                                                    \
            if (!qEnvironmentVariableIsEmpty(requireVar))                                      \
                FAIL() << requireVar " is set but no " what " is configured";                  \
            GTEST_SKIP() << "no " what " configured";                                          \
        }                                                                                      \
    } while (0)
