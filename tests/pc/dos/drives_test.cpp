// Current drive and directory, drive IOCTLs, date and time.
#include <gtest/gtest.h>

#include "dos_fixture.h"
#include "pc/clock.h"

namespace {

class Drives : public DosTest {};

TEST_F(Drives, CurrentDriveAndDirectory) {
  make_dir("c/LOG");
  make_dir("c/LOG/D");
  // The result is a number of drives, not a success code: it is 5 although only A: and C: are
  // mapped. Drives count from 0 here.
  EXPECT_EQ(dos::dos_set_drive(0), 5);  // LASTDRIVE at least E
  EXPECT_EQ(dos::dos_get_drive(), 0);
  dos::dos_set_drive(7);  // no H: nothing changes
  EXPECT_EQ(dos::dos_get_drive(), 0);
  EXPECT_EQ(dos::dos_chdir("C:\\log\\d"), 0);  // another drive's directory
  EXPECT_EQ(dos::dos_get_drive(), 0);
  char buf[64];
  // Here 3 is C: and 0 the current drive, unlike the numbering of dos_set_drive. The text has no
  // drive or leading backslash, so a root directory gives an empty string.
  ASSERT_EQ(dos::dos_get_cwd(3, buf), 0);
  EXPECT_STREQ(buf, "LOG\\D");
  ASSERT_EQ(dos::dos_get_cwd(0, buf), 0);
  EXPECT_STREQ(buf, "");
  dos::dos_set_drive(2);
  // Relative to the LOG\D that was set on C: while A: was current.
  EXPECT_EQ(dos::dos_chdir(".."), 0);
  ASSERT_EQ(dos::dos_get_cwd(0, buf), 0);
  EXPECT_STREQ(buf, "LOG");
  EXPECT_EQ(dos::dos_chdir("NOWHERE"), -1);
  EXPECT_EQ(dos::dos_error(), dos::ERR_PATH_NOT_FOUND);
  EXPECT_EQ(dos::dos_get_cwd(8, buf), -1);
  EXPECT_EQ(dos::dos_error(), dos::ERR_INVALID_DRIVE);
}

TEST_F(Drives, IoctlAnswersFromTheSettings) {
  // 0 means removable, 1 fixed, and -1 that the drive is not mapped.
  EXPECT_EQ(dos::dos_ioctl_removable(1), 0);  // A: removable by the settings
  EXPECT_EQ(dos::dos_ioctl_removable(3), 1);
  EXPECT_EQ(dos::dos_ioctl_removable(2), -1);
  EXPECT_EQ(dos::dos_error(), dos::ERR_INVALID_DRIVE);
  pc::PlatformConfig cfg = cfg_;
  cfg.drives.push_back({'N', root_, false, true});
  configure(cfg);
  // Starts with all bits set, so finding 0x1000 clear proves that the call stored an answer for
  // the local drive.
  uint16_t dx = 0xFFFF;
  EXPECT_EQ(dos::dos_ioctl_remote(3, &dx), 0);
  EXPECT_EQ(dx & 0x1000, 0);
  EXPECT_EQ(dos::dos_ioctl_remote(14, &dx), 0);
  EXPECT_EQ(dx & 0x1000, 0x1000);
  EXPECT_EQ(dos::dos_ioctl_remote(2, &dx), -1);
  EXPECT_EQ(dos::dos_ioctl_drive_map(1), 0);
  EXPECT_EQ(dos::dos_ioctl_drive_map(2), -1);
  EXPECT_TRUE(dos::dos_drive_exists(1));
  EXPECT_FALSE(dos::dos_drive_exists(2));
  EXPECT_TRUE(dos::dos_drive_exists(14));
}

TEST_F(Drives, DateAndTimeFromTheMachineClock) {
  // The last argument is milliseconds since midnight: 13:05:07.890 is 47107890. The 890 ms come
  // back as 89 hundredths.
  pc::clock_use_virtual(2024, 1, 31, ((13 * 60 + 5) * 60 + 7) * 1000 + 890);
  dos::Date d = dos::dos_get_date();
  dos::Time t = dos::dos_get_time();
  // The real clock returns before the checks, so nothing after this point runs on the virtual one.
  pc::clock_use_real();
  EXPECT_EQ(d.year, 2024);
  EXPECT_EQ(d.month, 1);
  EXPECT_EQ(d.day, 31);
  EXPECT_EQ(d.dayOfWeek, 3);  // a Wednesday
  EXPECT_EQ(t.hour, 13);
  EXPECT_EQ(t.minute, 5);
  EXPECT_EQ(t.second, 7);
  EXPECT_EQ(t.hundredths, 89);
}

}  // namespace
