#include "trace/reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "files/printable.h"
#include "trace/grammar.h"

namespace epdtrace {
namespace {

// Spaces, tabs and the other control characters end a field: one comparison a character.
// Only spaces, tabs and carriage returns are allowed between fields; the cursor notes any
// other.
bool ends_field(char c) {
  return static_cast<unsigned char>(c) <= 0x20;
}

// Reads a line's fields one after another, where they lie.
class Cursor {
 public:
  explicit Cursor(std::string_view line) : p_(line.data()), end_(line.data() + line.size()) {}

  // The next field, empty when the line has no more. Eight characters are looked at a time
  // while the line has them: the first of them that ends a field is the lowest byte whose
  // value is below 0x21, which the borrow of a subtraction shows.
  std::string_view field() {
    skip_separators();
    const char* start = p_;
    while (end_ - p_ >= 8) {
      std::uint64_t chunk;
      std::memcpy(&chunk, p_, sizeof chunk);
      const std::uint64_t ends = (chunk - 0x2121212121212121) & ~chunk & 0x8080808080808080;
      if (ends != 0) {
        p_ += std::countr_zero(ends) / 8;
        return {start, static_cast<std::size_t>(p_ - start)};
      }
      p_ += 8;
    }
    while (p_ != end_ && !ends_field(*p_)) {
      ++p_;
    }
    return {start, static_cast<std::size_t>(p_ - start)};
  }
  bool at_end() {
    skip_separators();
    return p_ == end_;
  }
  // What is left of the line, from just after the last field read.
  std::string_view rest() const { return {p_, static_cast<std::size_t>(end_ - p_)}; }
  // Whether a control character other than a tab or carriage return stood between fields.
  bool saw_control() const { return saw_control_; }

 private:
  void skip_separators() {
    while (p_ != end_ && *p_ == ' ') {  // the separator a trace is written with
      ++p_;
    }
    while (p_ != end_ && ends_field(*p_)) {
      saw_control_ = saw_control_ || (*p_ != ' ' && *p_ != '\t' && *p_ != '\r');
      ++p_;
    }
  }

  const char* p_;
  const char* end_;
  bool saw_control_ = false;
};

constexpr int hex_digit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  return -1;
}

// The value of each character as a hexadecimal digit, -1 for one that is not one.
constexpr std::array<std::int8_t, 256> kHexValue = [] {
  std::array<std::int8_t, 256> values{};
  for (int c = 0; c < 256; ++c) {
    values[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(hex_digit(static_cast<char>(c)));
  }
  return values;
}();

// The byte of the two hexadecimal digits at `p`, or a negative number when one is not one.
int hex_byte(const char* p) {
  const int high = kHexValue[static_cast<unsigned char>(p[0])];
  const int low = kHexValue[static_cast<unsigned char>(p[1])];
  return high * 16 | low;
}

// Decimal digits only, with a minus sign where `negative_allowed`; false for anything else
// or for more than fits.
bool parse_decimal(std::string_view text, bool negative_allowed, std::int64_t& value) {
  const bool negative = negative_allowed && !text.empty() && text[0] == '-';
  if (negative) {
    text.remove_prefix(1);
  }
  if (text.empty() || text.size() > 18) {
    return false;
  }
  std::int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') {
      return false;
    }
    v = v * 10 + (c - '0');
  }
  value = negative ? -v : v;
  return true;
}

// The value of a field in its exact form, or false.
bool field_value(std::string_view text, Field field, std::int32_t& out) {
  const FieldForm& f = form_of(field);
  if (f.base == 10 && text.size() == 1) {  // most pins, levels and modes
    const int digit = text[0] - '0';
    if (digit < 0 || digit > 9 || digit < f.low || digit > f.high) {
      return false;
    }
    out = digit;
    return true;
  }
  std::int64_t value = 0;
  if (f.base == 16) {
    const int high = text.size() == 2 ? hex_digit(text[0]) : -1;
    const int low = text.size() == 2 ? hex_digit(text[1]) : -1;
    if (high < 0 || low < 0) {
      return false;
    }
    value = high * 16 + low;
  } else if (!parse_decimal(text, f.low < 0, value)) {
    return false;
  }
  if (value < f.low || value > f.high) {
    return false;
  }
  out = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));  // milliseconds wrap
  return true;
}

