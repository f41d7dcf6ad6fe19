#include "shell/app/command_line.h"

#include <gtest/gtest.h>

namespace {

struct CommandLineCase {
  std::vector<std::string> arguments;
  std::string fileName;
  std::string preferencesPath;
  std::string toolFolderPath;
  std::string initialDialogFolder;
  bool maximizeMain;
  bool maximizeChildren;
};

TEST(CommandLine, ArgumentsBecomeSwitchesFilesAndPaths) {
  const std::string here = "/work/here";
  const CommandLineCase cases[] = {
      // A leading "/" is a path, never a switch.
      {{"/home/u/a.fgt"}, "/home/u/a.fgt", "", "", "", false, false},
      {{"a.fgt"}, "/work/here/a.fgt", "", "", "", false, false},
      {{"../b/c.fgt"}, "/work/b/c.fgt", "", "", "", false, false},
      // A relative preferences path is made absolute in the current folder.
      {{"-pref", "prefs.dat"}, "", "/work/here/prefs.dat", "", "", false, false},
      {{"-pref", "/etc/../tmp/p.dat", "x.fgt"}, "/work/here/x.fgt", "/tmp/p.dat", "", "", false, false},
      // Folders get one "/" at their end.
      {{"-t", "/tools"}, "", "", "/tools/", "", false, false},
      {{"-t", "/tools/"}, "", "", "/tools/", "", false, false},
      {{"-f", "/docs", "/home/u/a.fgt"}, "/home/u/a.fgt", "", "", "/docs/", false, false},
      // A value after another switch is stored under it and is the file as well.
      {{"-ma", "/home/u/a.fgt"}, "/home/u/a.fgt", "", "", "", true, false},
      {{"-md"}, "", "", "", "", false, true},
      {{"-md", "-ma", "one.fgt", "two.fgt"}, "/work/here/one.fgt", "", "", "", true, true},
      // Switch names are case-sensitive.
      {{"-MA", "/x.fgt"}, "/x.fgt", "", "", "", false, false},
      // A path switch at the end without a value sets nothing.
      {{"-pref"}, "", "", "", "", false, false},
  };
  for (const CommandLineCase& test : cases) {
    std::string joined;
    for (const std::string& argument : test.arguments) joined += argument + " ";
    SCOPED_TRACE(joined);
    const CommandLineInfo info = ParseCommandLine(test.arguments, here);
    EXPECT_EQ(info.fileName, test.fileName);
    EXPECT_EQ(info.preferencesPath, test.preferencesPath);
    EXPECT_EQ(info.toolFolderPath, test.toolFolderPath);
    EXPECT_EQ(info.initialDialogFolder, test.initialDialogFolder);
    EXPECT_EQ(info.maximizeMain, test.maximizeMain);
    EXPECT_EQ(info.maximizeChildren, test.maximizeChildren);
  }
}

TEST(CommandLine, EveryFileOfTheCommandLineIsKeptInOrder) {
  const CommandLineInfo info = ParseCommandLine({"-ma", "a.fgt", "/x/b.fgt", "-pref", "p.dat", "../c.fg4"}, "/w/h");
  EXPECT_EQ(info.fileNames, (std::vector<std::string>{"/w/h/a.fgt", "/x/b.fgt", "/w/c.fg4"}));
  EXPECT_EQ(info.fileName, "/w/h/a.fgt");
  EXPECT_TRUE(ParseCommandLine({"-md", "-pref", "p.dat"}, "/w").fileNames.empty());
}

TEST(CommandLine, SwitchValuesAreKeptUnderTheirNames) {
  const CommandLineInfo info = ParseCommandLine({"-ma", "a.fgt", "-t", "/t"}, "/w");
  std::string value;
  ASSERT_TRUE(info.GetSwitchValue("ma", &value));
  EXPECT_EQ(value, "a.fgt");
  ASSERT_TRUE(info.GetSwitchValue("t", &value));
  EXPECT_EQ(value, "/t");
  EXPECT_FALSE(info.GetSwitchValue("md", &value));
}

}  // namespace
