// The file picker dialog: initial directory and mask, the phases, the listing, messages, drives.
#include <unistd.h>

#include <cstring>

#include "pc/cp866.h"
#include "tests/textui/file_picker_fixture.h"

namespace {

using S = FilePickerTest::Step;

// In CP866 each character is one byte, so size() is also the message's width in screen columns.
// The checks of the message row pad and cut by it.
const std::string BAD_PATH = "Неверно задан путь, устройство или каталог пуст"_cp;
const std::string TOO_LONG = "Слишком длиная спецификация файла"_cp;

// Cases queue their whole script first and then call run(), because the picker does not return
// until it ends. Screen checks therefore work on shots taken along the way.
class PickerDialogTest : public FilePickerTest {
 protected:
  // The base SetUp has to come first: it creates the scratch root and the drive folders that the
  // tree is built in.
  void SetUp() override {
    FilePickerTest::SetUp();
    make_data_tree();
    make_file("volume_label1/readme.txt", 3);
  }
  // The text of the directory field (after its scroll mark) and of the mask, up to the first blank.
  static std::string field(size_t shot, int row) {
    // The cut ends before column 68. A text without a blank is returned whole, since find() then
    // gives npos.
    std::string s = shot_bytes(shot, row, 12, 56);
    return s.substr(0, s.find(' '));
  }
  static std::string list_row(size_t shot, int i) {
    std::string s = shot_bytes(shot, LIST_ROW + i, LIST_COL, 35);
    // For a row of blanks find_last_not_of() gives npos, and npos + 1 is 0, so the result is an
    // empty string and not an error.
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
};

// The buffer is split at its last backslash or at the drive colon. The extension of the file name
// replaces the mask passed in, so D:FILE.DAT gives D: and *.DAT. D:\DATA without a final backslash
// counts as a file name with no extension, so the directory is D: and *.frq stays.
TEST_F(PickerDialogTest, InitialDirectoryAndMaskThenCancel) {
  struct Case {
    const char* buffer;
    // A null mask stands for *.* as the second "" case shows.
    const char* mask;
    std::vector<S> before;  // keys up to the shot of the input window
    const char* dirShown;
    const char* maskShown;
    // Keys from the shot to the end of the run. Without a closing key here the picker would go on
    // waiting.
    std::vector<S> after;
    // Esc gives the directory back with a final backslash, though the field shows it without one.
    const char* result;
  } cases[] = {
      {"D:\\DATA\\20261221.FRQ", "*.frq", {}, "D:\\DATA", "*.FRQ", {KEY_ESC}, "D:\\DATA\\"},
      {"D:FILE.DAT", "*.frq", {}, "D:", "*.DAT", {KEY_ESC}, "D:\\"},
      {"FILE.DAT", "*.frq", {}, "C:\\WORK", "*.DAT", {KEY_ESC}, "C:\\WORK\\"},
      {"", nullptr, {}, "C:\\WORK", "*.*", {KEY_ESC}, "C:\\WORK\\"},
      {"d:\\data\\old\\ tail.x", "*.frq", {}, "D:\\DATA\\OLD", "*.frq", {KEY_ESC}, "D:\\DATA\\OLD\\"},
      {"D:\\DATA", "*.frq", {}, "D:", "*.frq", {KEY_ESC}, "D:\\"},
      // Esc in the mask field; a bare drive letter gets its colon on the way there.
      {"D:\\DATA\\x.dat", "*.frq", {KEY_ENTER}, "D:\\DATA", "*.dat", {KEY_ESC}, "D:\\DATA\\"},
      {"", "*.frq", {"D", KEY_ENTER}, "D:", "*.frq", {KEY_ESC}, "D:\\"},
  };
  for (const Case& c : cases) {
    // The shots are static and outlive a run, so they are cleared to make index 0 this case's
    // screen.
    shots_.clear();
    play(c.before);
    shoot();
    play(c.after);
    // The sort order has no effect here, as no case gets as far as the listing.
    Outcome o = run(c.buffer, c.mask, 1);
    EXPECT_EQ(o.result, PICKER_CANCELLED) << c.buffer;
    EXPECT_EQ(o.buffer, c.result) << c.buffer;
    ASSERT_EQ(shots_.size(), 1u) << c.buffer;
    EXPECT_EQ(field(0, DIR_ROW), c.dirShown) << c.buffer;
    EXPECT_EQ(field(0, MASK_ROW), c.maskShown) << c.buffer;
  }
}

// The first two Enters usually pass the directory and mask fields, and the keys after them act on
// the listing. In "file chosen" the descending list is OLD, NEW, .., 20261222, 20261221, 20261220,
// so four Downs from the first entry reach 20261221.
TEST_F(PickerDialogTest, ListingFlows) {
  const S outside = S::click(2, 70);
  struct Case {
    const char* what;
    const char* buffer;
    int sortOrder;
    // Text typed on entering a field replaces what it held: "D" over D:\DATA leads to the root of
    // D, not to a longer path.
    std::vector<S> keys;
    // The length of the chosen path, or -1 when nothing was chosen.
    int result;
    // The buffer after the run: a full path on a choice, else the directory. Esc leaves a final
    // backslash on it, a click outside does not.
    const char* path;
  } cases[] = {
      {"file chosen",
       "D:\\DATA\\20261221.FRQ",
       1,
       {KEY_ENTER, KEY_ENTER, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_ENTER},
       20,
       "D:\\DATA\\20261221.frq"},
      {"subdirectory entered",
       "D:\\DATA\\",
       1,
       {KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_DOWN, KEY_ENTER},
       24,
       "D:\\DATA\\OLD\\20251231.frq"},
      // Ascending: .., NEW, OLD. Going up opens on OLD, not on the first entry.
      {"Ctrl+PgUp goes up",
       "D:\\DATA\\OLD\\",
       0,
       {KEY_ENTER, KEY_ENTER, KEY_CTRL_PGUP, KEY_ENTER, KEY_DOWN, KEY_ENTER},
       24,
       "D:\\DATA\\OLD\\20251231.frq"},
      {"choosing .. goes up",
       "D:\\DATA\\OLD\\",
       0,
       {KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_DOWN, KEY_ENTER},
       24,
       "D:\\DATA\\OLD\\20251231.frq"},
      // The root D: holds DATA and readme.txt: without a parent entry the file is second.
      {"root, Ctrl+PgUp lists it again",
       "D:\\",
       0,
       {KEY_ENTER, KEY_ENTER, KEY_CTRL_PGUP, KEY_DOWN, KEY_ENTER},
       13,
       "D:\\readme.txt"},
      {"typed drive letter", "", 0, {"D", KEY_ENTER, KEY_ENTER, KEY_DOWN, KEY_ENTER}, 13, "D:\\readme.txt"},
      {"Up in the mask field",
       "D:\\DATA\\",
       0,
       {KEY_ENTER, KEY_UP, "D", KEY_ENTER, KEY_ENTER, KEY_DOWN, KEY_ENTER},
       13,
       "D:\\readme.txt"},
      {"Down in the mask field",
       "D:\\DATA\\",
       0,
       {KEY_ENTER, KEY_DOWN, "D", KEY_ENTER, KEY_ENTER, KEY_DOWN, KEY_ENTER},
       13,
       "D:\\readme.txt"},
      {"Esc in the list", "D:\\DATA\\", 1, {KEY_ENTER, KEY_ENTER, KEY_ESC, KEY_ESC}, -1, "D:\\DATA\\"},
      {"click outside the list", "D:\\DATA\\", 1, {KEY_ENTER, KEY_ENTER, outside}, -1, "D:\\DATA"},
      // The click ends the directory field, goes to the listing and ends it there.
      {"click outside the input", "D:\\DATA\\", 1, {outside}, -1, "D:\\DATA"},
      // A click elsewhere in the input window leads to the mask field.
      {"click in the input window",
       "D:\\DATA\\",
       1,
       {S::click(14, 40), "*.txt", KEY_ENTER, KEY_END, KEY_ENTER},
       17,
       "D:\\DATA\\notes.txt"},
  };
  for (const Case& c : cases) {
    play(c.keys);
    // The mask *.* applies only where the buffer names no file. "file chosen" takes its mask from
    // .FRQ, which keeps notes.txt out of the count of Downs.
    Outcome o = run(c.buffer, "*.*", c.sortOrder);
    EXPECT_EQ(o.result, c.result) << c.what;
    EXPECT_EQ(o.buffer, c.path) << c.what;
    // The sign is tested first because -1 cast to size_t would become a huge number.
    if (c.result >= 0) { EXPECT_EQ(size_t(c.result), o.buffer.size()) << c.what; }
  }
}

// Each order sorts within the groups, so subdirectories stay before files both ways. Descending
// puts .. last among the subdirectories, not last in the list.
TEST_F(PickerDialogTest, SortOrders) {
  struct Case {
    int sortOrder;
    // Beginnings of the rows. The comparison cuts each row to the expected length, so extension,
    // size and date are left out.
    std::vector<std::string> rows;
  } cases[] = {
      {0, {" ..\\", " NEW\\", " OLD\\", " 20261220", " 20261221", " 20261222"}},
      {1, {" OLD\\", " NEW\\", " ..\\", " 20261222", " 20261221", " 20261220"}},
  };
  for (const Case& c : cases) {
    shots_.clear();
    // The first Esc leaves the listing for the directory field, the second one cancels the picker.
    play({KEY_ENTER, KEY_ENTER, S::shot(), KEY_ESC, KEY_ESC});
    EXPECT_EQ(run("D:\\DATA\\20261221.FRQ", "*.frq", c.sortOrder).result, PICKER_CANCELLED);
    ASSERT_EQ(shots_.size(), 1u);
    for (size_t i = 0; i < c.rows.size(); ++i)
      EXPECT_EQ(list_row(0, int(i)).substr(0, c.rows[i].size()), c.rows[i]) << c.sortOrder << " row " << i;
    // Six entries match, so row 6 is the first one that must be blank.
    EXPECT_EQ(list_row(0, 6), "") << "notes.txt does not match the mask";
    EXPECT_EQ(shot_at(0, LIST_ROW, LIST_COL), 0x1E) << "the first entry is highlighted";
    EXPECT_EQ(shot_at(0, LIST_ROW + 1, LIST_COL), 0x3E);
    // One blank and the seven characters of D:\DATA make 8, and 72 more blanks fill the 80
    // columns. The whole row is compared, so remains of a longer path would be noticed.
    EXPECT_EQ(shot_bytes(0, STATUS_ROW, 0, 80), " D:\\DATA" + std::string(72, ' '));
    EXPECT_EQ(shot_at(0, STATUS_ROW, 79), 0x20);
  }
  // Any other order keeps the searches': the parent first, subdirectories before files.
  shots_.clear();
  play({KEY_ENTER, KEY_ENTER, S::shot(), KEY_ESC, KEY_ESC});
  run("D:\\DATA\\", "*.frq", 2);
  ASSERT_EQ(shots_.size(), 1u);
  EXPECT_EQ(list_row(0, 0), " ..\\");
  // Rows 1 and 2 are the subdirectories, rows 3 to 5 the .frq files. Only the kind is checked,
  // because the order within a group is whatever the search returns.
  for (int i = 1; i < 6; ++i) EXPECT_EQ(list_row(0, i).back() == '\\', i < 3) << list_row(0, i);
}

// Ascending order puts OLD third, after .. and NEW, so a highlight on row 2 cannot be mistaken for
// the default first entry.
TEST_F(PickerDialogTest, GoingUpOpensOnTheDirectoryLeft) {
  play({KEY_ENTER, KEY_ENTER, KEY_CTRL_PGUP, S::shot(), KEY_ESC, KEY_ESC});
  run("D:\\DATA\\OLD\\", "*.frq", 0);
  ASSERT_EQ(shots_.size(), 1u);
  // The eighth character must be a blank. It would be a backslash if the status line still showed
  // D:\DATA\OLD.
  EXPECT_EQ(shot_bytes(0, STATUS_ROW, 1, 8), "D:\\DATA ");
  EXPECT_EQ(list_row(0, 2), " OLD\\");
  EXPECT_EQ(shot_at(0, LIST_ROW + 2, LIST_COL), 0x1E);
  EXPECT_EQ(shot_at(0, LIST_ROW, LIST_COL), 0x3E);
}

TEST_F(PickerDialogTest, EntryLinesOfFiles) {
  make_dir("volume_label1/misc");
  // Dates are given explicitly, as the expected lines contain them. The year is shown by its last
  // two digits, 2001 as 01.
  make_file("volume_label1/misc/big.dat", 1234, 5, 3, 2001);
  make_file("volume_label1/misc/empty.dat", 0, 1, 1, 1999);
  make_file("volume_label1/misc/.secret.dat", 5, 31, 12, 2026);
  play({KEY_ENTER, KEY_ENTER, S::shot(), KEY_ESC, KEY_ESC});
  run("D:\\MISC\\", "*.dat", 0);
  ASSERT_EQ(shots_.size(), 1u);
  EXPECT_EQ(list_row(0, 0), " ..\\");
  EXPECT_EQ(list_row(0, 1), " big      .dat      1234  05.03.01");
  EXPECT_EQ(list_row(0, 2), " empty    .dat         0  01.01.99");
  // The short name secret~1 fills all eight name columns, so the hidden mark B0h in the ninth
  // stands directly before the extension.
  EXPECT_EQ(list_row(0, 3), " secret~1\xB0.dat         5  31.12.26") << "a host dot-file is hidden";
  EXPECT_EQ(shot_at(0, LIST_ROW + 2, LIST_COL), 0x3E);
}

TEST_F(PickerDialogTest, Messages) {
  struct Case {
    const char* what;
    const char* buffer;
    // Buffer size with the closing null. At 20 the pattern D:\DATA\OLD\*.frq (17 characters) fits
    // but the file path (24) does not. At 14 the directory (12) fits but the pattern does not. At
    // 6 even C:\WORK is too long.
    int size;
    std::vector<S> keys;  // up to the directory field that shows the message
    // BAD_PATH also stands for a listing without entries: A's root is empty and, being a root, has
    // no .. to show.
    std::string message;
    const char* result;  // the buffer after Esc
  } cases[] = {
      {"missing directory", "D:\\NOPE\\", 81, {KEY_ENTER, KEY_ENTER}, BAD_PATH, "D:\\NOPE\\"},
      {"empty root", "A:\\", 81, {KEY_ENTER, KEY_ENTER}, BAD_PATH, "A:\\"},
      {"no such drive", "Q:\\", 81, {KEY_ENTER, KEY_ENTER}, BAD_PATH, "Q:\\"},
      {"file path too long",
       "D:\\DATA\\OLD\\",
       20,
       {KEY_ENTER, KEY_ENTER, KEY_DOWN, KEY_ENTER},
       TOO_LONG,
       "D:\\DATA\\OLD\\"},
      {"search pattern too long", "D:\\DATA\\OLD\\", 14, {KEY_ENTER, KEY_ENTER}, TOO_LONG, "D:\\DATA\\OLD\\"},
      {"current directory too long", "", 6, {}, TOO_LONG, "\\"},
      {"Esc in the list clears it",
       "D:\\NOPE\\",
       81,
       {KEY_ENTER, KEY_ENTER, "D:\\DATA", KEY_ENTER, KEY_ENTER, KEY_ESC},
       "",
       "D:\\DATA\\"},
  };
  for (const Case& c : cases) {
    shots_.clear();
    play(c.keys);
    shoot();
    play({KEY_ESC});
    Outcome o = run(c.buffer, "*.frq", 0, c.size);
    EXPECT_EQ(o.result, PICKER_CANCELLED) << c.what;
    EXPECT_EQ(o.buffer, c.result) << c.what;
    ASSERT_EQ(shots_.size(), 1u) << c.what;
    std::string row = shot_bytes(0, MESSAGE_ROW, 12, 57);
    // The full 57 columns are compared, so an empty message means a cleared row. A message longer
    // than 57 would make the subtraction wrap around, as size() is unsigned.
    EXPECT_EQ(row, c.message + std::string(57 - c.message.size(), ' ')) << c.what;
    if (!c.message.empty()) {
      EXPECT_EQ(shot_at(0, MESSAGE_ROW, 12), 0x74) << c.what;  // red on the window's grey
    }
  }
}

// A diskette drive without its diskette: the program's handler is asked, and its cancel
// leaves the message in the directory field.
TEST_F(PickerDialogTest, CriticalErrorsGoToTheProgramsHandler) {
  // Static, so that the lambda can count without a capture. With a capture it would not convert to
  // a plain function pointer.
  static int calls;
  calls = 0;
  g_tui.critHandler = [](const dos::CritError&) {
    ++calls;
    return int(dos::CRIT_FAIL);
  };
  // Cleared beforehand, so that finding the program's handler here after the run shows that it was
  // installed in between.
  dos::dos_set_crit_handler(nullptr);
  // Without its host folder drive A behaves as if it had no diskette. rmdir() succeeds only while
  // the folder is empty, so nothing may be put in it before.
  ASSERT_EQ(rmdir(host("a").c_str()), 0);
  play({KEY_ENTER, KEY_ENTER, S::shot(), KEY_ESC});
  Outcome o = run("A:\\", "*.frq", 0);
  EXPECT_EQ(o.result, PICKER_CANCELLED);
  EXPECT_EQ(o.buffer, "A:\\");
  // One picker run may meet the error more than once, so only a minimum is required.
  EXPECT_GE(calls, 1);
  EXPECT_EQ(dos::dos_crit_handler(), g_tui.critHandler);
  ASSERT_EQ(shots_.size(), 1u);
  EXPECT_EQ(shot_bytes(0, MESSAGE_ROW, 12, int(BAD_PATH.size())), BAD_PATH);
}

// Drive row: A removable, C and D fixed, E remote; D's current directory D:\DATA\OLD.
class PickerDrivesTest : public PickerDialogTest {
 protected:
  void SetUp() override {
    PickerDialogTest::SetUp();
    // This sets D's own current directory and leaves C as the current drive. It needs the tree
    // that the base SetUp has made.
    ASSERT_EQ(dos::dos_chdir("D:\\DATA\\OLD"), 0);
  }
  // Eleven columns, so VOLUME_LABEL1 appears as VOLUME_LABE.
  static std::string label(size_t shot) { return shot_bytes(shot, DRIVES_ROW, LABEL_COL, 11); }
  // The letter shown selected, or '-' when none is.
  static char selected(size_t shot) {
    char found = '-';
    // Columns 20 to 23 hold A, C, D and E. If several were shown selected, the last would be
    // reported.
    for (int i = 0; i < 4; ++i)
      if (shot_at(shot, DRIVES_ROW, LETTERS_COL + i) == 0x30) found = char(shot_ch(shot, DRIVES_ROW, LETTERS_COL + i));
    return found;
  }
};

TEST_F(PickerDrivesTest, LettersLabelsAndKeys) {
  const S shot = S::shot();
  // Up enters the row on C, the current drive, though the field shows D:\DATA. Right goes to D,
  // two more pass E and wrap to A, and Left wraps back to E. Letters jump directly in either case.
  // Enter returns to the directory field, which the eighth shot shows.
  play({shot, KEY_UP, shot, KEY_RIGHT, shot, KEY_RIGHT, KEY_RIGHT, shot, KEY_LEFT, shot, "d", shot, "c", "E", shot,
        KEY_ENTER, shot, KEY_ESC});
  Outcome o = run("D:\\DATA\\", "*.frq", 1);
  EXPECT_EQ(o.result, PICKER_CANCELLED);
  EXPECT_EQ(o.buffer, "E:\\\\") << "E's current directory is its root";
  ASSERT_EQ(shots_.size(), 8u);
  // The caption takes seven columns from 13, which puts the first letter at column 20,
  // LETTERS_COL.
  EXPECT_EQ(shot_bytes(0, DRIVES_ROW, 13, 11), "ДИСКИ: ACDE"_cp);
  EXPECT_EQ(shot_at(0, DRIVES_ROW, 13), 0x74);
  const uint8_t letterAttrs[] = {0x70, 0x70, 0x70, 0x78};  // E remote: dark grey
  for (int i = 0; i < 4; ++i) EXPECT_EQ(shot_at(0, DRIVES_ROW, LETTERS_COL + i), letterAttrs[i]) << i;
  struct Shown {
    char selected;
    const char* label;
  } steps[] = {{'-', "           "}, {'C', "C          "}, {'D', "VOLUME_LABE"}, {'A', "           "},
               {'E', "NET        "}, {'D', "VOLUME_LABE"}, {'E', "NET        "}};
  // The eighth shot is left out, since by then the drive row has been left.
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(selected(i), steps[i].selected) << "shot " << i;
    EXPECT_EQ(label(i), steps[i].label) << "shot " << i;
    if (steps[i].selected != '-') {
      int col = LETTERS_COL + int(std::strchr("ACDE", steps[i].selected) - "ACDE");
      // The cursor has to stand on the selected letter. For D the index is 2 and the column 22, so
      // the word is 11 << 8 | 22, or 0B16h.
      EXPECT_EQ(cursors_[i], uint16_t(DRIVES_ROW << 8 | col)) << "shot " << i;
    }
  }
  EXPECT_EQ(field(7, DIR_ROW), "E:\\");
}

TEST_F(PickerDrivesTest, ClicksAndEsc) {
  const S outside = S::click(2, 70);
  struct Case {
    const char* what;
    // Up, Right selects D. Accepting it puts D's current directory, D:\DATA\OLD, in the field,
    // while Esc keeps D:\DATA, so the final buffer tells the two apart.
    std::vector<S> keys;
    int result;
    const char* buffer;
  } cases[] = {
      {"accept D", {KEY_UP, KEY_RIGHT, KEY_ENTER, KEY_ESC}, -1, "D:\\DATA\\OLD\\"},
      {"Down accepts", {KEY_UP, KEY_RIGHT, KEY_DOWN, KEY_ESC}, -1, "D:\\DATA\\OLD\\"},
      {"Esc keeps the directory", {KEY_UP, KEY_RIGHT, KEY_ESC, KEY_ESC}, -1, "D:\\DATA\\"},
      {"click on a letter from the field",
       {S::click(DRIVES_ROW, LETTERS_COL + 2), KEY_ENTER, KEY_ESC},
       -1,
       "D:\\DATA\\OLD\\"},
      {"click left of the letters: the first", {KEY_UP, S::click(DRIVES_ROW, 15), KEY_ENTER, KEY_ESC}, -1, "A:\\\\"},
      {"click past the letters: the last", {KEY_UP, S::click(DRIVES_ROW, 40), KEY_ENTER, KEY_ESC}, -1, "E:\\\\"},
      // Accepted by the click, which then ends the directory field and the listing.
      {"click elsewhere accepts", {KEY_UP, KEY_RIGHT, outside}, -1, "D:\\DATA\\OLD"},
      {"chosen drive listed",
       {KEY_UP, KEY_RIGHT, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_DOWN, KEY_ENTER},
       24,
       "D:\\DATA\\OLD\\20251231.frq"},
  };
  for (const Case& c : cases) {
    play(c.keys);
    Outcome o = run("D:\\DATA\\", "*.frq", 1);
    EXPECT_EQ(o.result, c.result) << c.what;
    EXPECT_EQ(o.buffer, c.buffer) << c.what;
  }
  // Drives count from 0 for A, so 2 is C, which the fixture made current. Picking D or E must not
  // leave the program on that drive.
  EXPECT_EQ(dos::dos_get_drive(), 2) << "the current drive is given back";
}

}  // namespace
