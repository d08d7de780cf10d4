// What the BIOS services ask of the machine behind them: the real terminal or the
// scripted machine for tests. Exactly one is current.
#pragma once

#include <cstdint>

namespace pc::term {

class MachineBackend {
 public:
  virtual ~MachineBackend() = default;
  // Shows the current frame and takes in the input that has arrived. With wait set the
  // keyboard is empty and the caller polls: wait briefly (terminal) or let 1 ms pass (script).
  virtual void poll_input(bool wait) = 0;
  // Blocks until a key is in the buffer; false when none will ever come (script run dry).
  virtual bool wait_for_key() = 0;
  // The next poll_input with wait may wait until this host moment (bios::kbd_idle_until).
  virtual void idle_until(uint64_t hostMs) { (void)hostMs; }
  virtual void sleep(uint32_t ms) = 0;
  virtual void bell() = 0;
};

MachineBackend& backend();
void set_backend(MachineBackend* b);

// The scripted machine (also the default until a machine is started).
MachineBackend& scripted_backend();

}  // namespace pc::term
