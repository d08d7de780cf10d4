/*
 * Builds one PlatformConfig from a settings text and the TIRVA_ environment variables.
 * platform_config_parse puts both sources through the same checks into one map, the environment
 * second so that it wins, and then reads drives and single settings out of the map. A bad setting
 * becomes a line in problems and is dropped; it does not fail the load. platform_config_reload
 * finds and reads the file, checks the drive folders on the host and stores the result in
 * g_config, which platform_config fills on first use and platform_config_set replaces. No lock
 * guards g_config.
 */
#include "pc/platform_config.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "pc/printer_target.h"
#include "pc/small_file.h"

extern char** environ;

namespace pc {
namespace {

constexpr size_t CONFIG_FILE_MAX = 64 * 1024;  // a settings file is a few lines
constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";

// reported is separate from loaded so that a later reload does not print the problems again.
struct ConfigState {
  bool loaded = false;
  bool reported = false;  // the problems of the settings were named once
  PlatformConfig cfg;
};
ConfigState g_config;

enum class ValueKind { Folder, Flag, Printer, Video, File };

struct KeyRule {
  const char* key;  // lower case; "drive.?" stands for any drive letter
  ValueKind kind;
  const char* expected;
};
// Both the file and the environment are checked against this table. A new key also needs a line in
// platform_config_parse, or its value is accepted and then goes unused.
constexpr KeyRule KEYS[] = {
    {"drive.?", ValueKind::Folder, "an absolute host folder"},
    {"drive.?.removable", ValueKind::Flag, "1 or 0"},
    {"drive.?.remote", ValueKind::Flag, "1 or 0"},
    {"prn", ValueKind::Printer, "lp, lp:QUEUE, file:PATH, device:PATH or command:PROGRAM"},
    {"lpt1", ValueKind::Printer, "lp, lp:QUEUE, file:PATH, device:PATH or command:PROGRAM"},
    {"video", ValueKind::Video, "vga or mono"},
    {"font", ValueKind::File, "a PSF font file"},
};

struct FlagWord {
  const char* word;
  bool value;
};
constexpr FlagWord FLAG_WORDS[] = {{"1", true},  {"yes", true}, {"true", true},   {"on", true},
                                   {"0", false}, {"no", false}, {"false", false}, {"off", false}};

// Carriage returns count as blanks, so files with CRLF line ends read the same.
std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// The cast matters: tolower is undefined for the negative values a plain char can hold.
std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The line without its comment: '#' counts at the start or after a blank only.
std::string without_comment(const std::string& line) {
  // "mono # old" becomes "mono ", while "file:/tmp/a#1" stays whole.
  for (size_t i = 0; i < line.size(); ++i)
    if (line[i] == '#' && (i == 0 || is_blank(line[i - 1]))) return line.substr(0, i);
  return line;
}

// drive.C.removable becomes TIRVA_DRIVE_C_REMOVABLE.
std::string env_name(const std::string& key) {
  std::string n = "TIRVA_";
  for (char c : key) n += c == '.' ? '_' : char(std::toupper(static_cast<unsigned char>(c)));
  return n;
}

// "/srv/c//" becomes "/srv/c"; the root "/" stays.
std::string strip_slash(std::string d) {
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  return d;
}

// The key in its one spelling (drive letter in capitals) and its rule; null when unknown.
const KeyRule* rule_of(const std::string& written, std::string* key) {
  // "Drive.c.Remote" gives the key "drive.C.remote" and the pattern "drive.?.remote", which is
  // looked up in KEYS. "drive.cd" turns into "drive.?d" and matches nothing.
  std::string k = lower(written);
  std::string pattern = k;
  const bool drive = k.size() >= 7 && k.compare(0, 6, "drive.") == 0 && std::isalpha(static_cast<unsigned char>(k[6]));
  if (drive) {
    pattern[6] = '?';
    k[6] = char(std::toupper(static_cast<unsigned char>(k[6])));
  }
  for (const KeyRule& r : KEYS) {
    if (pattern != r.key) continue;
    *key = k;
    return &r;
  }
  return nullptr;
}

// The value as stored, or false when it cannot be used.
bool usable_value(ValueKind kind, const std::string& value, std::string* stored) {
  // Only flags and video words are compared in lower case; paths and printer targets keep their
  // spelling. *stored may be set even when the result is false, so use it only on true. Folders
  // are checked for form alone here; platform_config_reload looks whether they exist.
  const std::string word = lower(value);
  PrinterTarget printer;
  switch (kind) {
    case ValueKind::Folder: *stored = strip_slash(value); return !value.empty() && value[0] == '/';
    case ValueKind::Flag:
      for (const FlagWord& f : FLAG_WORDS)
        if (word == f.word) {
          *stored = f.value ? "1" : "0";
          return true;
        }
      return false;
    // The parsed target is thrown away: parsing is only the test, and the text itself is stored.
    case ValueKind::Printer: *stored = value; return !value.empty() && parse_printer_target(value, &printer);
    case ValueKind::Video: *stored = word; return word == "vga" || word == "mono";
    case ValueKind::File: *stored = value; return !value.empty();
  }
  return false;
}

using Values = std::map<std::string, std::string>;  // key in its one spelling -> stored value

// A later line for the same key replaces an earlier one, but an unusable value leaves the earlier
// one standing.
void read_file_lines(const std::string& text, const std::string& fileName, Values* values,
                     std::vector<std::string>* problems) {
  // An editor's UTF-8 byte-order mark is no part of the first key.
  std::istringstream in(text.starts_with(UTF8_BOM) ? text.substr(UTF8_BOM.size()) : text);
  std::string line;
  // Blank and comment lines are counted too, so the number in a message is the line an editor
  // shows.
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string where = fileName + ":" + std::to_string(number) + ": ";
    const std::string setting = trim(without_comment(line));
    if (setting.empty()) continue;
    // The first '=' splits the line, so a value may hold more of them: "prn = command:a=b" gives
    // the value "command:a=b".
    const size_t eq = setting.find('=');
    if (eq == std::string::npos) {
      problems->push_back(where + "\"" + setting + "\" is not a setting (key = value), ignored");
      continue;
    }
    const std::string written = trim(setting.substr(0, eq)), value = trim(setting.substr(eq + 1));
    std::string key, stored;
    const KeyRule* rule = rule_of(written, &key);
    if (!rule) {
      problems->push_back(where + "unknown key \"" + written + "\", ignored");
    } else if (!usable_value(rule->kind, value, &stored)) {
      problems->push_back(where + written + " = \"" + value + "\" cannot be used (" + rule->expected + "), ignored");
    } else {
      (*values)[key] = stored;
    }
  }
}

// Walks the known keys, not the variables, so an unknown TIRVA_ name, or TIRVA_CONFIG, passes
// without a message. Must run after read_file_lines to override the file.
void apply_environment(const ConfigEnvironment& env, Values* values, std::vector<std::string>* problems) {
  for (const KeyRule& r : KEYS) {
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      std::string key = r.key;
      const size_t wild = key.find('?');
      if (wild != std::string::npos) key[wild] = letter;
      const std::string var = env_name(key);
      auto it = env.find(var);
      // An empty variable counts as unset; an empty or unusable one leaves the file's value in
      // place.
      if (it != env.end() && !it->second.empty()) {
        std::string stored;
        if (usable_value(r.kind, it->second, &stored))
          (*values)[key] = stored;
        else
          problems->push_back(var + ": \"" + it->second + "\" cannot be used (" + r.expected + "), ignored");
      }
      // A key without a drive letter has just one variable, so one pass is enough.
      if (wild == std::string::npos) break;
    }
  }
}

}  // namespace

