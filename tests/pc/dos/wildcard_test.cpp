/*
 * Checks DOS file patterns against DOS names. A pattern and a name are both treated as two
 * blank-padded fields, 8 characters of name and 3 of extension, and compared position by position.
 * The table runs whole matches through wildcard_match; the second test looks at the compile step
 * and the wildcard check on their own.
 */
#include "pc/dos/wildcard.h"

#include <gtest/gtest.h>

namespace {

struct MatchCase {
  const char* pattern;
  const char* name;
  bool match;
};

TEST(Wildcard, FollowsTheFcbRules) {
  // Position matters: "F?Q" against the padded extension "FQ " fails at the third place, where Q
  // meets a blank.
  const MatchCase cases[] = {
      {"*.*", "20240131.FRQ", true},
      {"*.*", "README", true},
      {"*.frq", "20240131.FRQ", true},
      {"*.FRQ", "20240131.DBF", false},
      {"2024*", "20240131.FRQ", false},  // no extension pattern: names without one only
      {"2024*", "20240131", true},
      {"2024*.FRQ", "20240131.FRQ", true},
      {"2024*.FRQ", "20230131.FRQ", false},
      {"*", "NOEXT", true},
      {"*", "A.B", false},
      {"A?.TXT", "A.TXT", true},  // '?' also matches the blank padding
      {"A?.TXT", "AB.TXT", true},
      {"A?.TXT", "ABC.TXT", false},
      {"A*B.TXT", "AXYZ.TXT", true},  // anything after '*' in a field is ignored
      {"????????.???", "X", true},
      {"*.F?Q", "X.FRQ", true},
      {"*.F?Q", "X.FQ", false},
      {"LONGNAME1.TXT", "LONGNAME.TXT", true},  // the name field holds 8 characters
      {"*.*", ".", true},
      {"*.*", "..", true},
      {"*.", "NOEXT", true},
  };
  for (const MatchCase& c : cases)
    EXPECT_EQ(dos::wildcard_match(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

TEST(Wildcard, RejectsPatternsWithoutAName) {
  dos::FcbName f;
  EXPECT_FALSE(dos::wildcard_compile("", &f));
  // A pattern is a single name, so a path has to be split off before compiling.
  EXPECT_FALSE(dos::wildcard_compile("A\\B", &f));
  EXPECT_TRUE(dos::wildcard_compile("*.*", &f));
  EXPECT_TRUE(dos::has_wildcards("20??*"));
  EXPECT_FALSE(dos::has_wildcards("20240131.FRQ"));
}

}  // namespace
