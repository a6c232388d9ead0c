// A GoogleTest fixture with a scripted user that must have gone as scripted:
// at the end of each test no question or dialog came unanswered and no
// scripted answer was left over. Either means the test did not see what it
// meant to see.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/scripted_notices.h"

namespace wexpan::test {

class ScriptedUserTest : public testing::Test {
 protected:
  void TearDown() override {
    for (const std::string& line : notices_.Unfinished())
      ADD_FAILURE() << "scripted user: " << line;
  }

  ScriptedNotices notices_;
};

}  // namespace wexpan::test
