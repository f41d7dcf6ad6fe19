// The command line: switches begin with "-" (a "/" begins a path here, so "/home/u/a.fgt" is a
// file); "-t", "-pref" and "-f" take the next argument as their value; "-ma" maximizes the main
// window and "-md" the child windows. Every argument that is not a path switch's value is a file to
// open, in order (a desktop hands several); a value given after any other switch is stored under
// it and is a file as well.
#pragma once

#include <map>
#include <string>
#include <vector>

struct CommandLineInfo {
  std::map<std::string, std::string> switches;  // name without "-" -> value ("TRUE" for a flag)
  std::string fileName;                 // the first of fileNames, empty when none
  std::vector<std::string> fileNames;   // made absolute, in the order given
  bool maximizeMain = false;      // -ma
  bool maximizeChildren = false;  // -md
  std::string preferencesPath;    // -pref, made absolute; empty: the configuration folder
  std::string toolFolderPath;     // -t, ending in "/"; empty: beside the program
  std::string initialDialogFolder;  // -f, ending in "/"; empty: none

  bool GetSwitchValue(const std::string& name, std::string* value) const;
};

// arguments without the program's name; currentFolder makes relative paths absolute.
CommandLineInfo ParseCommandLine(const std::vector<std::string>& arguments, const std::string& currentFolder);
