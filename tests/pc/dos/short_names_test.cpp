#include "pc/dos/short_names.h"

#include <gtest/gtest.h>

#include <map>

namespace {

std::map<std::string, std::string> dos_names(std::vector<dos::HostName> in) {
  std::map<std::string, std::string> m;
  for (const dos::DirEntry& e : dos::assign_short_names(std::move(in))) m[e.hostName] = e.dosName;
  return m;
}

TEST(ShortNames, FittingNamesKeepThemselvesInCapitals) {
  auto m = dos_names({{"20240131.frq", false}, {"D", true}, {"Name.Txt", false}, {"данные", true}});
  EXPECT_EQ(m["20240131.frq"], "20240131.FRQ");
  EXPECT_EQ(m["D"], "D");
  EXPECT_EQ(m["Name.Txt"], "NAME.TXT");
  EXPECT_EQ(m["данные"], std::string("\x84\x80\x8D\x8D\x9B\x85"));  // ДАННЫЕ in code page 866
}

TEST(ShortNames, OthersGetStableAliases) {
  auto m = dos_names({{"My Long Report.txt", false},
                      {"My Long Report.text", false},
                      {"My Long Rest.txt", false},
                      {".profile", false},
                      {"a.b.c", false},
                      {"a.txt", false},
                      {"A.TXT", false},
                      {"日本.txt", false}});
  // Sorted bytewise: "My Long Report" before "My Long Rest".
  EXPECT_EQ(m["My Long Report.text"], "MYLONG~1.TEX");
  EXPECT_EQ(m["My Long Report.txt"], "MYLONG~1.TXT");
  EXPECT_EQ(m["My Long Rest.txt"], "MYLONG~2.TXT");
  EXPECT_EQ(m[".profile"], "PROFIL~1");
  EXPECT_EQ(m["a.b.c"], "AB~1.C");
  EXPECT_EQ(m["A.TXT"], "A.TXT");  // first in sort order keeps the name
  EXPECT_EQ(m["a.txt"], "A~1.TXT");
  EXPECT_EQ(m["日本.txt"], "_~1.TXT");
}

TEST(ShortNames, AliasesDoNotDependOnReadingOrder) {
  std::vector<dos::HostName> a = {{"Alpha Beta", false}, {"Alpha Bravo", false}, {"zz", false}};
  std::vector<dos::HostName> b = {a[2], a[1], a[0]};
  EXPECT_EQ(dos_names(a), dos_names(b));
}

TEST(ShortNames, Fits83) {
  struct Case { const char* name; bool fits; };
  const Case cases[] = {{"A", true},          {"ABCDEFGH.IJK", true}, {"ABCDEFGHI", false}, {"A.IJKL", false},
                        {"A B", false},       {".X", false},          {"A.", false},         {"A.B.C", false},
                        {"file~1.txt", true}, {"", false},            {"a+b", false}};
  for (const Case& c : cases) EXPECT_EQ(dos::fits_8_3(c.name), c.fits) << c.name;
}

}  // namespace
