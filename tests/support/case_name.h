// Names the cases of parameterised tests, for GoogleTest's output and the
// CTest names made from it: pass CaseName() as the fourth argument of
// INSTANTIATE_TEST_SUITE_P. A case struct carries its name in a `name`
// field; a case that is a string or a number names itself. PrintedName()
// names a case by what it prints.
#ifndef TESTS_SUPPORT_CASE_NAME_H
#define TESTS_SUPPORT_CASE_NAME_H

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <type_traits>

namespace test_support {

// The text as a test name: every character other than a letter, a digit or
// '_' becomes '_', so "short.FLAC" names the case short_FLAC.
std::string test_name_of(std::string_view text);

struct CaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    if constexpr (requires { info.param.name; }) {
      return test_name_of(info.param.name);
    } else if constexpr (std::is_convertible_v<const Case&, std::string_view>) {
      return test_name_of(info.param);
    } else {
      static_assert(std::is_integral_v<Case>, "give the case struct a name field");
      return test_name_of(::testing::PrintToString(info.param));
    }
  }
};

// Names each case by what its operator<< prints ("rate 4 ksr block 7"
// names it rate_4_ksr_block_7), for case structs that describe themselves.
struct PrintedName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return test_name_of(::testing::PrintToString(info.param));
  }
};

}  // namespace test_support

#endif
