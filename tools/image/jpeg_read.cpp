// Reading a JPEG file a row at a time through libjpeg, turned as its EXIF orientation says.
//
// libjpeg reports errors by a long jump: each step that calls it sets its own jump target
// and holds no object with a destructor past it. Its warnings (data it had to guess past)
// count as damage.
#include <jerror.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "tools/image/orientation.h"
#include "tools/image/picture_read.h"

namespace epdimg {
namespace {

// libjpeg's own memory, beyond which it refuses a picture: a progressive one keeps every
// coefficient of the picture until its last scan.
constexpr long kJpegMemoryBytes = 40l << 20;
// As large as InputStream's own block, so that each refill takes its direct path and the bytes are
// not copied twice.
constexpr std::size_t kBlockBytes = 1 << 16;
// A marker's length field has 16 bits, so this limit keeps an EXIF marker whole.
constexpr unsigned kMaxMarkerBytes = 0xFFFF;

// Wraps one libjpeg decompression, to be used in the order read_header(), start(), read_row() for
// each row, finish(). A step returns false on an error, which jumps back into it, or on a warning,
// which only leaves text in fault_; fault() then gives the message. libjpeg holds pointers to
// errors_ and source_ inside the object, so it must not be copied or moved.
class JpegReader {
 public:
  explicit JpegReader(Input& input) : stream_(input) {
    // The error manager has to be in place before jpeg_create_decompress(), which reports its own
    // errors through it.
    info_.err = jpeg_std_error(&errors_.manager);
    errors_.manager.error_exit = on_error;
    errors_.manager.emit_message = on_message;
    errors_.reader = this;
    // This clears info_ except for a few fields such as err, so the memory limit and the source
    // are set after it.
    jpeg_create_decompress(&info_);
    info_.mem->max_memory_to_use = kJpegMemoryBytes;
    // Nothing to prepare: source_ starts with no bytes in its buffer, so libjpeg calls fill() for
    // the first one.
    source_.manager.init_source = [](j_decompress_ptr) {};
    source_.manager.fill_input_buffer = fill;
    source_.manager.skip_input_data = skip;
    source_.manager.resync_to_restart = jpeg_resync_to_restart;
    source_.manager.term_source = [](j_decompress_ptr) {};
    source_.reader = this;
    info_.src = &source_.manager;
  }
  ~JpegReader() { jpeg_destroy_decompress(&info_); }
  JpegReader(const JpegReader&) = delete;
  JpegReader& operator=(const JpegReader&) = delete;

  // The markers before the picture, EXIF's kept; the output form chosen.
  bool read_header() {
    // setjmp() gives 0 when called and 1 when on_error() or fill() jumps back. The target dies
    // when this function returns, so no step can use another's.
    if (setjmp(jump_)) {
      return false;
    }
    // Markers are saved only as they are read, so this must come before jpeg_read_header().
    jpeg_save_markers(&info_, JPEG_APP0 + 1, kMaxMarkerBytes);
    jpeg_read_header(&info_, TRUE);
    cmyk_ = info_.jpeg_color_space == JCS_CMYK || info_.jpeg_color_space == JCS_YCCK;
    // libjpeg turns YCCK into CMYK but neither into RGB, so both come out as CMYK for
    // cmyk_to_rgb() to finish.
    info_.out_color_space = cmyk_                                     ? JCS_CMYK
                            : info_.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE
                                                                      : JCS_RGB;
    return fault_.empty();
  }
  bool start() {
    if (setjmp(jump_)) {
      return false;
    }
    // For a progressive file this reads all the scans, so running out of memory or data may show
    // here, before any row.
    jpeg_start_decompress(&info_);
    return fault_.empty();
  }
  bool read_row(std::uint8_t* row) {
    if (setjmp(jump_)) {
      return false;
    }
    JSAMPROW rows[1] = {row};
    // fill() never suspends libjpeg, so a call that returns without a jump has given its one row.
    jpeg_read_scanlines(&info_, rows, 1);
    return fault_.empty();
  }
  bool finish() {
    if (setjmp(jump_)) {
      return false;
    }
    // This reads on to the end marker, so damage after the last row can still fail the picture.
    jpeg_finish_decompress(&info_);
    return fault_.empty();
  }

  int width() const { return static_cast<int>(info_.image_width); }
  int height() const { return static_cast<int>(info_.image_height); }
  // Set by start(); it is 0 before that.
  int components() const { return info_.output_components; }
  bool cmyk() const { return cmyk_; }
  // Adobe's CMYK files store their inks inverted.
  bool inverted() const { return info_.saw_Adobe_marker; }

  Orientation orientation() const {
    for (jpeg_saved_marker_ptr m = info_.marker_list; m; m = m->next) {
      if (m->marker == JPEG_APP0 + 1) {
        return Orientation::from_exif(exif_orientation(m->data, m->data_length));
      }
    }
    return {};
  }

  std::string fault() const {
    // Truncation comes first because fill() leaves no text for it, and a warning from the same
    // step may already have filled fault_.
    if (truncated_) {
      return "truncated JPEG file (it ends before its last row)";
    }
    if (read_fault_) {
      return fault_;
    }
    if (out_of_memory_) {
      return "a JPEG of this size needs more than " + std::to_string(kJpegMemoryBytes >> 20) +
             " MB to decode (a progressive one keeps the whole picture); save it as a "
             "baseline JPEG";
    }
    return "corrupt JPEG file (" + fault_ + ")";
  }