// Eight decimal digits at once (the first in the lowest byte); false when one is not a
// digit.
bool eight_digits(const char* text, std::uint64_t& value) {
  std::uint64_t chunk;
  std::memcpy(&chunk, text, sizeof chunk);
  // Each byte less '0' is a digit's value when it is at most 9: a byte below '0' wraps to
  // its top bit set, and one above '9' reaches it with 0x76 added, which carries no further.
  chunk -= 0x3030303030303030;
  if (((chunk | (chunk + 0x7676767676767676)) & 0x8080808080808080) != 0) {
    return false;
  }
  chunk = chunk * 2561 >> 8;
  chunk = (chunk & 0x00FF00FF00FF00FF) * 6553601 >> 16;
  value = (chunk & 0x0000FFFF0000FFFF) * 42949672960001 >> 32;
  return true;
}

// The value of the `count` digits of a time's head at `p` into `head`, kept with their
// `text`; false when one is not a digit.
bool read_time_head(const char* p, std::size_t count, std::uint64_t text, TimeHead& head) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const auto digit = static_cast<unsigned>(p[i] - '0');
    if (digit > 9) {
      return false;
    }
    value = value * 10 + digit;
  }
  head = {text, value};
  return true;
}

// Decimal digits only; false for anything else or for a time after kLastTraceTime.
bool parse_time(std::string_view text, std::uint64_t& time) {
  if (!text.empty() && text.size() < 20) {  // up to 19 digits cannot overflow
    const std::size_t head = text.size() > 8 ? text.size() - 8 : text.size();
    std::uint64_t t = 0;
    for (char c : text.substr(0, head)) {
      const auto digit = static_cast<unsigned>(c - '0');
      if (digit > 9) {
        return false;
      }
      t = t * 10 + digit;
    }
    if (head < text.size()) {
      std::uint64_t low = 0;
      if (!eight_digits(text.data() + head, low)) {
        return false;
      }
      t = t * 100'000'000 + low;
    }
    time = t;
    return t <= kLastTraceTime;
  }
  const char* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(text.data(), end, time);
  return error == std::errc() && ptr == end && time <= kLastTraceTime;
}

void bad(TraceLine& line, std::string problem) {
  line.kind = TraceLine::Kind::kBad;
  line.problem = std::move(problem);
}

// The shape of a call's name: told apart by its length and first letter, then checked.
const Shape* find_shape(std::string_view name) {
  Call call;
  switch (name.size()) {
    case 3:  // spi
      call = Call::kSpi;
      break;
    case 4:  // read
      call = Call::kRead;
      break;
    case 5:  // setup, write, delay
      call = name[0] == 's' ? Call::kSetup : name[0] == 'w' ? Call::kWrite : Call::kDelay;
      break;
    case 7:  // pinMode
      call = Call::kPinMode;
      break;
    case 8:  // spiSetup
      call = Call::kSpiSetup;
      break;
    case 15:  // pullUpDnControl
      call = Call::kPullUpDn;
      break;
    default:
      return nullptr;
  }
  const Shape& shape = shape_of(call);
  return name == shape.name ? &shape : nullptr;
}

// Out of the way of the lines that are good.
[[gnu::noinline]] void bad_field(std::string_view text, Field field, TraceLine& line) {
  bad(line, "'" + epdfile::printable(text) + "' is not " + field_description(field));
}

// Puts the value of `text` as `field` into `out`, or says what is wrong with it.
bool take(std::string_view text, Field field, std::int32_t& out, TraceLine& line) {
  if (field_value(text, field, out)) {
    return true;
  }
  bad_field(text, field, line);
  return false;
}

void event_line(Cursor& fields, std::string_view time, const Shape& shape, TraceLine& line) {
  Event& e = line.event;
  e = Event{};
  if (!parse_time(time, e.time_ns)) {
    bad(line, "'" + epdfile::printable(time) + "' is not a time in nanoseconds from 0 to " +
                  std::to_string(kLastTraceTime));
    return;
  }
  e.call = shape.call;
  // The line has exactly the fields of its call's form.
  std::string_view values[2];
  bool complete = true;
  for (int i = 0; i < shape.args; ++i) {
    values[i] = fields.field();
    complete = complete && !values[i].empty();
  }
  std::string_view result;
  if (shape.has_result) {
    complete = complete && fields.field() == "->";
    result = fields.field();
    complete = complete && !result.empty();
  }
  if (!fields.at_end() || fields.saw_control()) {
    bad(line, fields.saw_control()
                  ? "the line holds a control character"
                  : "a " + std::string(shape.name) + " line reads \"" + shape.form + "\"");
    return;
  }
  if (!complete) {
    bad(line, "a " + std::string(shape.name) + " line reads \"" + shape.form + "\"");
    return;
  }
  std::int32_t* args[] = {&e.a, &e.b};
  for (int i = 0; i < shape.args; ++i) {
    if (!take(values[i], shape.arg[i], *args[i], line)) {
      return;
    }
  }
  if (shape.has_result && !take(result, shape.result, e.result, line)) {
    return;
  }
  line.kind = TraceLine::Kind::kEvent;
}

