#include "sim/outputs/frames_page.h"

#include <cstdio>

namespace epdsim {
namespace {

// The marks of the page are in colours that none of the panel's inks has.
const char* kPageHead = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>epd-sim: what the panel showed</title>
<style>
body { font-family: sans-serif; background: #d8d8d8; margin: 2em; }
figure { display: flex; flex-wrap: wrap; gap: 1em; align-items: flex-start; margin: 0 0 2em 0; }
.shot { position: relative; line-height: 0; }
img { border: 1px solid #777; background: #fff;
      image-rendering: crisp-edges; image-rendering: pixelated; }
img.ghosts { position: absolute; left: 0; top: 0; border-color: transparent;
             background: transparent; opacity: 0; }
.shot:hover img.ghosts, .shot input:checked ~ img.ghosts { opacity: 1; }
.shot input { position: absolute; left: 0.3em; bottom: 0.3em; margin: 0; }
.changed { position: absolute; outline: 2px dashed #1e64ff; pointer-events: none; }
figcaption { font-family: monospace; margin-top: 0.4em; }
.ghost-note { color: #007a00; }
pre { margin: 0; font-size: 0.8em; max-width: 60em; white-space: pre-wrap; }
</style>
</head>
<body>
<h1>What the panel showed</h1>
)";

std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string format(const char* pattern, auto... values) {
  char text[512];
  std::snprintf(text, sizeof text, pattern, values...);
  return text;
}

// The box on the enlarged landscape frame.
std::string outline(const Box& changed) {
  const LandscapeBox b = landscape(changed);
  return format(
      "<div class=\"changed\" title=\"changed by this refresh\" "
      "style=\"left:%dpx;top:%dpx;width:%dpx;height:%dpx\"></div>",
      b.x_first * kPageScale + 1, b.y_first * kPageScale + 1,
      (b.x_last - b.x_first + 1) * kPageScale, (b.y_last - b.y_first + 1) * kPageScale);
}

std::string figure(const PageEntry& e, std::size_t index, bool with_log) {
  const int width = kViewWidth * kPageScale;
  const int height = kViewHeight * kPageScale;
  std::string out = "<figure><div><div class=\"shot\">";
  out += format("<img src=\"%s\" width=\"%d\" height=\"%d\" alt=\"%s\">", e.file.c_str(), width,
                height, e.file.c_str());
  if (e.changed) {
    out += outline(*e.changed);
  }
  if (!e.ghosts_file.empty()) {
    out += format(
        "<input type=\"checkbox\" id=\"ghosts%zu\" title=\"show the ghosts\">"
        "<img class=\"ghosts\" src=\"%s\" width=\"%d\" height=\"%d\" alt=\"ghosts\">",
        index, e.ghosts_file.c_str(), width, height);
  }
  out += "</div><figcaption>" + e.caption;
  if (!e.ghosts_file.empty()) {
    out += format(
        " <label class=\"ghost-note\" for=\"ghosts%zu\">&middot; %ld ghost pixel%s (hover or "
        "tick to show)</label>",
        index, e.ghost_pixels, e.ghost_pixels == 1 ? "" : "s");
  }
  out += "</figcaption></div>";
  if (with_log && !e.log_lines.empty()) {
    out += "<pre>";
    for (const std::string& line : e.log_lines) {
      out += escaped(line) + "\n";
    }
    out += "</pre>";
  }
  return out + "</figure>\n";
}

// Links to the pages before and after, on a run long enough to have them.
std::string page_links(const std::vector<PageEntry>& entries, const PagePlace& place) {
  if (place.previous.empty() && place.next.empty()) {
    return "";
  }
  std::string out = format("<p class=\"pages\">Frames %d to %zu of the run", place.first_frame,
                           place.first_frame + entries.size() - 1);
  if (!place.previous.empty()) {
    out += format(" &middot; <a href=\"%s\">earlier frames</a>", place.previous.c_str());
  }
  if (!place.next.empty()) {
    out += format(" &middot; <a href=\"%s\">later frames</a>", place.next.c_str());
  }
  return out + "</p>\n";
}

}  // namespace

std::string page_html(const std::vector<PageEntry>& entries, const PagePlace& place,
                      bool with_log) {
  std::string page = kPageHead;
  page += format(
      "<p>%zu frame%s in the order the panel showed them: the panel after each displaying "
      "refresh, seen in landscape (%d &times; %d pixels), enlarged %d times. Captions give the "
      "frame number, the kind of refresh, the virtual time and the update control byte; beside "
      "each frame are the command-log lines that led to it. On a partial frame, a dashed "
      "outline marks what the refresh changed, and pixels it left from earlier pictures show "
      "in green on hover.</p>\n",
      entries.size(), entries.size() == 1 ? "" : "s", kViewWidth, kViewHeight, kPageScale);
  const std::string links = page_links(entries, place);
  page += links;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    page += figure(entries[i], i + 1, with_log);
  }
  return page + links + "</body>\n</html>\n";
}

}  // namespace epdsim
