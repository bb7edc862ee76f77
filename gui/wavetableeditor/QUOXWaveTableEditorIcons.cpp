/*
 * Holds a set of line icons as SVG text built into the program, so no image file has to be found
 * at run time. The first block joins each icon's shapes with a common frame into a character array
 * private to this file. The second block wraps each array in an Icon constant of the same name,
 * made of the text's address and its length. A new icon therefore needs an entry in both lists.
 */
#include "gui/wavetableeditor/QUOXWaveTableEditorIcons.h"

namespace
{
// Every icon shares the frame and the stroke; only its shapes differ.
#define QUOX_ICON_OPEN R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20" viewBox="0 0 20 20"><g fill="none" stroke="#ffffff" stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round">)"
// Closes the group and the svg element that the opening text leaves open, so the shapes between
// them must be complete elements.
#define QUOX_ICON_CLOSE R"(</g></svg>)"
// The three pieces are joined as adjacent string literals, so shapes must itself be a literal. The
// name is pasted to a suffix, sine becoming sineSvg, which keeps the array apart from the Icon
// called sine.
#define QUOX_ICON(name, shapes) \
    constexpr char name##Svg[] = QUOX_ICON_OPEN shapes QUOX_ICON_CLOSE;

// Coordinates lie in a 20 by 20 box. A stroke 1.6 wide reaches 0.8 beyond its path, so lines from
// 2.5 to 17.5 cover 1.7 to 18.3 and are not cut off. Shapes inherit white strokes and no fill from
// the group; record sets its own fill to get a solid disc.
QUOX_ICON (selectAll, R"(<path d="M10 2.5v15M2.5 10h15M10 2.5 7.5 5M10 2.5 12.5 5M10 17.5 7.5 15M10 17.5 12.5 15M2.5 10 5 7.5M2.5 10 5 12.5M17.5 10 15 7.5M17.5 10 15 12.5"/>)")
QUOX_ICON (addPosition, R"(<path d="M10 4v12M4 10h12"/>)")
QUOX_ICON (deletePositions, R"(<path d="M4.5 6h11M8 6V4h4v2M6 6l1 11h6l1-11M9 9v5M11 9v5"/>)")
QUOX_ICON (paste, R"(<path d="M10 2.5v9M6.5 8l3.5 3.5L13.5 8M3 12.5V17h14v-4.5"/>)")
QUOX_ICON (duplicate, R"(<rect x="2.5" y="2.5" width="10" height="10" rx="2"/><rect x="7.5" y="7.5" width="10" height="10" rx="2"/>)")
QUOX_ICON (thinOut, R"(<path d="M4 10h12"/>)")
QUOX_ICON (normalize, R"(<path d="M10 2v6M7 5l3 3 3-3M10 18v-6M7 15l3-3 3 3M3 10h14"/>)")
QUOX_ICON (copy, R"(<rect x="2.5" y="2.5" width="10" height="10" stroke-dasharray="2 2"/><rect x="7.5" y="7.5" width="10" height="10" rx="1"/>)")
QUOX_ICON (sine, R"(<path d="M2 10C4.7 1 7.3 1 10 10S15.3 19 18 10"/>)")
QUOX_ICON (halfSine, R"(<path d="M2 15C5.5 1 14.5 1 18 15"/>)")
QUOX_ICON (triangle, R"(<path d="M2 10 6 3l8 14 4-7"/>)")
QUOX_ICON (zeros, R"(<path d="M2 10h16"/>)")
QUOX_ICON (saw, R"(<path d="M2 10 10 3v14l8-7"/>)")
QUOX_ICON (square, R"(<path d="M2 10V4h8v12h8v-6"/>)")
QUOX_ICON (ramp, R"(<path d="M2 17 17 3v14"/>)")
QUOX_ICON (random, R"(<path d="M2 10l2-5 2 9 2-7 2 10 2-9 2 5 2-6 2 4"/>)")
QUOX_ICON (sinc, R"(<path d="M2 11c1 1.5 2 1.5 3 0s2-2 3 0c1-8 3-8 4 0 1-2 2-2 3 0s2 1.5 3 0"/>)")
QUOX_ICON (reverse, R"(<path d="M3 10h14M13 6l4 4-4 4"/>)")
QUOX_ICON (invert, R"(<path d="M10 17V3M6 7l4-4 4 4"/>)")
QUOX_ICON (clearTable, R"(<path d="M5 5l10 10M15 5 5 15"/>)")
QUOX_ICON (loadTable, R"(<rect x="2.5" y="3.5" width="15" height="13" rx="1.5"/><path d="M2.5 7.5h15M5 5.5h.5M7 5.5h.5"/>)")
QUOX_ICON (arcConnect, R"(<path d="M4 15Q10 1 16 15"/><circle cx="4" cy="15" r="1.5"/><circle cx="16" cy="15" r="1.5"/>)")
QUOX_ICON (rampConnect, R"(<path d="M4 15 16 5"/><circle cx="4" cy="15" r="1.5"/><circle cx="16" cy="5" r="1.5"/>)")
QUOX_ICON (save, R"(<path d="M3 3h11l3 3v11H3zM6.5 3v4.5h6V3M6 17v-5h8v5"/>)")
QUOX_ICON (apply, R"(<path d="M4 16l1-4 8-8 3 3-8 8zM11.5 5.5l3 3M2 18.5c2-1.5 4 1 6-.5"/>)")
QUOX_ICON (generate, R"(<path d="M3 17 12 8M14.5 2v4M12.5 4h4M17 8.5v2M16 9.5h2M9 3v2M8 4h2"/>)")
QUOX_ICON (sampleHold, R"(<path d="M2 12h3V6h3v8h3V4h3v9h4"/>)")
QUOX_ICON (record, R"(<circle cx="10" cy="10" r="5.5" fill="#ffffff"/>)")
QUOX_ICON (zoom, R"(<circle cx="8" cy="8" r="5.5"/><path d="M12 12l5.5 5.5M8 5.5v5M5.5 8h5"/>)")

#undef QUOX_ICON
#undef QUOX_ICON_CLOSE
#undef QUOX_ICON_OPEN
} // namespace

namespace QUOXWaveTableEditorIcons
{
// The length leaves out the terminating zero that sizeof counts: an array holding "abc" has size 4
// and length 3. This works only while the text is an array, since sizeof a pointer would give the
// pointer's size.
#define QUOX_ICON_ENTRY(name) const Icon name { name##Svg, (int) sizeof (name##Svg) - 1 };
// An entry without a matching array above does not compile, whereas an array without an entry here
// cannot be reached from other files.
QUOX_ICON_ENTRY (selectAll)
QUOX_ICON_ENTRY (addPosition)
QUOX_ICON_ENTRY (deletePositions)
QUOX_ICON_ENTRY (paste)
QUOX_ICON_ENTRY (duplicate)
QUOX_ICON_ENTRY (thinOut)
QUOX_ICON_ENTRY (normalize)
QUOX_ICON_ENTRY (copy)
QUOX_ICON_ENTRY (sine)
QUOX_ICON_ENTRY (halfSine)
QUOX_ICON_ENTRY (triangle)
QUOX_ICON_ENTRY (zeros)
QUOX_ICON_ENTRY (saw)
QUOX_ICON_ENTRY (square)
QUOX_ICON_ENTRY (ramp)
QUOX_ICON_ENTRY (random)
QUOX_ICON_ENTRY (sinc)
QUOX_ICON_ENTRY (reverse)
QUOX_ICON_ENTRY (invert)
QUOX_ICON_ENTRY (clearTable)
QUOX_ICON_ENTRY (loadTable)
QUOX_ICON_ENTRY (arcConnect)
QUOX_ICON_ENTRY (rampConnect)
QUOX_ICON_ENTRY (save)
QUOX_ICON_ENTRY (apply)
QUOX_ICON_ENTRY (generate)
QUOX_ICON_ENTRY (sampleHold)
QUOX_ICON_ENTRY (record)
QUOX_ICON_ENTRY (zoom)
#undef QUOX_ICON_ENTRY
} // namespace QUOXWaveTableEditorIcons