// The event's two values stored as one word: a reader of the event may load them as one,
// and the processor cannot hand it a word from two stores of its halves still on their way
// to memory, so it would wait for them.
void store_pair(Event& e, std::int32_t a, std::int32_t b) {
  static_assert(offsetof(Event, b) == offsetof(Event, a) + sizeof e.a);
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "a is the word's low half");
  const std::uint64_t pair =
      static_cast<std::uint32_t>(a) | std::uint64_t{static_cast<std::uint32_t>(b)} << 32;
  std::memcpy(&e.a, &pair, sizeof pair);
}

bool is_digit(char c) {
  return static_cast<unsigned>(c - '0') <= 9;
}

std::uint64_t load_word(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

constexpr std::uint64_t word_of(std::string_view text) {
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    word |= std::uint64_t{static_cast<unsigned char>(text[i])} << (8 * i);
  }
  return word;
}

// The two calls that make up nearly all of a trace, in the exact form the writer gives them
// after the time (" write PIN LEVEL\n", " spi CHANNEL SENT -> RECEIVED\n"), read without
// splitting them into fields: their length, newline included, with the event's call and
// values set; 0 for any other form, which the general way reads. Looks at no more than the
// kLongestCall bytes from `q`. Inline in the reader's loop, where it reads nearly every line.
constexpr std::size_t kLongestCall = 16;   // " spi C HH -> HH\n"
constexpr std::size_t kShortestCall = 11;  // " write P L\n"
[[gnu::always_inline]] inline std::size_t usual_call(const char* q, Event& e) {
  constexpr std::uint64_t kWrite = word_of(" write ");  // seven bytes
  constexpr std::uint64_t kSpi = word_of(" spi ");      // five bytes
  const std::uint64_t word = load_word(q);
  if ((word & 0x00FF'FFFF'FFFF'FFFF) == kWrite) {
    // "P L\n" or "PP L\n": past the pin, a space, '0' or '1' (which differ in the lowest
    // bit only) and the newline, tested as one word.
    const std::size_t two_digits = is_digit(q[8]) ? 1 : 0;
    const std::uint64_t after_pin = load_word(q + 7 + two_digits);
    const int pin = two_digits ? (q[7] - '0') * 10 + (q[8] - '0') : q[7] - '0';
    if (!is_digit(q[7]) || (after_pin & 0xFF'FEFF'00) != word_of(" 0\n") << 8 ||
        pin > kMaxTracePin) {
      return 0;
    }
    e.call = Call::kWrite;
    store_pair(e, pin, static_cast<int>(after_pin >> 16) & 1);
    e.result = 0;
    return kShortestCall + two_digits;
  }
  if ((word & 0xFF'FFFF'FFFF) == kSpi) {
    const int sent = hex_byte(q + 7);
    const int got = hex_byte(q + 13);
    if ((q[5] != '0' && q[5] != '1') || q[6] != ' ' || std::memcmp(q + 9, " -> ", 4) != 0 ||
        (sent | got) < 0 || q[15] != '\n') {
      return 0;
    }
    e.call = Call::kSpi;
    store_pair(e, q[5] - '0', sent);
    e.result = got;
    return kLongestCall;
  }
  return 0;
}

// A line alone in the usual form: its call, ended by a newline, in a buffer that has the
// room usual_call() looks at.
bool read_common_line(std::string_view time, std::string_view rest, TraceLine& line) {
  if (rest.size() >= kLongestCall) {
    return false;
  }
  char call[kLongestCall + 8] = {};
  std::memcpy(call, rest.data(), rest.size());
  call[rest.size()] = '\n';
  Event& e = line.event;
  if (usual_call(call, e) != rest.size() + 1 || !parse_time(time, e.time_ns)) {
    return false;
  }
  line.kind = TraceLine::Kind::kEvent;
  return true;
}

// Reads `text` into `line`, whose text of a problem keeps its room from line to line.
void parse_into(std::string_view text, TraceLine& line) {
  line.kind = TraceLine::Kind::kBlank;
  if (!text.empty() && text.back() == '\r') {
    text.remove_suffix(1);
  }
  Cursor fields(text);
  const std::string_view time = fields.field();
  if (fields.saw_control()) {
    bad(line, "the line holds a control character");
    return;
  }
  if (time.empty() || time[0] == '#') {
    return;
  }
  if (read_common_line(time, fields.rest(), line)) {
    return;
  }
  const std::string_view name = fields.field();
  if (name.empty()) {
    bad(line, "a trace line is a time, a call and its values");
    return;
  }
  const Shape* shape = find_shape(name);
  if (!shape) {
    bad(line, "'" + epdfile::printable(name) + "' is not a call of the board library");
    return;
  }
  event_line(fields, time, *shape, line);
}

}  // namespace