 private:
  struct Errors {
    jpeg_error_mgr manager;
    JpegReader* reader;
  };
  struct Source {
    jpeg_source_mgr manager;
    JpegReader* reader;
  };
  // `manager` is the first member of Errors, so libjpeg's pointer to it is also the address of the
  // whole struct; Source works the same way.
  static JpegReader& of(j_common_ptr info) { return *reinterpret_cast<Errors*>(info->err)->reader; }
  static JpegReader& of(j_decompress_ptr info) {
    return *reinterpret_cast<Source*>(info->src)->reader;
  }

  static void keep(JpegReader& self, j_common_ptr info) {
    // The first message is kept, since later ones are often only its consequences.
    if (self.fault_.empty()) {
      char text[JMSG_LENGTH_MAX];
      info->err->format_message(info, text);
      self.fault_ = text;
      self.out_of_memory_ =
          info->err->msg_code == JERR_NO_BACKING_STORE || info->err->msg_code == JERR_OUT_OF_MEMORY;
    }
  }
  static void on_error(j_common_ptr info) {
    JpegReader& self = of(info);
    keep(self, info);
    std::longjmp(self.jump_, 1);
  }
  // Warnings (level -1) are faults; trace messages are not.
  static void on_message(j_common_ptr info, int level) {
    if (level < 0) {
      keep(of(info), info);
    }
  }

  static boolean fill(j_decompress_ptr info) {
    JpegReader& self = of(info);
    std::size_t got = 0;
    try {
      got = self.stream_.read(self.block_.data(), self.block_.size());
    } catch (const ImageError& e) {
      self.fault_ = e.what();
      self.read_fault_ = true;
    }
    if (self.read_fault_) {
      std::longjmp(self.jump_, 1);
    }
    if (got == 0) {
      self.truncated_ = true;
      std::longjmp(self.jump_, 1);
    }
    self.source_.manager.next_input_byte = self.block_.data();
    self.source_.manager.bytes_in_buffer = got;
    return TRUE;
  }
  static void skip(j_decompress_ptr info, long count) {
    jpeg_source_mgr& src = *info->src;
    // fill() replaces the buffer and jumps out at the end of the file, so the loop ends. Skipping
    // 70000 with 500 bytes buffered leaves 69500; a full block of 65536 leaves 3964, which are
    // stepped over in the next one. A count of zero or less does nothing.
    while (count > static_cast<long>(src.bytes_in_buffer)) {
      count -= static_cast<long>(src.bytes_in_buffer);
      src.bytes_in_buffer = 0;
      fill(info);
    }
    if (count > 0) {
      src.next_input_byte += count;
      src.bytes_in_buffer -= static_cast<std::size_t>(count);
    }
  }

  InputStream stream_;
  std::vector<std::uint8_t> block_ = std::vector<std::uint8_t>(kBlockBytes);
  jpeg_decompress_struct info_{};
  Errors errors_{};
  Source source_{};
  std::jmp_buf jump_{};
  bool cmyk_ = false;
  bool truncated_ = false;
  bool read_fault_ = false;
  bool out_of_memory_ = false;
  std::string fault_;
};

// Throws from ordinary C++ code, after the step and its jump target are done with.
void check(bool ok, const JpegReader& reader) {
  if (!ok) {
    throw ImageError(reader.fault());
  }
}

// CMYK into RGB as ink on paper, with no profile: each channel the light its ink and black
// leave.
void cmyk_to_rgb(std::uint8_t* row, int width, bool inverted) {
  for (int x = 0; x < width; ++x) {
    const std::uint8_t* p = row + 4 * x;
    int c = p[0], m = p[1], y = p[2], k = p[3];
    // From here on each value is the light left, 255 for no ink, which is how inverted files
    // already store it.
    if (!inverted) {
      c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
    }
    // The row is converted in place: pixel x is written at 3x to 3x + 2, below the next one to be
    // read at 4x + 4, and its own four values are already copied.
    std::uint8_t* out = row + 3 * x;
    // Adding 127 rounds to the nearest: 200 and 128 give 25727 / 255, which is 100.
    out[0] = static_cast<std::uint8_t>((c * k + 127) / 255);
    out[1] = static_cast<std::uint8_t>((m * k + 127) / 255);
    out[2] = static_cast<std::uint8_t>((y * k + 127) / 255);
  }
}

}  // namespace

void read_jpeg_rows(Input& input, RowSink& sink) {
  JpegReader reader(input);
  check(reader.read_header(), reader);
  // The size is checked before the sink begins and before start() makes libjpeg allocate for the
  // picture.
  check_pixel_count(static_cast<std::uint64_t>(reader.width()),
                    static_cast<std::uint64_t>(reader.height()));
  sink.begin({reader.width(), reader.height(), reader.orientation()});
  check(reader.start(), reader);
  RowForm form;
  // CMYK rows count as RGB here, since they are converted before decoding.
  form.layout = reader.components() == 1 ? RowForm::Layout::kGrey : RowForm::Layout::kRgb;
  form.width = reader.width();
  const RowDecoder decoder(form);
  // components() is 4 for CMYK, so the row has room for libjpeg's output before it shrinks to
  // three bytes a pixel.
  std::vector<std::uint8_t> row(static_cast<std::size_t>(reader.width()) * reader.components());
  for (int y = 0; y < reader.height(); ++y) {
    check(reader.read_row(row.data()), reader);
    if (reader.cmyk()) {
      cmyk_to_rgb(row.data(), reader.width(), reader.inverted());
    }
    decoder.decode(row.data(), sink.next_row());
    sink.take_row();
  }
  // The sink has every row by now, yet a fault here still throws, so its result counts only once
  // this function returns.
  check(reader.finish(), reader);
}

}  // namespace epdimg
