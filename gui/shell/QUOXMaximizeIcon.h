#pragma once

// The maximize button's icon: a white rounded square with an arrow into its upper right corner,
// 20 x 20, as SVG text.
namespace QUOXMaximizeIcon
{
inline constexpr char svg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20" viewBox="0 0 20 20"><rect x="2" y="2" width="16" height="16" rx="3" fill="none" stroke="#fff" stroke-width="1.6"/><path d="M7 13L14 6M9 6h5v5" fill="none" stroke="#fff" stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round"/></svg>)";
inline constexpr int svgBytes = (int) sizeof (svg) - 1;
} // namespace QUOXMaximizeIcon
