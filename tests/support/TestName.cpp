/*
 * Builds "Suite.Name" from gtest's current test, so it is valid only while a test runs.
 */
#include "tests/support/TestName.h"

#include <gtest/gtest.h>

std::string TestName() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
}
