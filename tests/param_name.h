// Names of parameterised cases in the test output: the words that describe a case, as one
// identifier ("day view, first day" becomes DayViewFirstDay), in place of gtest's dump of
// the case's bytes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tirva_test {

// Letters and digits kept, every word capitalised; gtest takes nothing else in a name.
// Words without such characters give the case's index.
inline std::string words_to_name(std::string_view words, size_t index) {
  std::string name;
  bool wordStart = true;
  for (char c : words) {
    bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letterOrDigit) {
      wordStart = true;
      continue;
    }
    name += wordStart && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    wordStart = false;
  }
  return name.empty() ? std::to_string(index) : name;
}

// INSTANTIATE_TEST_SUITE_P's name generator: each case named after one of its text fields,
// NamedBy<&Case::what>{}.
template <auto Words>
struct NamedBy {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return words_to_name(info.param.*Words, info.index);
  }
};

}  // namespace tirva_test
