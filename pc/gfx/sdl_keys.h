// Keys of the SDL window as the BIOS gives them: physical keys through the shared key
// table, typed characters from text input in code page 866.
#pragma once

#include <SDL.h>

#include "pc/keytable.h"

namespace gfx {

// What the translation remembers between events.
struct SdlKeyState {
  pc::PhysKey typing = pc::PhysKey::None;  // a key down that waits for the character it types
  unsigned typingMods = 0;
  bool dropText = false;  // the text input after a Ctrl or Alt key is not a key
};

pc::PhysKey phys_key_from_scancode(SDL_Scancode sc);
// pc::KeyMod bits of an event's modifiers; NumLock off turns the keypad digits into cursor keys.
unsigned key_mods_from_sdl(uint16_t sdlMod, pc::PhysKey key);
// Turns a KEYDOWN, TEXTINPUT or KEYUP event into key words in the queue.
void sdl_key_event(const SDL_Event& e, SdlKeyState* st);

}  // namespace gfx
