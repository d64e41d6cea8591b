// Reading a PNG file a row at a time: libpng's rows, or, for a file small enough to be held
// with its inflated data, the quick path of png_data.h. An interlaced file is read by one
// reader for each of its seven passes, side by side, so that its rows come out in order
// with no more than a row of each pass held.
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "tools/image/input.h"
#include "tools/image/picture_read.h"
#include "tools/image/png_data.h"
#include "tools/image/png_reader.h"

namespace epdimg {
namespace {

// The quick path holds the file and its inflated data: at most this much of each.
constexpr std::uint64_t kQuickFileBytes = 12u << 20;
constexpr std::uint64_t kQuickDataBytes = 24u << 20;

constexpr int kPasses = 7;

// What the file's first chunk says, read from its first bytes.
struct Header {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int bits_per_pixel = 0;
  bool interlaced = false;
};

std::uint32_t big_endian(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

std::optional<Header> peek_header(std::span<const std::uint8_t> head) {
  constexpr std::size_t kHeaderEnd = 8 + 8 + 13;  // signature, chunk frame, IHDR's data
  if (head.size() < kHeaderEnd || std::memcmp(&head[12], "IHDR", 4) != 0) {
    return std::nullopt;
  }
  const int depth = head[24];
  const int channels = head[25] == PNG_COLOR_TYPE_RGB          ? 3
                       : head[25] == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                       : head[25] == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                               : 1;
  return Header{big_endian(&head[16]), big_endian(&head[20]), depth * channels, head[28] != 0};
}

std::uint64_t data_bytes(const Header& h) {
  return (std::uint64_t{h.width} * h.bits_per_pixel / 8 + 2) * h.height;
}

void check(bool ok, const PngReader& reader) {
  if (!ok) {
    throw ImageError(reader.fault());
  }
}

// Samples of fewer than eight bits, a byte each as libpng's packing gives them.
void unpack(const std::uint8_t* row, int count, int bits, std::uint8_t* out) {
  const int per_byte = 8 / bits;
  const int mask = (1 << bits) - 1;
  for (int i = 0; i < count; ++i) {
    const int shift = 8 - bits * (i % per_byte + 1);
    out[i] = static_cast<std::uint8_t>((row[i / per_byte] >> shift) & mask);
  }
}

// The rows of the usual layout, inflated in one go, through the same checks and decoder as
// libpng's rows.
void decode_quickly(PictureData& data, PngReader& reader, RowSink& sink) {
  const RowForm form = reader.form();
  const RowDecoder decoder(form);
  const int colours = static_cast<int>(form.palette.size());
  const bool palette = form.layout == RowForm::Layout::kPalette;
  std::vector<std::uint8_t> unpacked(form.bit_depth < 8 ? static_cast<std::size_t>(form.width) : 0);
  const RowLayout layout{form.width, static_cast<int>(reader.height()), reader.bits_per_pixel()};
  data.decode(layout, [&](const std::uint8_t* row) {
    if (form.bit_depth < 8) {
      unpack(row, form.width, form.bit_depth, unpacked.data());
      row = unpacked.data();
    }
    if (palette) {
      const std::string fault = palette_fault(row, static_cast<std::size_t>(form.width), colours);
      if (!fault.empty()) {
        throw ImageError("corrupt PNG file (" + fault + ")");
      }
    }
    decoder.decode(row, sink.next_row());
    sink.take_row();
  });
}

void read_rows(PngReader& reader, RowSink& sink) {
  const RowDecoder decoder(reader.form());
  std::vector<std::uint8_t> row(reader.row_bytes());
  for (std::uint32_t y = 0; y < reader.height(); ++y) {
    check(reader.read_row(row.data()), reader);
    decoder.decode(row.data(), sink.next_row());
    sink.take_row();
  }
  check(reader.read_end(), reader);
}

// One reader for each pass that has pixels, each standing at its pass's next row.
class Passes {
 public:
  Passes(const std::function<std::unique_ptr<ByteSource>()>& open, std::uint32_t width,
         std::uint32_t height)
      : width_(width) {
    int before = 0;  // rows of the passes before, which a reader reads past
    for (int pass = 0; pass < kPasses; ++pass) {
      if (PNG_PASS_COLS(width, pass) == 0 || PNG_PASS_ROWS(height, pass) == 0) {
        continue;
      }
      Pass p{pass, open(), nullptr, {}};
      p.reader = std::make_unique<PngReader>(*p.source);
      check(p.reader->read_header(), *p.reader);
      p.row.resize(p.reader->row_bytes());
      for (int i = 0; i < before; ++i) {
        check(p.reader->read_row(p.row.data()), *p.reader);
      }
      before += static_cast<int>(PNG_PASS_ROWS(height, pass));
      passes_.push_back(std::move(p));
    }
  }

  // Picture row y, as stored, into `row` (room for a whole row).
  void read(std::uint32_t y, std::uint8_t* row, std::size_t pixel_bytes) {
    for (Pass& p : passes_) {
      if (!PNG_ROW_IN_INTERLACE_PASS(y, p.pass)) {
        continue;
      }
      check(p.reader->read_row(p.row.data()), *p.reader);
      const std::uint32_t columns = PNG_PASS_COLS(width_, p.pass);
      for (std::uint32_t i = 0; i < columns; ++i) {
        const std::uint32_t x = PNG_COL_FROM_PASS_COL(i, p.pass);
        std::memcpy(row + x * pixel_bytes, p.row.data() + i * pixel_bytes, pixel_bytes);
      }
    }
  }
  // The last pass's reader has read every pass: it reads on to the end chunk.
  void finish() { check(passes_.back().reader->read_end(), *passes_.back().reader); }

 private:
  struct Pass {
    int pass;
    std::unique_ptr<ByteSource> source;
    std::unique_ptr<PngReader> reader;
    std::vector<std::uint8_t> row;
  };
  std::uint32_t width_;
  std::vector<Pass> passes_;
};

void read_interlaced(const std::function<std::unique_ptr<ByteSource>()>& open, PngReader& first,
                     RowSink& sink) {
  const RowForm form = first.form();
  const RowDecoder decoder(form);
  const std::size_t pixel_bytes =
      first.bits_per_pixel() < 8 ? 1 : static_cast<std::size_t>(first.bits_per_pixel() / 8);
  Passes passes(open, first.width(), first.height());
  std::vector<std::uint8_t> row(static_cast<std::size_t>(form.width) * pixel_bytes);
  for (std::uint32_t y = 0; y < first.height(); ++y) {
    passes.read(y, row.data(), pixel_bytes);
    decoder.decode(row.data(), sink.next_row());
    sink.take_row();
  }
  passes.finish();
}

// The header through `reader`, the size judged, then the rows by whichever way fits.
void read_from(PngReader& reader, RowSink& sink,
               const std::function<std::unique_ptr<ByteSource>()>& open,
               std::vector<std::uint8_t>* whole) {
  check(reader.read_header(), reader);
  check_pixel_count(reader.width(), reader.height());
  sink.begin({static_cast<int>(reader.width()), static_cast<int>(reader.height()), {}});
  if (reader.interlaced()) {
    return read_interlaced(open, reader, sink);
  }
  if (whole) {
    if (std::optional<PictureData> data = PictureData::find(*whole)) {
      return decode_quickly(*data, reader, sink);
    }
  }
  read_rows(reader, sink);
}

}  // namespace

void read_png_rows(Input& input, RowSink& sink) {
  const std::optional<Header> header = peek_header(input.head());
  const bool quick = PictureData::built() && header && !header->interlaced && input.size() &&
                     *input.size() <= kQuickFileBytes && data_bytes(*header) <= kQuickDataBytes;
  if (quick) {
    std::vector<std::uint8_t> bytes(*input.size());
    bytes.resize(input.read_at(0, bytes.data(), bytes.size()));
    MemorySource source(bytes);
    PngReader reader(source);
    read_from(reader, sink, {}, &bytes);
    return;
  }
  if (header && header->interlaced) {
    input.keep_for_rereading();
  }
  InputStream stream(input);
  PngReader reader(stream);
  read_from(
      reader, sink, [&input] { return std::make_unique<InputStream>(input); }, nullptr);
}

}  // namespace epdimg
