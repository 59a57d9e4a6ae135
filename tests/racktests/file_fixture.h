// A temporary working folder for tests that read input files by relative path.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "support/files.h"

namespace racktest {

class InWorkFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        char here[PATH_MAX];
        ASSERT_NE(getcwd(here, sizeof(here)), nullptr);
        previous = here;
        ASSERT_EQ(chdir(folder.Path().c_str()), 0);
    }
    void TearDown() override { ASSERT_EQ(chdir(previous.c_str()), 0); }

    std::string Write(const std::string& name, const std::string& text) {
        return folder.Write(name, text);
    }

    support::TempDir folder;
    std::string previous;
};

}  // namespace racktest
