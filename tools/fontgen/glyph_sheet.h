// A magnified picture of every glyph of every font, for judging the fonts by eye.
#pragma once

#include <filesystem>
#include <span>

#include "font_cuts.h"
#include "table_source.h"

namespace fontgen {

struct SheetFont {
  const FontCut* cut;
  const GlyphSet* glyphs;
};

// Each font gets a grid of all its glyphs, cells framed by grid lines, followed by a few
// lines of text set cell against cell as the panel shows them. Throws std::runtime_error
// when the file cannot be written.
void write_glyph_sheet(const std::filesystem::path& path, std::span<const SheetFont> fonts);

}  // namespace fontgen
