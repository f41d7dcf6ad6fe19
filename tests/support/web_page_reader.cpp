/*
 * Checks an exported page and takes it apart in a fixed order: tag balance, title, applet size,
 * parameters, then the entries of the decoded construction. The scanning helpers share a position
 * that each moves past what it has read, so the parts must follow one another in the text. The
 * first fault is recorded in the page and ends the reading, while fields filled before it keep
 * their values.
 */
#include "tests/support/web_page_reader.h"

#include <cstdlib>

namespace {

// Decodes in a single pass, so decoded text is not decoded again: "&amp;lt;" gives "&lt;". An
// unknown or unclosed reference is copied as it stands.
std::string DecodeReferences(const std::string& text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      const std::size_t end = text.find(';', i);
      const std::string name = end == std::string::npos ? "" : text.substr(i + 1, end - i - 1);
      const char* plain = name == "amp" ? "&" : name == "lt" ? "<" : name == "gt" ? ">" : name == "quot" ? "\"" : nullptr;
      if (plain != nullptr) {
        decoded += plain;
        // The loop's own increment then steps past the ';'.
        i = end;
        continue;
      }
    }
    decoded += text[i];
  }
  return decoded;
}

// Returns false so that a caller can record the problem and give up in one statement.
bool Fail(WebPage* page, const std::string& problem) {
  page->wellFormed = false;
  page->problem = problem;
  return false;
}

// One argument or attribute: up to a ',' or the closing bracket outside quotes and parentheses.
std::string ReadItem(const std::string& text, std::size_t* at, char close, bool* ok) {
  std::string item;
  int depth = 0;
  while (*at < text.size()) {
    const char c = text[*at];
    // Quotes are taken before separators are looked at, so 'a,b' stays one item.
    if (c == '\'') {
      ++*at;
      std::string quoted;
      for (;;) {
        if (*at >= text.size()) {
          *ok = false;
          return item;
        }
        // A doubled apostrophe stands for one and does not end the quote: 'it''s' reads as it's.
        if (text[*at] == '\'') {
          if (*at + 1 < text.size() && text[*at + 1] == '\'') {
            quoted += '\'';
            *at += 2;
            continue;
          }
          ++*at;
          break;
        }
        quoted += text[(*at)++];
      }
      // Only top-level quotes are dropped; inside parentheses they are put back, so f('a') stays
      // f('a').
      item += depth == 0 ? quoted : "'" + quoted + "'";
      continue;
    }
    // The position stays on the separator, because ReadList needs to see whether it was a ',' or
    // the closing bracket.
    if (depth == 0 && (c == ',' || c == close)) return item;
    if (c == '(') ++depth;
    if (c == ')') --depth;
    item += c;
    ++*at;
  }
  *ok = false;
  return item;
}

// Reads from the opening bracket to just past the closing one. "()" gives no items, while "(,)"
// gives two empty ones.
std::vector<std::string> ReadList(const std::string& text, std::size_t* at, char open, char close, bool* ok) {
  std::vector<std::string> items;
  if (*at >= text.size() || text[*at] != open) {
    *ok = false;
    return items;
  }
  ++*at;
  if (*at < text.size() && text[*at] == close) {
    ++*at;
    return items;
  }
  for (;;) {
    items.push_back(ReadItem(text, at, close, ok));
    if (!*ok || *at >= text.size()) {
      *ok = false;
      return items;
    }
    // ReadItem stopped on a ',' or the closing bracket; either is consumed here, and only the
    // bracket ends the list.
    if (text[(*at)++] == close) return items;
  }
}

// Splits the decoded construction: "{3} Word(1,2)[a];" gives number 3, the word, one group of two
// arguments and one attribute. Each entry is added only once its end is found, so those before a
// faulty one remain.
bool ReadEntries(WebPage* page) {
  const std::string& text = page->construction;
  if (text.rfind("\r\n", 0) != 0) return Fail(page, "the construction does not start on a line of its own");
  std::size_t at = 2;
  while (at < text.size()) {
    WebPageEntry entry;
    if (text[at] != '{') return Fail(page, "an entry does not start with its number");
    const std::size_t close = text.find("} ", at);
    if (close == std::string::npos) return Fail(page, "an entry number is not closed");
    entry.number = std::atoi(text.substr(at + 1, close - at - 1).c_str());
    at = close + 2;
    const std::size_t open = text.find('(', at);
    if (open == std::string::npos) return Fail(page, "an entry has no arguments");
    entry.word = text.substr(at, open - at);
    at = open;
    bool ok = true;
    entry.groups.push_back(ReadList(text, &at, '(', ')', &ok));
    while (ok && at < text.size() && text[at] == '(') entry.groups.push_back(ReadList(text, &at, '(', ')', &ok));
    if (ok && at < text.size() && text[at] == '[') entry.attributes = ReadList(text, &at, '[', ']', &ok);
    if (!ok) return Fail(page, "entry " + std::to_string(entry.number) + " is cut short");
    // At the very end of the text compare sees an empty rest, which differs, so a missing
    // terminator is reported here too.
    if (text.compare(at, 3, ";\r\n") != 0) return Fail(page, "entry " + std::to_string(entry.number) + " is not ended");
    at += 3;
    page->entries.push_back(entry);
  }
  return true;
}

