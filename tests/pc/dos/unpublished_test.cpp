// Files written whole under a hidden or no name and published in one step.
#include <dirent.h>

#include <set>

#include "tests/pc/dos/dos_fixture.h"

namespace {

// Follows a file through create, write, publish and close. The bytes stay out of sight of the
// target name until dos_publish, and closing the handle without that call drops them. Publishing
// does not end the handle, so dos_close comes last either way. The checks look mainly at the host
// folder, where both the content and the exact set of names matter.
class Unpublished : public DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    make_dir("c/d");
  }
  // Drops just "." and "..", so a leftover temporary file shows up even under a hidden name. A
  // folder that cannot be opened gives an empty set.
  std::set<std::string> host_names(const std::string& rel) const {
    std::set<std::string> names;
    DIR* d = opendir(host(rel).c_str());
    while (dirent* e = d ? readdir(d) : nullptr)
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
    if (d) closedir(d);
    return names;
  }
  // Returns the handle still open and unpublished; the caller decides its fate. The checks are
  // EXPECT because ASSERT cannot be used in a function that returns a value.
  int write_unpublished(const char* path, const std::string& bytes) {
    int h = dos::dos_create_unpublished(path);
    EXPECT_GE(h, 0);
    EXPECT_EQ(dos::dos_write(h, bytes.data(), uint32_t(bytes.size())), int32_t(bytes.size()));
    return h;
  }
};

TEST_F(Unpublished, ReplacesTheOldFileOnlyWhenPublished) {
  make_file("c/d/table.dbf", "old table");
  int h = write_unpublished("C:\\D\\TABLE.DBF", "new table");
  EXPECT_EQ(read_host("c/d/table.dbf"), "old table");
  EXPECT_EQ(host_names("c/d"), std::set<std::string>{"table.dbf"});
  ASSERT_EQ(dos::dos_publish(h), 0);
  EXPECT_EQ(dos::dos_close(h), 0);
  EXPECT_EQ(read_host("c/d/table.dbf"), "new table");
  // The host name stays in lower case although the path was given in capitals.
  EXPECT_EQ(host_names("c/d"), std::set<std::string>{"table.dbf"});
  // The folder cache knows the new entry at once.
  dos::FindData fd;
  ASSERT_EQ(dos::dos_find_first("C:\\D\\*.DBF", 0, &fd), 0);
  EXPECT_STREQ(fd.name, "TABLE.DBF");
  EXPECT_EQ(fd.size, 9u);
}

TEST_F(Unpublished, ClosedWithoutPublishingLeavesNothing) {
  make_file("c/d/table.dbf", "old table");
  int h = write_unpublished("C:\\D\\TABLE.DBF", "cut");
  // Dropping the bytes is a normal outcome, so the close still reports success.
  EXPECT_EQ(dos::dos_close(h), 0);
  EXPECT_EQ(read_host("c/d/table.dbf"), "old table");
  EXPECT_EQ(host_names("c/d"), std::set<std::string>{"table.dbf"});
}

TEST_F(Unpublished, NewNameAndRefusals) {
  make_file("c/d/locked.dbf", "kept");
  // Renaming over a file needs write permission on its folder, not on the file, so the refusal has
  // to come from checking the file itself.
  chmod(host("c/d/locked.dbf").c_str(), 0444);
  make_dir("c/d/sub");
  EXPECT_EQ(dos::dos_create_unpublished("C:\\D\\LOCKED.DBF"), -1);
  EXPECT_EQ(dos::dos_error(), dos::ERR_ACCESS_DENIED);
  EXPECT_EQ(read_host("c/d/locked.dbf"), "kept");
  EXPECT_EQ(dos::dos_create_unpublished("C:\\D\\SUB"), -1);
  EXPECT_EQ(dos::dos_create_unpublished("C:\\NONE\\X.DBF"), -1);
  int h = write_unpublished("C:\\D\\NEW.DBF", "bytes");
  EXPECT_EQ(dos::dos_publish(h), 0);
  // The failed second call leaves the handle usable, and it still closes with 0.
  EXPECT_EQ(dos::dos_publish(h), -1);  // published once
  EXPECT_EQ(dos::dos_close(h), 0);
  EXPECT_EQ(read_host("c/d/NEW.DBF"), "bytes");  // the case as given
  EXPECT_EQ(host_names("c/d"), (std::set<std::string>{"NEW.DBF", "locked.dbf", "sub"}));
}

TEST_F(Unpublished, ThroughALinkTheNamedFileIsReplaced) {
  make_dir("c/real");
  make_file("c/real/settings.ini", "old");
  ASSERT_EQ(symlink(host("c/real/settings.ini").c_str(), host("c/d/settings.ini").c_str()), 0);
  // Publishing must follow the link: a plain rename onto the name in c/d would replace the link
  // and leave the old bytes in c/real.
  int h = write_unpublished("C:\\D\\SETTINGS.INI", "new");
  ASSERT_EQ(dos::dos_publish(h), 0);
  EXPECT_EQ(dos::dos_close(h), 0);
  struct stat st;
  // lstat examines the link itself; stat would follow it and report a regular file.
  ASSERT_EQ(lstat(host("c/d/settings.ini").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(read_host("c/real/settings.ini"), "new");
  EXPECT_EQ(host_names("c/real"), std::set<std::string>{"settings.ini"});
}

}  // namespace
