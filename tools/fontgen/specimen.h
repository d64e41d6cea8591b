// A magnified picture of every glyph of every font, for judging the fonts by eye.
#pragma once

#include <filesystem>
#include <span>

#include "font_specs.h"
#include "table_source.h"

namespace fontgen {

struct SpecimenFont {
  const FontSpec* spec;
  const GlyphSet* glyphs;
};

// Each font gets a grid of all its glyphs, cells framed by grid lines, followed by a few
// lines of text set cell against cell as the panel shows them. Throws std::runtime_error
// when the file cannot be written.
void write_specimen(const std::filesystem::path& path, std::span<const SpecimenFont> fonts);

}  // namespace fontgen
