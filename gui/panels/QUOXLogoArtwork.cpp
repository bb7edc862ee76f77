#include "gui/panels/QUOXLogoArtwork.h"

namespace QUOXLogoArtwork
{
// Our own artwork: the word mark, the wing emblem, the quill, a tag line rule, the "2" and a
// small moth body. Each fills its own rectangle of the panel.
const char* const documents[6] = {
    // 1: word mark "QUILLMOTH" in strokes
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 260 43"><g fill="none" stroke="#dfe5e8" stroke-width="5" stroke-linecap="round" stroke-linejoin="round">
<circle cx="16" cy="22" r="14"/><path d="M22 29l8 9"/><path d="M32 7v18a12 12 0 0 0 24 0V7"/><path d="M72 7v30"/><path d="M90 7v30h20"/><path d="M118 7v30h20"/><path d="M144 37V7l12 16 12-16v30"/><circle cx="184" cy="22" r="14"/><path d="M200 7h24M212 7v30"/><path d="M228 7v30M252 7v30M228 22h24"/></g></svg>)",
    // 2: wing emblem
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 90 55"><path d="M45 50C30 20 10 8 2 4c6 18 14 34 43 46zM45 50C60 20 80 8 88 4c-6 18-14 34-43 46z" fill="#dfe5e8"/>
<path d="M45 50C36 36 24 28 14 24M45 50C54 36 66 28 76 24" fill="none" stroke="#000" stroke-opacity=".35" stroke-width="2"/></svg>)",
    // 3: quill
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 55 65"><path d="M50 2C30 8 14 26 8 52l-4 11 7-9c24-6 36-26 39-52z" fill="#dfe5e8"/>
<path d="M44 10L10 56" stroke="#000" stroke-opacity=".4" stroke-width="2"/></svg>)",
    // 4: rule under the word mark
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 250 8"><rect x="0" y="2" width="250" height="4" rx="2" fill="#dfe5e8"/></svg>)",
    // 5: the "2"
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 97 32"><path d="M36 10a10 8 0 0 1 20 0c0 8-20 12-20 20h20" fill="none" stroke="#dfe5e8" stroke-width="4.5" stroke-linecap="round" stroke-linejoin="round"/></svg>)",
    // 6: moth body
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 36 49"><ellipse cx="18" cy="26" rx="6" ry="20" fill="#dfe5e8"/><path d="M15 6L9 1M21 6l6-5" stroke="#dfe5e8" stroke-width="2" stroke-linecap="round"/></svg>)",
};
} // namespace QUOXLogoArtwork
