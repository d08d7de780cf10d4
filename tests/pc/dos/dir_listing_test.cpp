// A kept listing taking changes: the DOS names already given stay, newcomers get free ones.
#include "pc/dos/dir_listing.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <set>

#include "pc/checked_format.h"

namespace {

using NameMap = std::map<std::string, std::string>;

NameMap names_of(const dos::DirListing& l) {
  NameMap m;
  l.for_each([&](const dos::DirEntry& e) { m[e.hostName] = e.dosName; });
  return m;
}

dos::DirListing listing(std::vector<dos::HostName> names) {
  dos::DirListing l;
  l.merge(std::move(names));
  return l;
}

TEST(DirListing, NewcomersTakeFreeNamesAndTheOthersKeepTheirs) {
  struct Case {
    const char* what;
    std::vector<dos::HostName> before;
    std::vector<std::string> come, go;
    NameMap after;
  };
  const Case cases[] = {
      {"a newcomer sorting first takes the next number, not ~1",
       {{"My Long Report.txt", false}},
       {"My Long Apple.txt"},
       {},
       {{"My Long Report.txt", "MYLONG~1.TXT"}, {"My Long Apple.txt", "MYLONG~2.TXT"}}},
      {"a freed number is the lowest free one again",
       {{"My Long Apple.txt", false}, {"My Long Report.txt", false}},
       {"My Long Zebra.txt"},
       {"My Long Apple.txt"},
       {{"My Long Report.txt", "MYLONG~2.TXT"}, {"My Long Zebra.txt", "MYLONG~1.TXT"}}},
      {"a name that is its own 8.3 name takes it from an alias",
       {{"My Long Report.txt", false}},
       {"MYLONG~1.TXT"},
       {},
       {{"My Long Report.txt", "MYLONG~2.TXT"}, {"MYLONG~1.TXT", "MYLONG~1.TXT"}}},
      {"of a clash of case the name that was there keeps it",
       {{"abc.txt", false}},
       {"ABC.TXT"},
       {},
       {{"abc.txt", "ABC.TXT"}, {"ABC.TXT", "ABC~1.TXT"}}},
      {"a day file beside the tables",
       {{"20240130.frq", false}, {"20240130.DBF", false}},
       {"20240131.frq", "20240131.DBF"},
       {"20240130.DBF"},
       {{"20240130.frq", "20240130.FRQ"}, {"20240131.frq", "20240131.FRQ"}, {"20240131.DBF", "20240131.DBF"}}},
  };
  for (const Case& c : cases) {
    dos::DirListing one = listing(c.before), all = listing(c.before);
    // One change at a time, as the layer's own calls and single events bring them...
    for (const std::string& n : c.go) one.erase(n);
    for (const std::string& n : c.come) one.put(n, false);
    EXPECT_EQ(names_of(one), c.after) << c.what;
    // ...and all at once, as a new reading of the folder does.
    std::vector<dos::HostName> now;
    for (const auto& [host, dos] : c.after) now.push_back({host, false});
    all.merge(now);
    EXPECT_EQ(names_of(all), c.after) << c.what << " (merged)";
  }
}

// Many changes to names of a few stems: after each one every DOS name is unique, every
// entry that stayed keeps its name (unless a newcomer took it as its own), and every
// entry is found by its DOS name and by its host name.
TEST(DirListing, LongRunsOfChangesKeepNamesUniqueAndStable) {
  constexpr FormatOf<int> POOL[] = {"Report %d.txt", "report %d.TXT", "REPORT~%d.TXT", "Данные %d.frq",
                                    "%d.frq",        ".cache%d",      "Folder %d"};
  dos::DirListing l;
  NameMap before;
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) % 1000; };
  for (int step = 0; step < 3000; ++step) {
    char name[64];
    checked_snprintf(name, sizeof name, POOL[next() % std::size(POOL)], int(next() % 12));
    bool removal = next() % 3 == 0;
    if (removal)
      l.erase(name);
    else
      l.put(name, name[0] == 'F');
    NameMap now = names_of(l);
    std::set<std::string> dosNames;
    for (const auto& [host, dos] : now) {
      ASSERT_TRUE(dosNames.insert(dos).second) << "two entries named " << dos << " at step " << step;
      const dos::DirEntry* byDos = l.find(dos, false);
      ASSERT_NE(byDos, nullptr) << dos;
      EXPECT_EQ(byDos->hostName, host) << dos;
      ASSERT_NE(l.find(host, true), nullptr) << host;
      auto was = before.find(host);
      if (was == before.end()) continue;
      bool takenAsOwn = !removal && now.at(name) == was->second;
      if (!takenAsOwn) { EXPECT_EQ(dos, was->second) << host << " at step " << step; }
    }
    before = std::move(now);
  }
  EXPECT_GT(l.size(), 10u);
}

TEST(DirListing, WholeNamesAndStableNames) {
  dos::DirListing l = listing(
      {{"recorder-station", true}, {"Recorder-Station", true}, {"recorder-backup", true}, {"long name", false}});
  // The whole name in capitals finds the first of the names that differ only in case.
  ASSERT_NE(l.find("RECORDER-STATION", false), nullptr);
  EXPECT_EQ(l.find("RECORDER-STATION", false)->hostName, "Recorder-Station");
  EXPECT_EQ(l.stable_name(*l.find("recorder-station", true)), "RECORD~3");  // the whole name is not its own
  EXPECT_EQ(l.stable_name(*l.find("recorder-backup", true)), "RECORDER-BACKUP");
  EXPECT_EQ(l.stable_name(*l.find("long name", true)), "LONGNA~1");  // a blank cannot stand in a path
  l.erase("Recorder-Station");
  EXPECT_EQ(l.stable_name(*l.find("recorder-station", true)), "RECORDER-STATION");
  EXPECT_EQ(l.find("nothing", true), nullptr);
}

}  // namespace
