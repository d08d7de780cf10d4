// The platform settings parser: settings text and environment in, settings and problems out.
#include "pc/platform_config.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

// The settings as one line: drives, printers, adapter, font, then the problems.
std::string summary(const pc::PlatformConfig& c) {
  // Drives, printers and the adapter are printed even at their defaults, so a case also shows that
  // its lines left the other settings alone.
  std::string s;
  // Drives come in the order the parser holds them. The expected texts put A before the default C,
  // so that order is by letter and not by line.
  for (const pc::DriveConfig& d : c.drives)
    s += std::string(1, d.letter) + "=" + d.hostDir + (d.removable ? " removable" : "") + (d.remote ? " remote" : "") +
         "; ";
  s += "prn=" + c.prn + "; lpt1=" + c.lpt1 + "; " + (c.monochrome ? "mono" : "vga");
  // The font appears only when it differs from the default, which keeps the default path out of
  // the expected texts.
  if (c.fontPath != pc::PlatformConfig{}.fontPath) s += "; font=" + c.fontPath;
  // Each problem follows " | " in the parser's order, so a case without that mark in its expected
  // text also demands that nothing was reported.
  for (const std::string& p : c.problems) s += " | " + p;
  return s;
}

// One parser call: text is the content of the settings file, env the variables as name and value
// pairs, expected the whole summary line.
struct Case {
  const char* what;
  const char* text;
  pc::ConfigEnvironment env;
  const char* expected;
};

// An ignored line or variable leaves the value that held before it: with "video = mono" in the
// file and an unusable TIRVA_VIDEO the result is still mono. TIRVA_CONFIG is passed in one case
// and must cause no problem entry, although it sets nothing in the summary.
const Case CASES[] = {
    {"defaults", "", {}, "C=/; prn=lp; lpt1=lp; vga"},
    {"keys in any case",
     "PRN = file:/tmp/t.prn\nDrive.a = /media/usb/\nDRIVE.A.Removable = 1\ndrive.n = /mnt/server\ndrive.N.REMOTE = "
     "yes\n",
     {},
     "A=/media/usb removable; C=/; N=/mnt/server remote; prn=file:/tmp/t.prn; lpt1=lp; vga"},
    {"word values in any case",
     "video = Mono\ndrive.A = /a\ndrive.a.removable = TRUE\nlpt1 = LP\n",
     {},
     "A=/a removable; C=/; prn=lp; lpt1=LP; mono"},
    {"VGA is colour", "video = VGA\n", {}, "C=/; prn=lp; lpt1=lp; vga"},
    {"'#' inside a word is kept",
     "lpt1 = file:/home/op/graph#1.prn\ndrive.E = /data/hash#dir\nprn = command:lpr -J#1\n",
     {},
     "C=/; E=/data/hash#dir; prn=command:lpr -J#1; lpt1=file:/home/op/graph#1.prn; vga"},
    {"'#' after a blank or at the start is a comment",
     "# settings\n  # indented\nprn = file:/t.prn # the table\nvideo = mono\t#tab\n#video = vga\n",
     {},
     "C=/; prn=file:/t.prn; lpt1=lp; mono"},
    {"carriage returns and blanks around",
     "  prn\t=  lp  \r\nfont=/f.psf\r\n",
     {},
     "C=/; prn=lp; lpt1=lp; vga; font=/f.psf"},
    {"unknown key named with its line",
     "prn = lp\n\nprinter = lp\ndrive.AB = /x\n",
     {},
     "C=/; prn=lp; lpt1=lp; vga | tirva.cfg:3: unknown key \"printer\", ignored"
     " | tirva.cfg:4: unknown key \"drive.AB\", ignored"},
    {"unusable values keep the defaults",
     "video = colour\ndrive.A = media/usb\ndrive.C.remote = maybe\nprn = ftp://x\nlpt1 = command:lp -t 'open\nfont =\n",
     {},
     "C=/; prn=lp; lpt1=lp; vga"
     " | tirva.cfg:1: video = \"colour\" cannot be used (vga or mono), ignored"
     " | tirva.cfg:2: drive.A = \"media/usb\" cannot be used (an absolute host folder), ignored"
     " | tirva.cfg:3: drive.C.remote = \"maybe\" cannot be used (1 or 0), ignored"
     " | tirva.cfg:4: prn = \"ftp://x\" cannot be used (lp, lp:QUEUE, file:PATH, device:PATH or command:PROGRAM), "
     "ignored"
     " | tirva.cfg:5: lpt1 = \"command:lp -t 'open\" cannot be used (lp, lp:QUEUE, file:PATH, device:PATH or "
     "command:PROGRAM), ignored"
     " | tirva.cfg:6: font = \"\" cannot be used (a PSF font file), ignored"},
    {"a line that is no setting",
     "prn lp\n",
     {},
     "C=/; prn=lp; lpt1=lp; vga | tirva.cfg:1: \"prn lp\" is not a setting (key = value), ignored"},
    {"the later line wins", "prn = file:/a\nprn = file:/b\n", {}, "C=/; prn=file:/b; lpt1=lp; vga"},
    {"environment over the file",
     "prn = file:/a\nvideo = mono\n",
     {{"TIRVA_PRN", "command:lpr -P office"},
      {"TIRVA_VIDEO", "VGA"},
      {"TIRVA_DRIVE_B", "/mnt/b"},
      {"TIRVA_DRIVE_B_REMOVABLE", "on"},
      {"TIRVA_CONFIG", "/etc/x.cfg"}},
     "B=/mnt/b removable; C=/; prn=command:lpr -P office; lpt1=lp; vga"},
    {"an empty variable is unset", "prn = file:/a\n", {{"TIRVA_PRN", ""}}, "C=/; prn=file:/a; lpt1=lp; vga"},
    {"an unusable variable is named and the file holds",
     "video = mono\n",
     {{"TIRVA_VIDEO", "hercules"}},
     "C=/; prn=lp; lpt1=lp; mono | TIRVA_VIDEO: \"hercules\" cannot be used (vga or mono), ignored"},
};

