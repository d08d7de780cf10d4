// The file picker dialog: directory field, drive row, mask field, then the listing.
#include "textui/file_picker.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "pc/cp866.h"
#include "pc/dos.h"
#include "textui/file_picker_entries.h"
#include "textui/input.h"
#include "textui/line_edit.h"
#include "textui/pick_list.h"
#include "textui/screen.h"
#include "textui/textui_state.h"

namespace {

// A modal dialog that lets the operator choose a file, run as a small state machine. file_picker
// opens the windows, derives a starting directory and mask, and then calls one function per phase;
// the phase it returns runs next, until Done. The phases share a Picker, whose buf is the caller's
// own buffer: it holds the directory while the dialog runs and the full path once a file is
// chosen. Errors are not shown where they arise but left in message, which the directory phase
// displays.
constexpr uint8_t ATTR_EDIT = 0x0F;
constexpr uint8_t ATTR_MESSAGE = 0x04;
constexpr uint8_t ATTR_SELECTED_DRIVE = 0x30;
constexpr uint8_t ATTR_REMOTE_DRIVE = 0x08;
// The drive caption is 7 characters from column 2, so the letters start at 9. At most 26 of them
// end before the label column.
constexpr int DRIVE_COLUMN = 9;
constexpr int LABEL_COLUMN = 46;
constexpr int LABEL_WIDTH = 11;

const char* const TITLE_LIST = " СПИСОК ФАЙЛОВ "_cp;
const char* const FOOTER_LIST = "    <Esc - возврат, Enter - выбор>"_cp;
const char* const TITLE_DIRECTORY = " Введите имя каталога : "_cp;
const char* const TITLE_MASK = " Введите шаблон имени файла : "_cp;
const char* const FOOTER_INPUT = "<Esc - выход>"_cp;
const char* const MSG_BAD_PATH = "Неверно задан путь, устройство или каталог пуст"_cp;
const char* const MSG_TOO_LONG = "Слишком длиная спецификация файла"_cp;

// Directory leads to Mask, Drives or Listing. Mask goes on to Listing or back, Drives goes back to
// Directory, and Listing ends the dialog or returns to Directory.
enum class Phase { Directory, Mask, Drives, Listing, Done };

struct Drive {
  // One more than the number dos_set_drive takes, hence the drive - 1 in those calls.
  int number;  // 1 = A
  bool remote;
};

struct Picker {
  TextWindow list, status, input;
  char listFooter[48] = {};
  char* buf = nullptr;
  int size = 0;
  // Room for an 8.3 name: 8 + 1 + 3 characters and the terminator.
  char mask[13] = {};
  const char* message = "";
  // Name of the directory go_up has just left, so the parent's listing can open on it; empty
  // otherwise.
  char remembered[13] = {};
  Drive drives[26] = {};
  int driveCount = 0;
  int selected = 0;  // index into drives
  PickerListing listing;
};

// Row callback for pick_list. An index without an entry gives an empty row, which can happen when
// the folder changes under the list.
void entry_text(char* out, int index, void* listing) {
  const FileEntry* e = picker_entry(static_cast<PickerListing*>(listing), index);
  if (!e) {
    out[0] = '\0';
    return;
  }
  picker_entry_text(*e, out);
}

// Adds both strings or nothing: when they do not fit, buf is unchanged and the result is false.
// With size 10, "C:\DOS" takes a backslash and a two-character name, 6 + 1 + 2 + 1 for the
// terminator. Copying lb + 1 bytes brings the terminator along.
bool append(char* buf, int size, const char* a, const char* b = "") {
  size_t n = std::strlen(buf), la = std::strlen(a), lb = std::strlen(b);
  if (n + la + lb + 1 > size_t(size)) return false;
  std::memcpy(buf + n, a, la);
  std::memcpy(buf + n + la, b, lb + 1);
  return true;
}

void upper_ascii(char* s) {
  // The cast matters for CP866 letters above 0x7F, which as negative char values would be invalid
  // arguments to toupper.
  for (; *s; ++s) *s = char(std::toupper(static_cast<unsigned char>(*s)));
}

void scan_drives(Picker& p) {
  int current = dos::dos_get_drive();
  // Selecting the drive that is already current changes nothing; the call is made for its return
  // value, the number of drive letters.
  int n = dos::dos_set_drive(current);
  p.driveCount = 0;
  for (int d = 1; d <= n && d <= 26; ++d) {
    uint16_t dx = 0;
    // An error means there is no such drive, so gaps between letters are left out of the row.
    if (dos::dos_ioctl_remote(d, &dx) != 0) continue;
    if (d <= 2) {
      int owner = dos::dos_ioctl_drive_map(d);
      if (owner != 0 && owner != d) continue;  // a phantom second floppy
    }
    p.drives[p.driveCount++] = Drive{d, (dx & 0x1000) != 0};
  }
  // The first drive stays selected if the current one did not make the list.
  p.selected = 0;
  for (int i = 0; i < p.driveCount; ++i)
    if (p.drives[i].number == current + 1) p.selected = i;
}

void draw_drives(Picker& p, bool showSelection) {
  win_write_at(&p.input, 0, 2, "ДИСКИ: "_cp, ATTR_MESSAGE);
  for (int i = 0; i < p.driveCount; ++i) {
    // Drive number 3 gives 'A' + 3 - 1 = 'C'. One column per drive is what lets drive_phase turn a
    // click's column into an index.
    char s[2] = {char('A' + p.drives[i].number - 1), '\0'};
    uint8_t attr = showSelection && i == p.selected ? ATTR_SELECTED_DRIVE
                   : p.drives[i].remote             ? ATTR_REMOTE_DRIVE
                                                    : p.input.attr;
    win_write_at(&p.input, 0, DRIVE_COLUMN + i, s, attr);
  }
}

// Fixed disks show their volume label; removable ones are not touched.
void draw_label(Picker& p) {
  char label[LABEL_WIDTH + 1];
  // Filled with blanks to the full width so that a short label, or none, wipes out the one drawn
  // before.
  std::memset(label, ' ', LABEL_WIDTH);
  label[LABEL_WIDTH] = '\0';
  int drive = p.drives[p.selected].number;
  if (dos::dos_ioctl_removable(drive) > 0) {
    int previous = dos::dos_get_drive();
    // The search pattern names no drive, so the drive has to be current for the search. The
    // operator's drive is put back afterwards, whether or not a label was found.
    dos::dos_set_drive(drive - 1);
    dos::FindData fd;
    if (dos::dos_find_first("*.*", dos::ATTR_VOLUME, &fd) == 0) {
      // DOS returns the label as a file name, with a dot after the eighth character; dropping it
      // joins the two parts of a longer label.
      int o = 0;
      for (const char* c = fd.name; *c && o < LABEL_WIDTH; ++c)
        if (*c != '.') label[o++] = *c;
    }
    dos::dos_set_drive(previous);
  }
  win_write_at(&p.input, 0, LABEL_COLUMN, label, p.input.attr);
}

void blank_message_row(Picker& p) {
  char blanks[81];
  int n = p.input.innerWidth - 1;
  if (n < 0) n = 0;
  if (n > 80) n = 80;
  std::memset(blanks, ' ', size_t(n));
  blanks[n] = '\0';
  win_write_at(&p.input, 3, 1, blanks, p.input.attr);
}

void open_input(Picker& p, const char* title) {
  p.input.title = title;
  win_draw_frame(&p.input);
}

// The directory of the caller's path, and a mask from its file name.
void initial_directory(Picker& p) {
  char* b = p.buf;
  if (*b) {
    if (char* blank = std::strchr(b, ' ')) *blank = '\0';
    char* bs = std::strrchr(b, '\\');
    char* colon = std::strrchr(b, ':');
    // The later of the last backslash and the last colon ends the directory part.
    char* sep = bs && (!colon || bs > colon) ? bs : colon;
    // "C:\DATA\LOG.TXT" gives the mask "*.TXT" and the directory "C:\DATA"; "C:LOG.TXT" leaves
    // "C:". The extension has to be read before the cut below. A name without a dot keeps the mask
    // it was given.
    if (char* dot = std::strchr(sep ? sep + 1 : b, '.')) {
      p.mask[0] = '*';
      std::strncpy(p.mask + 1, dot, 4);
      p.mask[5] = '\0';
    }
    if (!sep)
      b[0] = '\0';
    else if (sep == bs)
      *sep = '\0';
    else
      sep[1] = '\0';
  }
  // Reached with an empty buffer or a bare file name. dos_get_cwd gives the path without drive and
  // leading backslash, so both are put in front.
  if (!*b) {
    char cwd[65] = {};
    dos::dos_get_cwd(0, cwd);
    char dir[80];
    int n = std::snprintf(dir, sizeof dir, "%c:\\%s", 'A' + dos::dos_get_drive(), cwd);
    if (n < 0 || n >= p.size)
      p.message = MSG_TOO_LONG;
    else
      std::strcpy(b, dir);
  }
  upper_ascii(b);
}

// Draws the whole dialog but edits only the directory row. Enter, Down and a click elsewhere in
// the dialog lead to the mask; Up or a click on the drive row leads to the drives, and a click
// outside the dialog goes straight to the listing.
Phase directory_phase(Picker& p, int* result) {
  win_open(&p.input, 10, 10);
  open_input(p, TITLE_DIRECTORY);
  win_write_at(&p.input, 2, 1, p.mask, ATTR_EDIT);
  win_write_at(&p.input, 3, 1, p.message, ATTR_MESSAGE);
  draw_drives(p, false);
  // "PH" holds the scan codes of Down (0x50) and Up (0x48); exit_scan_result takes the position in
  // that string.
  int r = line_edit(&p.input, 1, 0, p.input.innerWidth - 1, p.buf, p.size - 1, '\r', ATTR_EDIT, p.buf, "\x1b", "PH",
                    EDIT_ATTR_AUTO);
  if (r == exit_char_result(0)) {
    // Cancelling still changes the caller's buffer: it keeps the edited directory with a backslash
    // added if that fits.
    append(p.buf, p.size, "\\");
    *result = PICKER_CANCELLED;
    return Phase::Done;
  }
  if (r == exit_scan_result(1)) return Phase::Drives;  // Up
  if (r == RESULT_CLICK_OUTSIDE) {
    int hit = mouse_hit(HIT_TEST_KEEP, &p.input, nullptr, 0);
    if (hit == HIT_OUTSIDE) return Phase::Listing;
    if (hit == HIT_INSIDE && g_tui.mouse.clickInnerRow == 0) return Phase::Drives;
    mouse_control(MOUSE_FORGET_CLICK);
  }
  return Phase::Mask;
}

Phase mask_phase(Picker& p, int* result) {
  // A single letter is taken as a drive, "C" becoming "C:", and is redrawn because the directory
  // field is no longer being edited.
  if (std::strlen(p.buf) == 1 && append(p.buf, p.size, ":")) {
    // Where the directory field shows its text: after the scroll mark when it scrolls.
    int width = p.input.innerWidth - 1;
    bool scrolls = width > 4 && p.size - 2 > width;
    win_write_at(&p.input, 1, scrolls ? 1 : 0, p.buf, ATTR_EDIT);
  }
  open_input(p, TITLE_MASK);
  int r = line_edit(&p.input, 2, 1, p.input.innerWidth - 1, p.mask, 13, '\r', ATTR_EDIT, p.mask, "\x1b", "PH",
                    EDIT_ATTR_AUTO);
  if (r == exit_char_result(0)) {
    append(p.buf, p.size, "\\");
    *result = PICKER_CANCELLED;
    return Phase::Done;
  }
  // Esc has been dealt with above; the other exits without Enter go back to the directory field.
  if (r < 0) return Phase::Directory;
  blank_message_row(p);
  p.message = "";
  return Phase::Listing;
}

// Puts the chosen drive's own current directory into buf. The drive is made current for the query
// and the former one restored. If the directory cannot be read, the bare drive such as "A:" is
// used; if it is too long, buf keeps its old text.
void accept_drive(Picker& p) {
  int previous = dos::dos_get_drive();
  int drive = p.drives[p.selected].number;
  dos::dos_set_drive(drive - 1);
  char cwd[65] = {};
  char dir[80];
  if (dos::dos_get_cwd(0, cwd) == 0)
    std::snprintf(dir, sizeof dir, "%c:\\%s", 'A' + drive - 1, cwd);
  else
    std::snprintf(dir, sizeof dir, "%c:", 'A' + drive - 1);
  dos::dos_set_drive(previous);
  if (std::strlen(dir) < size_t(p.size))
    std::strcpy(p.buf, dir);
  else
    p.message = MSG_TOO_LONG;
}

Phase drive_phase(Picker& p) {
  // With an empty list the index arithmetic below would divide by zero.
  if (p.driveCount == 0) return Phase::Directory;
  // The outer loop redraws after a change of selection; the inner one polls keyboard and mouse in
  // turn, and its break leads to the redraw.
  for (;;) {
    draw_drives(p, true);
    draw_label(p);
    win_goto(&p.input, 0, DRIVE_COLUMN + p.selected);
    for (;;) {
      if (uint16_t k = kbd_peek()) {
        k = kbd_read();
        uint8_t ch = uint8_t(k & 0xFF), scan = uint8_t(k >> 8);
        if (ch == 0x1B) return Phase::Directory;
        if (ch == '\r' || (ch == 0 && scan == SCAN_DOWN)) {
          accept_drive(p);
          return Phase::Directory;
        }
        // Adding driveCount first keeps the value from going negative: from 0 of 3 drives, Left
        // gives (0 + 3 - 1) % 3 = 2.
        if (ch == 0 && scan == SCAN_LEFT)
          p.selected = (p.selected + p.driveCount - 1) % p.driveCount;
        else if (ch == 0 && scan == SCAN_RIGHT)
          p.selected = (p.selected + 1) % p.driveCount;
        else if (std::isalpha(ch)) {
          int letter = std::toupper(ch) - 'A' + 1;
          // Starts at the selected drive and wraps round. A letter that is not in the list leaves
          // the selection alone.
          for (int i = 0; i < p.driveCount; ++i) {
            int j = (p.selected + i) % p.driveCount;
            if (p.drives[j].number == letter) {
              p.selected = j;
              break;
            }
          }
        }
        break;
      }
      int hit = mouse_hit(HIT_POLL_KEEP, &p.input, nullptr, 0);
      if (hit == HIT_NO_CLICK) continue;
      if (hit == HIT_INSIDE && g_tui.mouse.clickInnerRow == 0) {
        mouse_control(MOUSE_FORGET_CLICK);
        int col = g_tui.mouse.clickInnerCol - DRIVE_COLUMN;
        // Column 11 is index 2. Clicks left of the letters select the first drive, clicks right of
        // them the last.
        p.selected = col < 0 ? 0 : col >= p.driveCount ? p.driveCount - 1 : col;
        break;
      }
      accept_drive(p);  // the click goes on to the directory field
      return Phase::Directory;
    }
  }
}

// Removes the last component of the directory; it becomes the remembered name.
void go_up(Picker& p) {
  // "C:\DOS\UTIL" becomes "C:\DOS" with UTIL remembered. At "C:" no backslash is left, so a root
  // stays as it is.
  char* bs = std::strrchr(p.buf, '\\');
  if (!bs) return;  // a root
  std::strncpy(p.remembered, bs + 1, sizeof p.remembered - 1);
  p.remembered[sizeof p.remembered - 1] = '\0';
  *bs = '\0';
}

// The entry the listing opens on: the directory just left, else a file named like the mask.
int start_index(PickerListing& l, const char* remembered, int rememberedIndex, int maskIndex) {
  // With nothing remembered, the first match for the mask is used, or the top entry if there is
  // none.
  if (!*remembered) return maskIndex >= 0 ? maskIndex : 0;
  // The page cache keeps the order of the searches, in which the counted index holds.
  int at = l.entries ? picker_find(&l, remembered) : rememberedIndex;
  return at >= 0 ? at : 0;
}

// Listings until a file is chosen or the operator leaves; returns the next phase.
Phase listing_phase(Picker& p, int* result) {
  for (;;) {
    // The path as it was before trimming, put back if the directory cannot be listed so the
    // operator can correct what was typed.
    char saved[PICKER_PATH_MAX];
    std::snprintf(saved, sizeof saved, "%s", p.buf);
    size_t len = std::strlen(p.buf);
    // Directories are kept without a final backslash, "C:\" as "C:", because one is added in front
    // of the chosen name below.
    if (len > 0 && p.buf[len - 1] == '\\') p.buf[--len] = '\0';
    if (len + 4 >= size_t(p.size) || len >= sizeof p.listing.dir) {
      p.message = MSG_TOO_LONG;
      return Phase::Directory;
    }
    PickerListing& l = p.listing;
    // Releases the previous round's listing before the structure is filled for another directory.
    picker_free(&l);
    std::snprintf(l.dir, sizeof l.dir, "%s", p.buf);
    std::snprintf(l.mask, sizeof l.mask, "%s", p.mask);
    int rememberedIndex = -1, maskIndex = -1;
    if (!picker_count(&l, p.remembered, &rememberedIndex, &maskIndex)) {
      std::snprintf(p.buf, size_t(p.size), "%s", saved);
      p.message = MSG_BAD_PATH;
      return Phase::Directory;
    }
    if (len + 1 + std::strlen(p.mask) >= size_t(p.size)) {
      p.message = MSG_TOO_LONG;
      return Phase::Directory;
    }
    if (l.count == 0) {
      p.message = MSG_BAD_PATH;
      return Phase::Directory;
    }
    win_hide(&p.input);
    char line[96];
    // Padded and cut to exactly 79 characters, so a shorter path overwrites all of a longer one.
    std::snprintf(line, sizeof line, "%-79.79s", p.buf);
    win_write_at(&p.status, 0, 1, line, p.status.attr);

    picker_load(&l);
    int start = start_index(l, p.remembered, rememberedIndex, maskIndex);
    int r = pick_list(&p.list, &p.list, l.count, 0x0E, start, entry_text, &l, "\x1b", "\x84");
    if (r == exit_char_result(0)) {
      p.message = "";
      return Phase::Directory;
    }
    if (r == RESULT_CLICK_OUTSIDE) {
      *result = PICKER_CANCELLED;
      return Phase::Done;
    }
    const FileEntry* e = r >= 0 ? picker_entry(&l, r) : nullptr;
    // The special key and the ".." entry both mean the parent directory; the loop then lists it
    // with the remembered name selected.
    if (r == exit_scan_result(0) || (e && std::strcmp(e->name, "..") == 0)) {
      go_up(p);
      continue;
    }
    if (!e) continue;  // the folder shrank under the list: look again
    FileEntry chosen = *e;
    bool isDir = chosen.attr & dos::ATTR_DIRECTORY;
    // Going down, there is no directory just left, so the new listing must not look for an old
    // name.
    if (isDir) p.remembered[0] = '\0';
    if (!append(p.buf, p.size, "\\", chosen.name)) {
      p.message = MSG_TOO_LONG;
      return Phase::Directory;
    }
    // buf now names the subdirectory, and the next round lists it. For a file, buf is the full
    // path and its length becomes the result.
    if (isDir) continue;
    *result = int(std::strlen(p.buf));
    return Phase::Done;
  }
}

}  // namespace

