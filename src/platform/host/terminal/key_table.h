#pragma once
// The keys behind the terminal sequences of every common terminal family at
// once (xterm and its relatives, the Linux console, tmux and screen, VT220,
// vt100, rxvt), so that the keyboard works whatever TERM says:
//
//   key        plain             sequences accepted
//   F1..F4     3Bh..3Eh          ESC O P..S   ESC [ 11~..14~   ESC [ [ A..D   ESC [ 1;m P..S
//   F5         3Fh               ESC [ 15~    ESC [ [ E        ESC O t
//   F6..F10    40h..44h          ESC [ 17~..21~                ESC O u v l w x
//   F11, F12   85h, 86h          ESC [ 23~, ESC [ 24~
//   Home       47h               ESC [ 1~  ESC [ 7~  ESC [ H  ESC O H
//   End        4Fh               ESC [ 4~  ESC [ 8~  ESC [ F  ESC O F
//   PgUp/PgDn  49h/51h           ESC [ 5~ / ESC [ 6~
//   Ins/Del    52h/53h           ESC [ 2~ / ESC [ 3~
//   arrows     48h 50h 4Dh 4Bh   ESC [ A..D   ESC O A..D   (up, down, right, left)
//   Shift-Tab  0Fh (char 0)      ESC [ Z
//   keypad     (application mode, left on by an earlier program) ESC O M = Enter,
//              ESC O p..y = 0..9, ESC O j k m n o X = * + - . / =
//
// Modifiers give the PC's codes for the same chord, as the BIOS reports it
// (Alt before Ctrl before Shift): the xterm forms ESC [ 1;m X and
// ESC [ n;m ~ (m - 1: bit 0 Shift, bit 1 Alt, bit 2 Ctrl, bit 3 Meta taken as
// Alt), the rxvt forms ESC [ n^ (Ctrl), ESC [ n$ (Shift), ESC [ n@ (Ctrl and
// Shift), ESC [ a..d (Shift arrows) and ESC O a..d (Ctrl arrows).
// Shift-F1..F10 54h..5Dh, Ctrl-F1..F10 5Eh..67h, Alt-F1..F10 68h..71h;
// Shift-, Ctrl-, Alt-F11 87h, 89h, 8Bh and F12 88h, 8Ah, 8Ch; Ctrl and Alt
// with the cursor and editing keys as the enhanced keyboard gives them
// (Ctrl-Left 73h, Alt-Left 9Bh, ...); Shift with those keys changes nothing.
//
// Every other complete sequence is the unknown extended key.

#include <string_view>

#include "platform/keys.h"

namespace disklore::terminal {

// A complete control sequence ESC [ <params> <final>; `params` holds the
// parameter and intermediate bytes between the bracket and the final byte.
Key csi_key(std::string_view params, char final_byte);
// ESC O <params> <final>.
Key ss3_key(std::string_view params, char final_byte);
// The Linux console's function keys, ESC [ [ <final>.
Key linux_fn_key(char final_byte);

}  // namespace disklore::terminal
