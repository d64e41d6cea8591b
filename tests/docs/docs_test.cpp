// The README and the documents in docs/ as a reader follows them: every link leads to a file
// of the tree (and to a heading of it, when it names one), every path of the tree that they
// name in backticks is there, and the README links every document.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kSource = EPD_SOURCE_DIR;

std::string text_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<fs::path> documents() {
  std::vector<fs::path> docs;
  for (const auto& entry : fs::directory_iterator(kSource / "docs")) {
    if (entry.path().extension() == ".md") {
      docs.push_back(entry.path());
    }
  }
  std::sort(docs.begin(), docs.end());
  return docs;
}

// The text outside fenced code blocks, where links and named paths mean what they say.
std::string prose_of(const std::string& text) {
  std::string prose;
  bool fenced = false;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string line = text.substr(at, end - at);
    if (line.rfind("```", 0) == 0) {
      fenced = !fenced;
    } else if (!fenced) {
      prose += line;
    }
    at = end;
  }
  return prose;
}

// A heading's anchor as the usual Markdown renderers make it: lower case, punctuation
// dropped, spaces as hyphens.
std::string anchor_of(const std::string& heading) {
  std::string anchor;
  for (const char c : heading) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '-' || c == '_' || u >= 0x80) {
      anchor += static_cast<char>(std::tolower(u));
    } else if (c == ' ') {
      anchor += '-';
    }
  }
  return anchor;
}

std::set<std::string> anchors_in(const fs::path& markdown) {
  std::set<std::string> anchors;
  std::istringstream prose(prose_of(text_of(markdown)));
  for (std::string line; std::getline(prose, line);) {
    const std::size_t text = line.find_first_not_of('#');
    if (text > 0 && text != std::string::npos && line[text] == ' ') {
      anchors.insert(anchor_of(line.substr(text + 1)));
    }
  }
  return anchors;
}

std::vector<std::string> links_in(const std::string& prose) {
  static const std::regex link(R"(\]\(([^)\s]+)\))");
  std::vector<std::string> links;
  for (std::sregex_iterator it(prose.begin(), prose.end(), link), end; it != end; ++it) {
    links.push_back((*it)[1]);
  }
  return links;
}

// Where a link leads, or why it leads nowhere.
std::string fault_of_link(const fs::path& from, const std::string& link) {
  if (link.rfind("http://", 0) == 0 || link.rfind("https://", 0) == 0) {
    return "";
  }
  const std::size_t hash = link.find('#');
  const std::string file = link.substr(0, hash);
  const fs::path target = file.empty() ? from : from.parent_path() / file;
  if (!fs::exists(target)) {
    return link + ": no such file";
  }
  if (hash != std::string::npos && !anchors_in(target).count(link.substr(hash + 1))) {
    return link + ": no such heading";
  }
  return "";
}

// A path of the tree in backticks: a first folder of the tree, then no spaces, wildcards,
// placeholders or elisions. Paths under build/ are made by a build, and are left out.
std::vector<std::string> tree_paths_in(const std::string& prose) {
  static const std::regex named("`([a-z_]+/[^`\\s*<>…]*)`");
  std::vector<std::string> paths;
  for (std::sregex_iterator it(prose.begin(), prose.end(), named), end; it != end; ++it) {
    const std::string path = (*it)[1];
    const std::string top = path.substr(0, path.find('/'));
    if (top != "build" && fs::is_directory(kSource / top)) {
      paths.push_back(path);
    }
  }
  return paths;
}

std::vector<fs::path> readme_and_documents() {
  std::vector<fs::path> files = {kSource / "README.md"};
  for (const fs::path& doc : documents()) {
    files.push_back(doc);
  }
  return files;
}

TEST(Docs, EveryLinkLeadsToAFileAndHeadingOfTheTree) {
  for (const fs::path& file : readme_and_documents()) {
    for (const std::string& link : links_in(prose_of(text_of(file)))) {
      EXPECT_EQ(fault_of_link(file, link), "") << file.filename();
    }
  }
}

TEST(Docs, EveryPathOfTheTreeTheyNameIsThere) {
  for (const fs::path& file : readme_and_documents()) {
    for (const std::string& path : tree_paths_in(prose_of(text_of(file)))) {
      EXPECT_TRUE(fs::exists(kSource / path)) << file.filename() << " names " << path;
    }
  }
}

TEST(Docs, TheReadmeLinksEveryDocument) {
  const std::vector<std::string> links = links_in(text_of(kSource / "README.md"));
  for (const fs::path& doc : documents()) {
    const std::string link = "docs/" + doc.filename().string();
    EXPECT_NE(std::find(links.begin(), links.end(), link), links.end()) << link;
  }
}

TEST(Docs, AnchorsAreMadeAsTheRenderersMakeThem) {
  EXPECT_EQ(anchor_of("The converter, `epd-image`"), "the-converter-epd-image");
  EXPECT_EQ(anchor_of("Where the panel's lines are found"), "where-the-panels-lines-are-found");
}

}  // namespace