// Only stores the handler; file_picker installs it each time it runs, and without one the DOS
// setting is left alone.
void file_picker_set_crit_handler(dos::CritHandler handler) { g_tui.critHandler = handler; }

// buffer is both the starting path and the result, size its full length with the terminator.
// Returns the length of the chosen path, PICKER_CANCELLED, or RESULT_NO_WINDOW when a window
// cannot be made; in that last case buffer is untouched.
int file_picker(char* buffer, int size, const char* mask, int sortOrder) {
  Picker p;
  p.buf = buffer;
  p.size = size;
  scr_init();
  std::snprintf(p.listFooter, sizeof p.listFooter, "%s", FOOTER_LIST);
  if (win_init(&p.list, {.wantSave = true,
                         .height = g_tui.screen.rows - 4,
                         .width = 37,
                         .attr = 0x30,
                         .frameStyle = FRAME_SINGLE_SIDES,
                         .frameAttr = 0x34,
                         .title = TITLE_LIST,
                         .titleAttr = 0x70,
                         .footer = p.listFooter,
                         .footerAttr = 0x0F}) != 0)
    return RESULT_NO_WINDOW;
  // Starts on row 4 with a height of rows - 4, so it reaches the bottom of the screen; the status
  // line goes on row 3 above it.
  win_open(&p.list, 4, 0);
  if (win_init(&p.status, {.wantSave = true, .height = 1, .width = 80, .attr = 0x20}) != 0) {
    win_close(&p.list);
    return RESULT_NO_WINDOW;
  }
  win_open(&p.status, 3, 0);
  if (win_init(&p.input, {.wantSave = true,
                          .height = 6,
                          .width = 60,
                          .attr = 0x70,
                          .frameStyle = FRAME_SINGLE_SIDES,
                          .frameAttr = 0x67,
                          .title = TITLE_DIRECTORY,
                          .titleAttr = 0x0F,
                          .footer = FOOTER_INPUT,
                          .footerAttr = 0x07}) != 0) {
    win_close(&p.status);
    win_close(&p.list);
    return RESULT_NO_WINDOW;
  }
  if (g_tui.critHandler) dos::dos_set_crit_handler(g_tui.critHandler);
  std::snprintf(p.mask, sizeof p.mask, "%s", mask && *mask ? mask : "*.*");
  p.listing.sortOrder = sortOrder;
  // Comes after the mask is set, because an extension in the caller's path replaces it.
  initial_directory(p);
  scan_drives(p);

  int result = PICKER_CANCELLED;
  Phase phase = Phase::Directory;
  while (phase != Phase::Done) {
    switch (phase) {
      case Phase::Directory: phase = directory_phase(p, &result); break;
      case Phase::Mask: phase = mask_phase(p, &result); break;
      case Phase::Drives: phase = drive_phase(p); break;
      case Phase::Listing: phase = listing_phase(p, &result); break;
      case Phase::Done: break;
    }
  }
  picker_free(&p.listing);
  // Closed in the reverse of the order they were opened, so the screen saved under each window is
  // put back correctly.
  win_close(&p.input);
  win_close(&p.status);
  win_close(&p.list);
  return result;
}
