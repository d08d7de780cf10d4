#include "pc/platform_config.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace pc {
namespace {

struct ConfigState {
  bool loaded = false;
  PlatformConfig cfg;
};
ConfigState g_config;

std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

std::string env_name(const std::string& key) {
  std::string n = "TIRVA_";
  for (char c : key) n += c == '.' ? '_' : char(std::toupper(static_cast<unsigned char>(c)));
  return n;
}

std::string strip_slash(std::string d) {
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  return d;
}

bool truthy(const std::string& v) { return v == "1" || v == "yes" || v == "true" || v == "on"; }

}  // namespace

std::string host_program_dir() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "./";
  std::string p(buf, size_t(n));
  return p.substr(0, p.rfind('/') + 1);
}

PlatformConfig platform_config_parse(const std::string& text, bool applyEnvironment) {
  std::map<std::string, std::string> kv;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string k = trim(line.substr(0, eq));
    if (!k.empty()) kv[k] = trim(line.substr(eq + 1));
  }
  // Drive keys keep the letter in capitals; the rest is case-insensitive.
  std::map<std::string, std::string> norm;
  for (auto& [k, v] : kv) {
    std::string key = k;
    if (key.size() >= 7 && (key.compare(0, 6, "drive.") == 0 || key.compare(0, 6, "DRIVE.") == 0)) {
      key = "drive." + std::string(1, char(std::toupper(static_cast<unsigned char>(key[6])))) + key.substr(7);
    }
    norm[key] = v;
  }
  if (applyEnvironment) {
    for (const char* k : {"prn", "lpt1", "video", "font"})
      if (const char* e = std::getenv(env_name(k).c_str())) norm[k] = e;
    for (char l = 'A'; l <= 'Z'; ++l) {
      std::string base = std::string("drive.") + l;
      for (const char* suffix : {"", ".removable", ".remote"}) {
        std::string key = base + suffix;
        if (const char* e = std::getenv(env_name(key).c_str())) norm[key] = e;
      }
    }
  }
  PlatformConfig cfg;
  for (char l = 'A'; l <= 'Z'; ++l) {
    std::string base = std::string("drive.") + l;
    auto it = norm.find(base);
    if (it == norm.end() && l != 'C') continue;
    DriveConfig d;
    d.letter = l;
    d.hostDir = it == norm.end() || it->second.empty() ? "/" : strip_slash(it->second);
    if (auto r = norm.find(base + ".removable"); r != norm.end()) d.removable = truthy(r->second);
    if (auto r = norm.find(base + ".remote"); r != norm.end()) d.remote = truthy(r->second);
    cfg.drives.push_back(d);
  }
  if (auto it = norm.find("prn"); it != norm.end()) cfg.prn = it->second;
  if (auto it = norm.find("lpt1"); it != norm.end()) cfg.lpt1 = it->second;
  if (auto it = norm.find("video"); it != norm.end()) cfg.monochrome = it->second == "mono";
  if (auto it = norm.find("font"); it != norm.end()) cfg.fontPath = it->second;
  return cfg;
}

void platform_config_reload() {
  std::string file;
  if (const char* e = std::getenv("TIRVA_CONFIG")) file = e;
  else file = host_program_dir() + "tirva.cfg";
  std::ifstream in(file);
  std::stringstream ss;
  if (in) ss << in.rdbuf();
  g_config.cfg = platform_config_parse(ss.str(), true);
  g_config.cfg.configFile = in ? file : "";
  g_config.loaded = true;
}

const PlatformConfig& platform_config() {
  if (!g_config.loaded) platform_config_reload();
  return g_config.cfg;
}

void platform_config_set(const PlatformConfig& cfg) {
  g_config.cfg = cfg;
  std::sort(g_config.cfg.drives.begin(), g_config.cfg.drives.end(),
            [](const DriveConfig& a, const DriveConfig& b) { return a.letter < b.letter; });
  g_config.loaded = true;
}

}  // namespace pc
