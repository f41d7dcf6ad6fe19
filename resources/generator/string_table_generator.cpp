// Build-time tool: turns the text files of resources/strings/ into the C++ string table.
//
//   string_table_generator OUTPUT.cpp FILE...
//
// A file named group_NN_<what>.txt holds items of string group NN; a file named by_id.txt holds
// strings the program loads by id. Each line is "<number> <text>": the item index (or the id),
// one space, and the text to the end of the line; a number alone gives an item that is present
// and empty on purpose (a list's end, a hint with no words). Lines that are empty or begin with
// '#' are skipped. The text is UTF-8 and is stored as Windows-1252; the escapes \n, \r, \t, \\ and \xNN (one
// Windows-1252 byte) are understood, and a trailing space must be written \x20 so that editors
// cannot strip it unseen. Any fault in a file stops the build with its file name and line.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "resources/string_groups.h"

namespace {

// Unicode code points of the Windows-1252 bytes 0x80 to 0x9F; 0 where the byte is unused.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

std::optional<unsigned char> ToWindows1252(char32_t code) {
  if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<unsigned char>(code);
  for (int i = 0; i < 32; ++i) {
    if (kHighControls[i] != 0 && kHighControls[i] == code) return static_cast<unsigned char>(0x80 + i);
  }
  return std::nullopt;
}

struct Failure {
  std::string message;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes one UTF-8 sequence at text[at]; advances at.
char32_t DecodeUtf8(const std::string& text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  int extra = 0;
  char32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3;
    code = lead & 0x07;
  } else {
    throw Failure{"not UTF-8"};
  }
  ++at;
  for (int i = 0; i < extra; ++i, ++at) {
    if (at >= text.size()) throw Failure{"not UTF-8"};
    const auto next = static_cast<unsigned char>(text[at]);
    if ((next & 0xC0) != 0x80) throw Failure{"not UTF-8"};
    code = (code << 6) | (next & 0x3F);
  }
  return code;
}

std::string DecodeText(const std::string& text) {
  if (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
    throw Failure{"trailing white space; write a trailing space as \\x20"};
  }
  std::string bytes;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c == '\\') {
      if (at + 1 >= text.size()) throw Failure{"a lone backslash ends the text"};
      const char kind = text[at + 1];
      if (kind == 'n') {
        bytes += '\n';
        at += 2;
      } else if (kind == 'r') {
        bytes += '\r';
        at += 2;
      } else if (kind == 't') {
        bytes += '\t';
        at += 2;
      } else if (kind == '\\') {
        bytes += '\\';
        at += 2;
      } else if (kind == 'x' && at + 3 < text.size() && HexDigit(text[at + 2]) >= 0 &&
                 HexDigit(text[at + 3]) >= 0) {
        bytes += static_cast<char>(HexDigit(text[at + 2]) * 16 + HexDigit(text[at + 3]));
        at += 4;
      } else {
        throw Failure{"unknown escape; use \\n, \\r, \\t, \\\\ or \\xNN"};
      }
    } else if (c < 0x20) {
      throw Failure{"control character in the text"};
    } else if (c < 0x80) {
      bytes += static_cast<char>(c);
      ++at;
    } else {
      const char32_t code = DecodeUtf8(text, at);
      const auto byte = ToWindows1252(code);
      if (!byte) throw Failure{"a character that Windows-1252 cannot hold"};
      bytes += static_cast<char>(*byte);
    }
  }
  if (bytes.find('\0') != std::string::npos) throw Failure{"a NUL byte in the text"};
  return bytes;
}

// The group number of a file named group_NN_..., or -1 for by_id.txt.
int GroupOfFile(const std::string& path) {
  const std::string name = path.substr(path.find_last_of('/') + 1);
  if (name == "by_id.txt") return -1;
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  if (name.size() < 9 || name.compare(0, 6, "group_") != 0 || !isDigit(name[6]) ||
      !isDigit(name[7]) || name[8] != '_') {
    throw Failure{"file names are group_NN_<what>.txt or by_id.txt"};
  }
  const int group = (name[6] - '0') * 10 + (name[7] - '0');
  if (group >= static_cast<int>(kStringGroupRows)) throw Failure{"no such string group"};
  return group;
}

void ReadFile(const std::string& path, std::map<std::uint16_t, std::string>& table) {
  const int group = GroupOfFile(path);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Failure{"cannot be read"};
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    try {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == '#') continue;
      std::size_t digits = 0;
      while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
      if (digits == 0 || digits > 5 || (digits < line.size() && line[digits] != ' ')) {
        throw Failure{"a line is \"<number> <text>\", or a number alone for an empty item"};
      }
      const long number = std::stol(line.substr(0, digits));
      long id = number;
      if (group >= 0) {
        if (number >= StringGroupItemCount(static_cast<std::size_t>(group))) {
          throw Failure{"item index beyond the group"};
        }
        id = kStringGroups[group].firstId + number;
      } else if (number > 0xFFFF) {
        throw Failure{"string ids are 16-bit"};
      }
      const std::string text = digits < line.size() ? DecodeText(line.substr(digits + 1)) : std::string();
      if (!table.emplace(static_cast<std::uint16_t>(id), text).second) {
        throw Failure{"string id " + std::to_string(id) + " is given twice"};
      }
    } catch (const Failure& failure) {
      throw Failure{"line " + std::to_string(lineNumber) + ": " + failure.message};
    }
  }
}

// A C++ string literal of the bytes; everything outside printable ASCII as an octal escape,
// which never swallows the digits that follow.
std::string Literal(const std::string& bytes) {
  std::string literal = "\"";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      literal += '\\';
      literal += c;
    } else if (byte >= 0x20 && byte < 0x7F) {
      literal += c;
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\%03o", byte);
      literal += escape;
    }
  }
  return literal + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: string_table_generator OUTPUT.cpp FILE...\n");
    return 2;
  }
  std::map<std::uint16_t, std::string> table;
  for (int i = 2; i < argc; ++i) {
    try {
      ReadFile(argv[i], table);
    } catch (const Failure& failure) {
      std::fprintf(stderr, "%s: %s\n", argv[i], failure.message.c_str());
      return 1;
    }
  }
  std::ostringstream out;
  out << "// Generated from resources/strings/ at build time; edit the text files there.\n"
         "#include <algorithm>\n"
         "#include <iterator>\n\n"
         "#include \"resources/string_groups.h\"\n\n"
         "namespace {\n\n"
         "struct ResourceString {\n"
         "  std::uint16_t id;\n"
         "  const char* text;\n"
         "};\n\n"
         "constexpr ResourceString kResourceStrings[] = {\n";
  for (const auto& [id, text] : table) {
    out << "    {" << id << ", " << Literal(text) << "},\n";
  }
  out << "    {0xFFFF, nullptr},\n"
         "};\n\n"
         "}  // namespace\n\n"
         "const char* FindResourceString(std::uint16_t id) {\n"
         "  const auto* end = std::end(kResourceStrings) - 1;\n"
         "  const auto* found = std::lower_bound(std::begin(kResourceStrings), end, id,\n"
         "      [](const ResourceString& row, std::uint16_t wanted) { return row.id < wanted; });\n"
         "  return found != end && found->id == id ? found->text : nullptr;\n"
         "}\n";
  std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
  file << out.str();
  return file.good() ? 0 : 1;
}
