/*
 * Builds a frames page as one HTML string, from the page's entries and its place in the run.
 * page_html starts from the fixed head and appends the introduction, the links, an index, a figure
 * for each entry and the legend, each made by a helper that returns its own fragment and keeps no
 * state. The fragments depend on each other through ids and class names: the index jumps to the
 * ids that the frames carry, and the stylesheet shows the ghosts from the checkboxes' state
 * without a script.
 */
#include "sim/outputs/frames_page.h"

#include <cstdio>

#include "files/folder_lock.h"
#include "sim/outputs/frames_manifest.h"

namespace epdsim {
namespace {

// The frame takes a column of its own, the caption and the log lines the rest beside it, so
// that from a window 1,280 pixels wide every frame reads beside its commands; narrower, the
// log lines fold under the frame. The page's marks are in colours that none of the panel's
// inks has: the changed rectangle blue, ghosts green.
const char* kPageHead = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{title}</title>
<style>
body { font-family: sans-serif; background: #d8d8d8; color: #111; margin: 1.2em 1.5em; }
h1 { font-size: 1.4em; margin: 0 0 0.3em 0; }
p { margin: 0.3em 0; max-width: 75em; }
.running { background: #fff6c8; border: 1px solid #c9a400; padding: 0.3em 0.6em; }
.controls { margin: 0.6em 0; }
.controls label, .ghost-toggle { display: inline-block; border: 1px solid #007a00;
  border-radius: 0.3em; padding: 0.25em 0.6em; background: #fff; color: #007a00;
  cursor: pointer; font-size: 0.95em; }
.controls input, .ghost-toggle input { width: 1.1em; height: 1.1em; vertical-align: -0.15em;
  margin: 0 0.4em 0 0; accent-color: #007a00; }
nav.index { display: flex; flex-wrap: wrap; gap: 0.3em; margin: 0.6em 0 1.2em 0; }
nav.index a { font-family: monospace; font-size: 0.85em; padding: 0.15em 0.45em;
  border: 1px solid #888; border-radius: 0.3em; background: #fff; color: #111;
  text-decoration: none; }
nav.index a.partial { background: #e8eeff; }
nav.index a.ghosts { border-color: #007a00; color: #007a00; }
nav.index a:hover { background: #ffe9a8; }
figure { display: grid; grid-template-columns: 752px minmax(0, 1fr); gap: 0.5em 1em;
  align-items: start; margin: 0 0 1.5em 0; }
@media (max-width: 1100px) { figure { grid-template-columns: minmax(0, 1fr); } }
.shot { position: relative; line-height: 0; width: 752px; scroll-margin-top: 0.5em; }
img { border: 1px solid #777; background: #fff;
      image-rendering: crisp-edges; image-rendering: pixelated; }
img.ghosts { position: absolute; left: 0; top: 0; border-color: transparent;
             background: transparent; opacity: 0; pointer-events: none; }
.shot:hover img.ghosts, figure:has(.ghost-toggle input:checked) img.ghosts,
body:has(#all-ghosts:checked) img.ghosts { opacity: 1; }
.changed { position: absolute; outline: 2px dashed #1e64ff; pointer-events: none; }
.side { min-width: 0; }
figcaption { font-family: monospace; margin: 0 0 0.4em 0; }
figcaption a { color: #555; margin-left: 0.6em; }
details.log summary { cursor: pointer; font-size: 0.85em; color: #333; }
.lines { font-family: monospace; font-size: 0.75em; background: #f4f4f4; border: 1px solid #bbb;
  padding: 0.3em 0.5em; margin-top: 0.3em; max-height: 28em; overflow: auto; }
.lines div { padding-left: 2ch; text-indent: -2ch; white-space: pre-wrap;
  overflow-wrap: anywhere; }
.legend { margin-top: 2em; }
.legend dt { font-family: monospace; margin-top: 0.4em; }
.legend dd { margin-left: 2em; }
</style>
)";

// Each input character is looked at once, so the ampersands it adds are not escaped again: "a<b"
// becomes "a&lt;b". Quotes pass unchanged, so the result suits text between tags, not an
// attribute's value.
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

// The first snprintf only measures, the second writes. The values go through C variadic arguments,
// so each must match its specifier exactly and a std::string has to be passed as c_str().
std::string format(const char* pattern, auto... values) {
  const int length = std::snprintf(nullptr, 0, pattern, values...);
  std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  // The extra byte is the terminating null, which falls on the string's own terminator. After a
  // failed measurement the size is 1, so nothing but that null is written and the text stays
  // empty.
  std::snprintf(text.data(), text.size() + 1, pattern, values...);
  return text;
}

// Zero takes the plural too: "0 frames", "1 frame", "2 frames".
const char* plural(long n) {
  return n == 1 ? "" : "s";
}

// While the run lasts, the page asks for itself again; the browser keeps the place on it.
std::string follow_script() {
  // setTimeout counts in milliseconds and the constant is in seconds, hence the factor of 1000.
  return format("<script>setTimeout(function () { location.reload(); }, %d);</script>\n",
                kPageReloadSeconds * 1000);
}

// The box on the enlarged landscape frame.
std::string outline(const Box& changed) {
  // The box's last column and row are inside it, so its width is last - first + 1. The 1 added to
  // left and top steps over the image's one-pixel border. At a scale of 3, columns 10 to 19 give
  // left 31px and width 30px.
  const LandscapeBox b = landscape(changed);
  return format(
      "<div class=\"changed\" title=\"changed by this refresh\" "
      "style=\"left:%dpx;top:%dpx;width:%dpx;height:%dpx\"></div>",
      b.x_first * kPageScale + 1, b.y_first * kPageScale + 1,
      (b.x_last - b.x_first + 1) * kPageScale, (b.y_last - b.y_first + 1) * kPageScale);
}

// The outline and the overlay are positioned absolutely against this div, so they have to stay
// inside it. The id is what the index links jump to.
std::string frame_shot(const PageEntry& e) {
  const int width = kViewWidth * kPageScale;
  const int height = kViewHeight * kPageScale;
  std::string out = format("<div class=\"shot\" id=\"frame-%d\">", e.number);
  out += format("<img src=\"%s\" width=\"%d\" height=\"%d\" alt=\"%s\">", e.file.c_str(), width,
                height, e.file.c_str());
  if (e.changed) {
    out += outline(*e.changed);
  }
  // The name is empty when the refresh left no ghosts or their file could not be written, so the
  // page does not point at a missing image. The overlay has the frame's size and a transparent
  // border of the same width, which lines the two up pixel for pixel.
  if (!e.ghosts_file.empty()) {
    out += format("<img class=\"ghosts\" src=\"%s\" width=\"%d\" height=\"%d\" alt=\"ghosts\">",
                  e.ghosts_file.c_str(), width, height);
  }
  return out + "</div>";
}

std::string log_lines(const PageEntry& e) {
  std::string out = format(
      "<details class=\"log\" open><summary>%zu command-log line%s since the frame "
      "before</summary><div class=\"lines\">",
      e.log_lines.size(), plural(static_cast<long>(e.log_lines.size())));
  for (const std::string& line : e.log_lines) {
    // Log text is escaped and appended directly rather than passed as a pattern, so "<", "&" and
    // "%" in a line all show as they are.
    out += "<div>" + escaped(line) + "</div>";
  }
  return out + "</div></details>";
}

// The caption goes in unescaped because FrameFolder::add already writes it as HTML: escaping it
// would show "&middot;" as text. Without with_log the figure keeps everything but its log lines,
// for the shorter page written when the full one fails.
std::string figure(const PageEntry& e, bool with_log) {
  std::string out = "<figure>" + frame_shot(e) + "<div class=\"side\"><figcaption>" + e.caption;
  out += "<a href=\"#index\" title=\"back to the index\">&uarr; index</a></figcaption>";
  if (!e.ghosts_file.empty()) {
    // The stylesheet finds this checkbox through its figure and the ghost-toggle class, so it
    // shows the overlay of its own frame only.
    out += format(
        "<label class=\"ghost-toggle\"><input type=\"checkbox\">show the %ld ghost pixel%s in "
        "green</label>",
        e.ghost_pixels, plural(e.ghost_pixels));
  }
  if (with_log && !e.log_lines.empty()) {
    out += log_lines(e);
  }
  return out + "</div></figure>\n";
}

// Every frame of the page, to jump to; frames that left ghosts say so.
std::string frame_index(const std::vector<PageEntry>& entries) {
  std::string out = "<nav class=\"index\" id=\"index\" aria-label=\"frames\">";
  for (const PageEntry& e : entries) {
    const bool ghosts = !e.ghosts_file.empty();
    // The kind serves as both a CSS class and the visible label. Partial frame 7 with ghosts gets
    // the class "partial ghosts", the target "#frame-7" and the text "7 partial · ghosts".
    out += format("<a class=\"%s%s\" href=\"#frame-%d\">%d %s%s</a>", e.kind.c_str(),
                  ghosts ? " ghosts" : "", e.number, e.number, e.kind.c_str(),
                  ghosts ? " &middot; ghosts" : "");
  }
  return out + "</nav>\n";
}

// Links to the pages before and after, on a run long enough to have them.
std::string page_links(const std::vector<PageEntry>& entries, const PagePlace& place) {
  if (place.previous.empty() && place.next.empty()) {
    return "";
  }
  // These are places among the frames written, not the frames' own numbers, so the two drift apart
  // once a frame's file fails. A first place of 101 with 100 entries reads "Frames 101 to 200".
  // Adding size() makes the sum a size_t, as %zu needs.
  std::string out = format("<p class=\"pages\">Frames %d to %zu of the run", place.first_frame,
                           place.first_frame + entries.size() - 1);
  if (!place.previous.empty()) {
    out += format(" &middot; <a href=\"%s\">earlier frames</a>", place.previous.c_str());
  }
  // write_page names a next page only when this one is full and written for the last time, so the
  // newest page has no link onward.
  if (!place.next.empty()) {
    out += format(" &middot; <a href=\"%s\">later frames</a>", place.next.c_str());
  }
  return out + "</p>\n";
}

std::string legend() {
  // The arguments follow the order of the placeholders in the text. The list's and the lock's
  // names come from the constants the code itself uses, so the legend follows a change to them.
  return format(
      "<details class=\"legend\"><summary>The files in this folder</summary><dl>\n"
      "<dt>NNN-KIND.png</dt><dd>frame NNN as the panel showed it after a displaying refresh, "
      "%d &times; %d pixels in landscape; KIND is full, fast, base (the base-map refresh, "
      "which partial refreshes follow) or partial</dd>\n"
      "<dt>NNN-partial-ghosts.png</dt><dd>the pixels partial refresh NNN left from earlier "
      "pictures (shown black or white against what the black memory holds), green on a "
      "transparent ground of the frame's size; the page lays it over the frame</dd>\n"
      "<dt>index.html, index-2.html, &hellip;</dt><dd>these pages, %zu frames each</dd>\n"
      "<dt>%s</dt><dd>the files the last run wrote here, which the next run replaces; it "
      "leaves every other file in the folder as it is</dd>\n"
      "<dt>%s</dt><dd>there while a run writes here: one run a folder</dd>\n"
      "</dl></details>\n",
      kViewWidth, kViewHeight, kFramesPerPage, kFramesManifest, epdfile::FolderLock::kFileName);
}

}  // namespace

std::string page_html(const std::vector<PageEntry>& entries, const PagePlace& place,
                      bool with_log) {
  std::string page = kPageHead;
  const std::string title = "{title}";
  // The placeholder has to stay in the head: if find came back with npos, replace would throw.
  // claim_folder also recognises an earlier run's page by this exact title element within the
  // first 1024 bytes of index.html, so moving it further down or changing its markup would make
  // such folders be refused.
  page.replace(page.find(title), title.size(), kPageTitle);
  // The script is left out once the run has finished or the page is full, so a browser following
  // the page stops reloading when it fetches that last version.
  if (place.running) {
    page += follow_script();
  }
  page += "</head>\n<body>\n<h1>What the panel showed</h1>\n";
  if (place.running) {
    page += format(
        "<p class=\"running\">The run goes on: this page follows it, reloading every %d s, "
        "until it ends.</p>\n",
        kPageReloadSeconds);
  }
  // The count is of this page's entries, not of the whole run.
  page += format(
      "<p>%zu frame%s in the order the panel showed them: the panel after each displaying "
      "refresh, seen in landscape (%d &times; %d pixels, x from the left edge, y from the "
      "top), enlarged %d times. Captions give the frame number, the kind of refresh, the "
      "virtual time and the update control byte; beside each frame are the command-log lines "
      "that led to it. On a partial frame, a dashed blue outline marks what the refresh "
      "changed, and the pixels it left from earlier pictures show in green under the "
      "pointer or with their switch.</p>\n",
      entries.size(), plural(static_cast<long>(entries.size())), kViewWidth, kViewHeight,
      kPageScale);
  // The stylesheet looks for the id all-ghosts to show every overlay at once, so the two have to
  // change together.
  page +=
      "<p class=\"controls\"><label><input type=\"checkbox\" id=\"all-ghosts\">show the "
      "ghosts on every frame</label></p>\n";
  // Built once and used twice, above the index and below the figures; it is empty for a run that
  // fits on one page.
  const std::string links = page_links(entries, place);
  page += links + frame_index(entries);
  for (const PageEntry& e : entries) {
    page += figure(e, with_log);
  }
  return page + links + legend() + "</body>\n</html>\n";
}

}  // namespace epdsim