TraceLine read_trace_line(std::string_view text) {
  TraceLine line;
  parse_into(text, line);
  return line;
}

std::optional<Event> parse_trace_line(std::string_view line) {
  TraceLine read = read_trace_line(line);
  if (read.kind != TraceLine::Kind::kEvent) {
    return std::nullopt;
  }
  return read.event;
}

namespace {

class StreamSource final : public TraceSource {
 public:
  explicit StreamSource(std::istream& in) : in_(in) {}
  std::size_t read(char* into, std::size_t size) override {
    in_.read(into, static_cast<std::streamsize>(size));
    return static_cast<std::size_t>(in_.gcount());
  }

 private:
  std::istream& in_;
};

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

TraceReader::TraceReader(std::istream& in)
    : own_source_(std::make_unique<StreamSource>(in)), source_(*own_source_) {
  start();
  read_header();
}

TraceReader::TraceReader(TraceSource& source) : source_(source) {
  start();
  read_header();
}

void TraceReader::start() {
  const std::string_view view = source_.view_from(0);
  if (!view.empty()) {
    data_ = view.data();
    end_ = view.size();
    return;
  }
  block_ = std::make_unique<char[]>(kBlockBytes);
  data_ = block_.get();
}

TraceReader::~TraceReader() = default;

void TraceReader::read_header() {
  std::string_view first;
  bool too_long = false;
  if (read_line(first, too_long) && !too_long) {
    if (!first.empty() && first.back() == '\r') {
      first.remove_suffix(1);
    }
    header_ok_ = first == kTraceHeader;
    header_after_bom_ =
        first.starts_with(kByteOrderMark) && first.substr(kByteOrderMark.size()) == kTraceHeader;
  }
}

bool TraceReader::refill() {
  if (at_end_) {
    return false;
  }
  if (!block_) {
    // A view in place of the last, which may be gone, with the same bytes at least.
    const std::uint64_t from = data_position_ + begin_;
    const std::string_view view = source_.view_from(from);
    at_end_ = view.size() <= end_ - begin_;
    if (!view.empty()) {
      data_ = view.data();
      data_position_ = from;
      begin_ = 0;
      end_ = view.size();
    }
    return !at_end_;
  }
  std::memmove(block_.get(), block_.get() + begin_, end_ - begin_);
  end_ -= begin_;
  begin_ = 0;
  const std::size_t got = source_.read(block_.get() + end_, kBlockBytes - end_);
  end_ += got;
  at_end_ = got == 0;
  return got != 0;
}

void TraceReader::skip_to_next_line() {
  begin_ = end_;  // all of it belongs to the long line
  while (refill()) {
    const char* start = data_ + begin_;
    if (const void* newline = std::memchr(start, '\n', end_ - begin_)) {
      begin_ += static_cast<std::size_t>(static_cast<const char*>(newline) - start) + 1;
      return;
    }
    begin_ = end_;
  }
}

bool TraceReader::read_line(std::string_view& line, bool& too_long) {
  too_long = false;
  for (;;) {
    const char* start = data_ + begin_;
    const auto* newline = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
    const std::size_t length = newline ? static_cast<std::size_t>(newline - start) : end_ - begin_;
    if (length > kLongestLine) {
      // Too long to be a trace line: only whether it is a comment is kept, and the rest is
      // read past.
      too_long = true;
      line = start[0] == '#' ? "#" : "";
      if (newline) {
        begin_ += length + 1;
      } else {
        skip_to_next_line();
      }
      ++line_number_;
      return true;
    }
    if (newline || (at_end_ && length > 0)) {
      line = std::string_view(start, length);
      begin_ += newline ? length + 1 : length;
      ++line_number_;
      return true;
    }
    if (!refill()) {
      if (end_ == begin_) {
        return false;
      }
    }
  }
}

// The two lines that make up nearly all of a trace, in the exact form the writer gives
// them ("T write P L", "T spi C HH -> HH"), with a time of as many digits as the last one
// and at least eight, read where they lie: the line's end is where its form puts it, so
// nothing searches for it. The first line of any other form, or one near the end of the
// block, is left to the general way, which reads these forms to the same event. The state
// the lines carry from one to the next is kept in locals while they are read: the events
// written may not be taken for it.
std::size_t TraceReader::read_usual(Event* into, std::size_t most) {
  const std::size_t digits = time_digits_;
  const std::size_t room = digits + kLongestCall + 8;  // what a line may look at
  if (digits == 0 || most == 0 || end_ - begin_ < room) {
    return 0;
  }
  // Where the last line may start: within the data with its room, and no further than
  // `most` lines of the shortest usual form (a write of a one-digit pin) reach, so that one
  // test ends the loop.
  const char* p = data_ + begin_;
  const char* const last_start =
      data_ + std::min(end_ - room, begin_ + (most - 1) * (digits + kShortestCall));
  const std::uint64_t head_mask = head_mask_;
  TimeHead head = time_head_;
  std::uint64_t last_time = last_time_;
  std::size_t count = 0;
  for (; p <= last_start; ++count) {
    // The time: its last eight digits at once, and the digits before them as the last
    // line's, whose value is kept, far more often than not.
    std::uint64_t low = 0;
    if (!eight_digits(p + digits - 8, low)) {
      break;
    }
    const std::uint64_t head_text = load_word(p) & head_mask;
    if (head_text != head.text && !read_time_head(p, digits - 8, head_text, head)) {
      break;
    }
    const std::uint64_t time = head.value * 100'000'000 + low;
    if (time < last_time) {
      break;
    }
    // The call, which also finds the space after the time.
    Event& e = into[count];
    const std::size_t call = usual_call(p + digits, e);
    if (call == 0) {
      break;
    }
    e.time_ns = time;
    last_time = time;
    p += digits + call;
  }
  begin_ = static_cast<std::size_t>(p - data_);
  time_head_ = head;
  last_time_ = last_time;
  line_number_ += static_cast<long>(count);
  return count;
}

std::span<const Event> TraceReader::next_usual() {
  return {usual_.data(), read_usual(usual_.data(), kUsualRun)};
}

void TraceReader::expect_time_digits(std::size_t digits) {
  if (digits == time_digits_) {
    return;
  }
  time_digits_ = digits;
  const std::size_t head = digits - 8;
  head_mask_ = head == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * head)) - 1;
  constexpr std::uint64_t kZeros = 0x3030303030303030;  // a head of '0's counts 0
  time_head_ = {kZeros & head_mask_, 0};
}

