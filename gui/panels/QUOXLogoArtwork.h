#pragma once

// The six SVG documents of the logo panel, in drawing order.
namespace QUOXLogoArtwork
{
extern const char* const documents[6];
} // namespace QUOXLogoArtwork
