#pragma once

// The sampler toolbar's vector icons, drawn for it as white strokes on a transparent ground, as
// SVG text (the maximize button shares the editor's maximize icon).
namespace QUOXSamplerToolbarIcons
{
// An open folder with an arrow into it, 20 x 20.
inline constexpr char load[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20" viewBox="0 0 20 20"><path d="M2 6V16H18V8H9L7.5 6Z" fill="none" stroke="#fff" stroke-width="1.5" stroke-linejoin="round"/><path d="M10 2V11M7 8.5L10 11.5L13 8.5" fill="none" stroke="#fff" stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round"/></svg>)";
// A wave that runs into an arrow, 20 x 9.
inline constexpr char toEditor[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="9" viewBox="0 0 20 9"><path d="M1 4.5C2.5 0.5 4 0.5 5.5 4.5S8.5 8.5 10 4.5H18M15 1.5L18.5 4.5L15 7.5" fill="none" stroke="#fff" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)";
// A crossed-out waveform, 21 x 20.
inline constexpr char clear[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="21" height="20" viewBox="0 0 21 20"><path d="M2 10C4 3 6 3 8 10S12 17 14 10S17 5 19 10" fill="none" stroke="#fff" stroke-width="1.3" stroke-linecap="round"/><path d="M5 4L16 16M16 4L5 16" fill="none" stroke="#fff" stroke-width="1.6" stroke-linecap="round"/></svg>)";
// Two arrows pushing a level out to the top and bottom lines, 20 x 20.
inline constexpr char normalize[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20" viewBox="0 0 20 20"><path d="M3 2H17M3 18H17" fill="none" stroke="#fff" stroke-width="1.5" stroke-linecap="round"/><path d="M10 8V4M7.5 6.5L10 4L12.5 6.5M10 12V16M7.5 13.5L10 16L12.5 13.5" fill="none" stroke="#fff" stroke-width="1.4" stroke-linecap="round" stroke-linejoin="round"/><path d="M4 10H16" fill="none" stroke="#fff" stroke-width="1" stroke-dasharray="2 1.5"/></svg>)";
// A loop bracket whose ends sit on the zero line, 21 x 20.
inline constexpr char zeroLoop[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="21" height="20" viewBox="0 0 21 20"><path d="M1 10H20" fill="none" stroke="#fff" stroke-width="1" stroke-dasharray="2 1.5"/><path d="M4 10V4H17V10" fill="none" stroke="#fff" stroke-width="1.5" stroke-linejoin="round"/><path d="M14.5 7.5L17 10L19.5 7.5" fill="none" stroke="#fff" stroke-width="1.4" stroke-linecap="round" stroke-linejoin="round"/><circle cx="4" cy="10" r="1.6" fill="#fff"/><path d="M3 14C5 17 7 17 9 14S13 11 15 14" fill="none" stroke="#fff" stroke-width="1.2" stroke-linecap="round"/></svg>)";
// A horizontal double arrow under a magnifier: the sample view's horizontal zoom, 21 x 20.
inline constexpr char scale[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="21" height="20" viewBox="0 0 21 20"><circle cx="9" cy="7" r="5" fill="none" stroke="#fff" stroke-width="1.5"/><path d="M12.6 10.6L16 14" fill="none" stroke="#fff" stroke-width="1.8" stroke-linecap="round"/><path d="M1.5 17.5H19.5M4 15.5L1.5 17.5L4 19.5M17 15.5L19.5 17.5L17 19.5" fill="none" stroke="#fff" stroke-width="1.1" stroke-linecap="round" stroke-linejoin="round"/></svg>)";

inline constexpr int bytes (const char* svg)
{
    int n = 0;
    while (svg[n] != 0)
        ++n;
    return n;
}
} // namespace QUOXSamplerToolbarIcons