// The result ends in a slash, so a file name can be appended directly: "/opt/x/prog" gives
// "/opt/x/". readlink writes no terminator, hence the explicit length.
std::string host_program_dir() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "./";
  std::string p(buf, size_t(n));
  return p.substr(0, p.rfind('/') + 1);
}

// Names keep their prefix, as env_name builds them, and the split is at the first '=', so values
// may contain others.
ConfigEnvironment config_environment() {
  ConfigEnvironment env;
  for (char** e = environ; e && *e; ++e) {
    std::string entry = *e;
    if (entry.compare(0, 6, "TIRVA_") != 0) continue;
    const size_t eq = entry.find('=');
    if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  return env;
}

PlatformConfig platform_config_parse(const std::string& text, const ConfigEnvironment& env,
                                     const std::string& fileName) {
  PlatformConfig cfg;
  Values values;
  read_file_lines(text, fileName, &values, &cfg.problems);
  apply_environment(env, &values, &cfg.problems);
  for (char l = 'A'; l <= 'Z'; ++l) {
    const std::string base = std::string("drive.") + l;
    auto it = values.find(base);
    // C is present even when nothing names it, with the host root as its folder. Another letter
    // needs its folder setting: drive.D.remote alone makes no drive. Going from A to Z leaves the
    // list sorted.
    if (it == values.end() && l != 'C') continue;
    DriveConfig d;
    d.letter = l;
    d.hostDir = it == values.end() ? "/" : it->second;
    if (auto r = values.find(base + ".removable"); r != values.end()) d.removable = r->second == "1";
    if (auto r = values.find(base + ".remote"); r != values.end()) d.remote = r->second == "1";
    cfg.drives.push_back(d);
  }
  // A key that was not set leaves the default of PlatformConfig.
  if (auto it = values.find("prn"); it != values.end()) cfg.prn = it->second;
  if (auto it = values.find("lpt1"); it != values.end()) cfg.lpt1 = it->second;
  if (auto it = values.find("video"); it != values.end()) cfg.monochrome = it->second == "mono";
  if (auto it = values.find("font"); it != values.end()) cfg.fontPath = it->second;
  return cfg;
}

void platform_config_reload() {
  std::string file;
  if (const char* e = std::getenv("TIRVA_CONFIG"); e && *e)
    file = e;
  else
    file = host_program_dir() + "tirva.cfg";
  std::string text;
  const int read = small_file_read(file, CONFIG_FILE_MAX, &text);
  // Saved at once, since the parsing below may change errno before the message is made.
  const int readErrno = errno;
  // Runs even when the file was not read, so the environment and the default drive C still apply.
  g_config.cfg = platform_config_parse(text, config_environment(), file);
  g_config.cfg.configFile = read == SMALL_FILE_OK ? file : "";
  // A missing file is normal and goes unreported. Other read failures go to the front, ahead of
  // the problems with single settings.
  if (read != SMALL_FILE_OK && read != SMALL_FILE_MISSING)
    g_config.cfg.problems.insert(g_config.cfg.problems.begin(),
                                 file + ": " + small_file_problem(read, readErrno) + ", not read");
  // A drive whose folder is missing stays in the list; only a problem is added.
  for (const DriveConfig& d : g_config.cfg.drives) {
    struct stat st;
    if (stat(d.hostDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
      g_config.cfg.problems.push_back(std::string("drive.") + d.letter + " = " + d.hostDir +
                                      ": no such folder, the drive holds nothing");
  }
  g_config.loaded = true;
  // Only the first load prints; later ones leave their problems in cfg.problems.
  if (g_config.reported) return;
  g_config.reported = true;
  for (const std::string& p : g_config.cfg.problems) std::fprintf(stderr, "%s\n", p.c_str());
}

// The reference is to the shared object itself, so a later reload or set changes what its holder
// sees.
const PlatformConfig& platform_config() {
  if (!g_config.loaded) platform_config_reload();
  return g_config.cfg;
}

// Setting loaded keeps the first platform_config call from reading the file over this. Values are
// taken unchecked; only the letter order that parsing gives is restored.
void platform_config_set(const PlatformConfig& cfg) {
  g_config.cfg = cfg;
  std::sort(g_config.cfg.drives.begin(), g_config.cfg.drives.end(),
            [](const DriveConfig& a, const DriveConfig& b) { return a.letter < b.letter; });
  g_config.loaded = true;
}

}  // namespace pc
