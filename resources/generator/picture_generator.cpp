// Build-time tool: turns the picture files of resources/pictures/ into the C++ picture table.
//
//   picture_generator OUTPUT.cpp FILE...
//
// A file holds colours and pictures; lines that are empty or begin with '#' are skipped, and a
// '#' after a header line's fields begins a comment.
//   colour C RRGGBB             the character C stands for that colour in the rows that follow;
//                               '.' always stands for a transparent pixel
//   picture ID W H [X Y]        a picture W pixels wide and H high (a cursor: hot spot X, Y),
//                               its H rows of W characters following
//   strip ID W H N              N glyphs of W by H, side by side in one picture of N * W by H,
//                               each given as a line "glyph I" (I counting from 0) and H rows
// Any fault stops the build with the file name and line.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Failure {
  std::string message;
};

struct Picture {
  int id = 0;
  int width = 0;
  int height = 0;
  int hotX = 0;
  int hotY = 0;
  std::vector<std::uint32_t> pixels;
};

class Reader {
 public:
  explicit Reader(const std::string& path) : in_(path) {
    if (!in_) throw Failure{"cannot be read"};
  }
  // The next line that is not empty and not a comment; false at the end.
  bool Next(std::string* line) {
    while (std::getline(in_, *line)) {
      ++number_;
      if (!line->empty() && line->back() == '\r') line->pop_back();
      if (!line->empty() && (*line)[0] != '#') return true;
    }
    return false;
  }
  int Number() const { return number_; }

 private:
  std::ifstream in_;
  int number_ = 0;
};

std::vector<std::string> Fields(const std::string& line) {
  std::istringstream words(line.substr(0, line.find('#')));
  std::vector<std::string> fields;
  for (std::string word; words >> word;) fields.push_back(word);
  return fields;
}

int Number(const std::string& text) {
  std::size_t used = 0;
  int value = 0;
  try {
    value = std::stoi(text, &used);
  } catch (...) {
    throw Failure{"\"" + text + "\" is no number"};
  }
  if (used != text.size() || value < 0) throw Failure{"\"" + text + "\" is no number"};
  return value;
}

void ReadRows(Reader& reader, const std::map<char, std::uint32_t>& colours, int width, int height, int stride,
              int left, std::vector<std::uint32_t>* pixels) {
  std::string line;
  for (int y = 0; y < height; ++y) {
    if (!reader.Next(&line)) throw Failure{"the file ends inside a picture"};
    if (static_cast<int>(line.size()) != width) {
      throw Failure{"line " + std::to_string(reader.Number()) + ": a row is " + std::to_string(width) + " characters"};
    }
    for (int x = 0; x < width; ++x) {
      const auto found = colours.find(line[x]);
      if (found == colours.end()) {
        throw Failure{"line " + std::to_string(reader.Number()) + ": no colour is given for '" + line[x] + "'"};
      }
      (*pixels)[static_cast<std::size_t>(y) * stride + left + x] = found->second;
    }
  }
}

void ReadFile(const std::string& path, std::vector<Picture>* pictures) {
  Reader reader(path);
  std::map<char, std::uint32_t> colours{{'.', 0}};
  std::string line;
  while (reader.Next(&line)) {
    const std::vector<std::string> f = Fields(line);
    const std::string where = "line " + std::to_string(reader.Number()) + ": ";
    if (f.size() == 3 && f[0] == "colour" && f[1].size() == 1 && f[1] != "." && f[2].size() == 6 &&
        f[2].find_first_not_of("0123456789ABCDEFabcdef") == std::string::npos) {
      colours[f[1][0]] = 0xFF000000u | static_cast<std::uint32_t>(std::stoul(f[2], nullptr, 16));
    } else if ((f.size() == 4 || f.size() == 6) && f[0] == "picture") {
      Picture picture;
      picture.id = Number(f[1]);
      picture.width = Number(f[2]);
      picture.height = Number(f[3]);
      if (f.size() == 6) {
        picture.hotX = Number(f[4]);
        picture.hotY = Number(f[5]);
        if (picture.hotX >= picture.width || picture.hotY >= picture.height) {
          throw Failure{where + "the hot spot lies outside"};
        }
      }
      picture.pixels.assign(static_cast<std::size_t>(picture.width) * picture.height, 0);
      ReadRows(reader, colours, picture.width, picture.height, picture.width, 0, &picture.pixels);
      pictures->push_back(std::move(picture));
    } else if (f.size() == 5 && f[0] == "strip") {
      Picture strip;
      strip.id = Number(f[1]);
      const int width = Number(f[2]);
      strip.height = Number(f[3]);
      const int count = Number(f[4]);
      strip.width = width * count;
      strip.pixels.assign(static_cast<std::size_t>(strip.width) * strip.height, 0);
      for (int i = 0; i < count; ++i) {
        if (!reader.Next(&line) || Fields(line) != std::vector<std::string>{"glyph", std::to_string(i)}) {
          throw Failure{"line " + std::to_string(reader.Number()) + ": \"glyph " + std::to_string(i) + "\" expected"};
        }
        ReadRows(reader, colours, width, strip.height, strip.width, width * i, &strip.pixels);
      }
      pictures->push_back(std::move(strip));
    } else {
      throw Failure{where + "a colour, picture or strip line expected"};
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: picture_generator OUTPUT.cpp FILE...\n");
    return 2;
  }
  std::vector<Picture> pictures;
  for (int i = 2; i < argc; ++i) {
    try {
      ReadFile(argv[i], &pictures);
    } catch (const Failure& failure) {
      std::fprintf(stderr, "%s: %s\n", argv[i], failure.message.c_str());
      return 1;
    }
  }
  std::map<int, const Picture*> byId;
  for (const Picture& picture : pictures) {
    if (!byId.emplace(picture.id, &picture).second) {
      std::fprintf(stderr, "picture %d is given twice\n", picture.id);
      return 1;
    }
  }
  std::ostringstream out;
  out << "// Generated from resources/pictures/ by picture_generator; do not edit.\n"
         "#include \"resources/pictures.h\"\n\n#include <iterator>\n\nnamespace {\n\n";
  for (const auto& [id, picture] : byId) {
    out << "constexpr std::uint32_t kPixels" << id << "[] = {";
    for (std::size_t i = 0; i < picture->pixels.size(); ++i) {
      out << (i % 8 == 0 ? "\n   " : "") << " 0x" << std::hex << picture->pixels[i] << std::dec << "u,";
    }
    out << "\n};\n\n";
  }
  out << "constexpr ResourcePicture kPictures[] = {\n";
  for (const auto& [id, picture] : byId) {
    out << "    {" << id << ", " << picture->width << ", " << picture->height << ", " << picture->hotX << ", "
        << picture->hotY << ", kPixels" << id << "},\n";
  }
  out << "};\n\n}  // namespace\n\n"
         "const ResourcePicture* FindResourcePicture(std::int32_t id) {\n"
         "  for (const ResourcePicture& picture : kPictures) {\n"
         "    if (picture.id == id) return &picture;\n"
         "  }\n"
         "  return nullptr;\n"
         "}\n";
  std::ofstream file(argv[1]);
  file << out.str();
  if (!file) {
    std::fprintf(stderr, "%s: cannot be written\n", argv[1]);
    return 1;
  }
  return 0;
}