TEST(PlatformConfigParse, TextAndEnvironmentToSettings) {
  // No file name is passed here, so the problems carry the default name tirva.cfg. A failed case
  // is reported by its description and the loop goes on.
  for (const Case& c : CASES) EXPECT_EQ(summary(pc::platform_config_parse(c.text, c.env)), c.expected) << c.what;
}

TEST(PlatformConfigParse, ProblemsNameTheFileGiven) {
  pc::PlatformConfig c = pc::platform_config_parse("\nvidoe = mono\n", {}, "/opt/tirva/tirva.cfg");
  // Must be an ASSERT, because the next check reads element 0.
  ASSERT_EQ(c.problems.size(), 1u);
  EXPECT_EQ(c.problems[0], "/opt/tirva/tirva.cfg:2: unknown key \"vidoe\", ignored");
}

// The example installed beside the programs: as shipped it changes nothing; every
// setting it shows, once uncommented, is a known key with a usable value.
TEST(PlatformConfigParse, InstalledExampleShowsEveryKeyCommentedOut) {
  // TIRVA_SOURCE_DIR has to be a string literal, as it is joined to the path at compile time.
  std::ifstream in(TIRVA_SOURCE_DIR "/data/tirva.cfg");
  ASSERT_TRUE(in);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(summary(pc::platform_config_parse(text.str(), {})), "C=/; prn=lp; lpt1=lp; vga");
  // Matches only "# ", a key of letters, digits and dots, then " = " and the value. Explanations
  // in the example must not take this form, or they would be uncommented too, and a setting
  // written as "#prn=lp" would stay a comment.
  const std::regex setting("^# ([A-Za-z0-9.]+ = .*)$");
  std::string uncommented, line;
  // A line that does not match passes through unchanged, so prose stays a comment while "# prn =
  // lp" becomes "prn = lp".
  for (std::istringstream lines(text.str()); std::getline(lines, line);)
    uncommented += std::regex_replace(line, setting, "$1") + "\n";
  // These values repeat those shown in data/tirva.cfg, so the two must be changed together. An
  // unknown key or unusable value there would add a " | " entry and fail the comparison.
  EXPECT_EQ(summary(pc::platform_config_parse(uncommented, {})),
            "A=/media/usb removable; C=/; N=/mnt/server remote; prn=command:lpr -P dotmatrix; "
            "lpt1=file:/home/op/graph.prn; vga");
}

}  // namespace