const TraceLine* TraceReader::next() {
  if (read_usual(&line_.event, 1) == 1) [[likely]] {
    line_.kind = TraceLine::Kind::kEvent;
    return &line_;
  }
  std::string_view text;
  bool too_long = false;
  while (read_line(text, too_long)) {
    if (too_long) {
      if (!text.empty()) {
        continue;  // a long comment
      }
      bad(line_, "the line is longer than any trace line");
      return &line_;
    }
    parse_into(text, line_);
    if (line_.kind == TraceLine::Kind::kBlank) {
      continue;
    }
    if (line_.kind == TraceLine::Kind::kEvent) {
      if (line_.event.time_ns < last_time_) {
        bad(line_, "time " + std::to_string(line_.event.time_ns) + " is before the line above's " +
                       std::to_string(last_time_));
        return &line_;
      }
      last_time_ = line_.event.time_ns;
      // The next line's time most likely has as many digits.
      const std::size_t digits = text.find_first_not_of("0123456789");
      const bool usual = digits >= 8 && digits <= 16 && digits < text.size() && text[digits] == ' ';
      if (usual) {
        expect_time_digits(digits);
      } else {
        time_digits_ = 0;
      }
    }
    return &line_;
  }
  return nullptr;
}

}  // namespace epdtrace