// The text between two marks, from *at on; false when either is missing.
bool Between(const std::string& text, std::size_t* at, const std::string& before, const std::string& after,
             std::string* inside) {
  // The position moves only on success. An empty first mark matches right at the position.
  const std::size_t start = text.find(before, *at);
  if (start == std::string::npos) return false;
  const std::size_t end = text.find(after, start + before.size());
  if (end == std::string::npos) return false;
  *inside = text.substr(start + before.size(), end - start - before.size());
  *at = end + after.size();
  return true;
}

// Every tag the page opens is closed, in order (the empty tags excepted).
bool TagsBalance(const std::string& text, std::string* problem) {
  std::vector<std::string> open;
  std::size_t at = 0;
  while ((at = text.find('<', at)) != std::string::npos) {
    // Tags inside a comment do not count; the search goes on from the comment's end mark.
    if (text.compare(at, 4, "<!--") == 0) {
      at = text.find("-->", at);
      // No problem text is set for a cut-off comment or tag; ReadWebPage then supplies its own.
      if (at == std::string::npos) return false;
      continue;
    }
    const std::size_t end = text.find('>', at);
    if (end == std::string::npos) return false;
    std::string tag = text.substr(at + 1, end - at - 1);
    at = end + 1;
    const bool closing = !tag.empty() && tag[0] == '/';
    if (closing) tag.erase(0, 1);
    // Attributes are cut off, so that an opening tag compares equal to its closing one.
    tag = tag.substr(0, tag.find(' '));
    if (tag == "PARAM" || tag == "HR") continue;
    if (!closing) {
      open.push_back(tag);
    } else if (open.empty() || open.back() != tag) {
      *problem = "</" + tag + "> closes " + (open.empty() ? std::string("nothing") : "<" + open.back() + ">");
      return false;
    } else {
      open.pop_back();
    }
  }
  if (!open.empty()) *problem = "<" + open.back() + "> is never closed";
  return open.empty();
}

}  // namespace

WebPage ReadWebPage(const std::string& text) {
  WebPage page;
  page.wellFormed = true;
  std::string problem;
  if (!TagsBalance(text, &problem)) {
    Fail(&page, problem.empty() ? "a tag is cut short" : problem);
    return page;
  }
  std::size_t at = 0;
  if (!Between(text, &at, "<TITLE>", "</TITLE>", &page.title)) {
    Fail(&page, "no title");
    return page;
  }
  std::string size;
  if (!Between(text, &at, " WIDTH=", " ALIGN=CENTER>", &size)) {
    Fail(&page, "no applet size");
    return page;
  }
  page.width = std::atoi(size.c_str());
  const std::size_t height = size.find(" HEIGHT=");
  // The 8 skips " HEIGHT=" itself; atoi stops at the first character that is no digit, so "480
  // HEIGHT=320" gives 480 and 320.
  page.height = height != std::string::npos ? std::atoi(size.c_str() + height + 8) : 0;
  std::string name;
  std::size_t parameters = at;
  while (Between(text, &parameters, "<PARAM NAME=", " VALUE=", &name)) {
    std::string value;
    if (name == "Construction") {
      if (!Between(text, &parameters, "\"", "\">\r\n", &value)) {
        Fail(&page, "the construction is not closed");
        return page;
      }
      // This must be checked before decoding, since "&quot;" turns into a double quote there.
      if (value.find('"') != std::string::npos) {
        Fail(&page, "a double quote inside the construction");
        return page;
      }
      page.construction = DecodeReferences(value);
    } else if (!Between(text, &parameters, "", ">", &value)) {
      Fail(&page, "parameter " + name + " is not closed");
      return page;
    }
    // The map keeps the raw value, even for the construction, whose decoded form is in its own
    // field.
    page.parameters[name] = value;
  }
  if (text.find("</APPLET>") == std::string::npos) {
    Fail(&page, "the applet is not closed");
    return page;
  }
  if (page.parameters.count("Construction") == 0) {
    Fail(&page, "no construction");
    return page;
  }
  // The result can be dropped, as a failure is already recorded in the page.
  ReadEntries(&page);
  return page;
}
