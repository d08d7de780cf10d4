// DOS names of a folder read for the first time, against the reference rule: 8.3 names
// first in host-name order (the first of a clash of case wins), then NAME~N aliases in
// host-name order, each with the lowest free N.
#include "pc/dos/short_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <unordered_set>

#include "pc/cp866.h"
#include "pc/dos/dir_listing.h"
#include "pc/dos/dos_path.h"

namespace {

using NameMap = std::map<std::string, std::string>;

// The reference rule, written plainly: one whole pass over the sorted names per step.
NameMap reference_names(std::vector<dos::HostName> names) {
  std::sort(names.begin(), names.end(), [](const dos::HostName& a, const dos::HostName& b) { return a.name < b.name; });
  NameMap out;
  std::unordered_set<std::string> taken;
  for (const dos::HostName& n : names) {
    std::string up = dos::host_name_upper(n.name);
    if (!up.empty() && dos::fits_8_3(up) && taken.insert(up).second) out[n.name] = up;
  }
  for (const dos::HostName& n : names) {
    if (out.count(n.name)) continue;
    std::string s = cp866::from_utf8(n.name);
    s.erase(0, std::min(s.find_first_not_of('.'), s.size()));
    size_t dot = s.rfind('.');
    auto field = [](std::string_view t, size_t width) {
      std::string r;
      for (char c : t)  // a character that is a valid name on its own is valid in a name
        if (r.size() < width && dos::fits_8_3(std::string(1, c))) r += dos::cp866_upper(c);
      return r;
    };
    std::string base = field(std::string_view(s).substr(0, dot), 8);
    std::string ext = dot == std::string::npos ? "" : field(std::string_view(s).substr(dot + 1), 3);
    if (base.empty()) base = "_";
    for (unsigned k = 1;; ++k) {
      std::string tail = "~" + std::to_string(k);
      std::string alias = base.substr(0, 8 - tail.size()) + tail + (ext.empty() ? "" : "." + ext);
      if (taken.insert(alias).second) {
        out[n.name] = alias;
        break;
      }
    }
  }
  return out;
}

NameMap listing_names(std::vector<dos::HostName> in) {
  dos::DirListing l;
  l.merge(std::move(in));
  NameMap m;
  l.for_each([&](const dos::DirEntry& e) { m[e.hostName] = e.dosName; });
  return m;
}

TEST(ShortNames, FittingNamesKeepThemselvesInCapitals) {
  auto m = listing_names({{"20240131.frq", false}, {"D", true}, {"Name.Txt", false}, {"данные", true}});
  EXPECT_EQ(m["20240131.frq"], "20240131.FRQ");
  EXPECT_EQ(m["D"], "D");
  EXPECT_EQ(m["Name.Txt"], "NAME.TXT");
  EXPECT_EQ(m["данные"], std::string("\x84\x80\x8D\x8D\x9B\x85"));  // ДАННЫЕ in code page 866
}

TEST(ShortNames, OthersGetAliases) {
  auto m = listing_names({{"My Long Report.txt", false},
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

TEST(ShortNames, AFirstReadingFollowsTheReferenceRule) {
  std::vector<dos::HostName> many;
  for (int i = 0; i < 120; ++i) many.push_back({"Recording of day " + std::to_string(i) + ".wav", false});
  many.push_back({"RECORD~7.WAV", false});   // an 8.3 name in the middle of the numbers
  many.push_back({"record~12.wav", false});  // and one of the stem's later numbers
  const std::vector<std::vector<dos::HostName>> cases = {
      {{"Alpha Beta", false}, {"Alpha Bravo", false}, {"zz", false}},
      {{"zz", false}, {"Alpha Bravo", false}, {"Alpha Beta", false}},  // reading order does not matter
      {{"abc.txt", false}, {"ABC.TXT", false}, {"Abc.Txt", false}, {"ABC~1.TXT", false}},
      {{"MYLONG~1.TXT", false}, {"My Long Report.txt", false}, {"my long report.txt", false}},
      {{"..hidden", false}, {"...", false}, {"x.", false}, {"Long Folder", true}, {"long folder", true}},
      {{"файл с длинным именем.txt", false}, {"ФАЙЛ.TXT", false}, {"файл.txt", false}},
      many,
  };
  for (const auto& names : cases) EXPECT_EQ(listing_names(names), reference_names(names)) << names[0].name;
}

TEST(ShortNames, Fits83) {
  struct Case {
    const char* name;
    bool fits;
  };
  const Case cases[] = {
      {"A", true},   {"ABCDEFGH.IJK", true}, {"ABCDEFGHI", false}, {"A.IJKL", false}, {"A B", false}, {".X", false},
      {"A.", false}, {"A.B.C", false},       {"file~1.txt", true}, {"", false},       {"a+b", false}};
  for (const Case& c : cases) EXPECT_EQ(dos::fits_8_3(c.name), c.fits) << c.name;
}

}  // namespace
