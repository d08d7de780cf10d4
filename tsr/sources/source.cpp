/*
 * Finds the kind a source text names and lets that kind parse and open it. The lookups walk the
 * one KINDS table, so this code knows no more of a kind's syntax than its name and the colon.
 * source_parse fills a SourceChoice, which source_open later hands to the chosen kind.
 */
#include "tsr/sources/source.h"

#include <cerrno>
#include <cstdlib>
#include <iterator>

#include "tsr/sources/source_kinds.h"

namespace tsr {
namespace {

// In the order the forms are listed in messages.
constexpr const SourceKind* KINDS[] = {&SIM_KIND, &REPLAY_KIND, &AUDIO_KIND, &ALSA_KIND, &SERIAL_KIND};

}  // namespace

SourceDelivery Source::delivery() const { return kind.delivery; }
Sample Source::next(uint32_t) { return Sample{false, 0}; }
void Source::take(HostTime, std::vector<SourceCycle>&) {}

bool source_parse_decimal(const std::string& t, uint64_t& out) {
  if (t.empty() || t.size() > 20) return false;
  for (char c : t)
    if (c < '0' || c > '9') return false;
  // Twenty digits can hold 18446744073709551615, the largest 64-bit value, but also larger ones.
  // strtoull reports those through errno, which it does not clear on success, hence the reset.
  errno = 0;
  unsigned long long v = std::strtoull(t.c_str(), nullptr, 10);
  if (errno) return false;
  out = v;
  return true;
}

const SourceKind* source_kind_named(const std::string& text) {
  for (const SourceKind* k : KINDS) {
    std::string name = k->name;
    if ((k->nameAlone && text == name) || text.rfind(name + ":", 0) == 0) return k;
  }
  return nullptr;
}

const SourceKind& source_kind(SourceChoice::Kind id) {
  for (const SourceKind* k : KINDS)
    if (k->id == id) return *k;
  return SIM_KIND;
}

std::string source_forms() {
  std::string forms;
  for (const SourceKind* k : KINDS)
    forms += std::string(forms.empty() ? "" : k == std::end(KINDS)[-1] ? " or " : ", ") + k->form;
  return forms;
}

int source_parse(const std::string& text, SourceChoice& choice, std::string* err) {
  choice = SourceChoice{};
  const SourceKind* k = source_kind_named(text);
  if (k) {
    choice.kind = k->id;
    size_t name = std::string(k->name).size();
    // Equal length means the name alone, which source_kind_named accepts only for kinds with
    // nameAlone.
    if (text.size() == name || k->parse(text.substr(name + 1), choice) == 0) return 0;
  }
  if (err) *err = choice.problem.empty() ? "unknown source " + text + " (" + source_forms() + ")" : choice.problem;
  return -1;
}

int source_open(const SourceChoice& choice, HostTime now, std::unique_ptr<Source>& out, std::string* err) {
  // Destroys the previous source first, so it is closed before the new one opens.
  out.reset();
  return source_kind(choice.kind).open(choice, now, out, err);
}

}  // namespace tsr
